#include "base/folders.h"

#include <mutex>
#include <optional>

#include "platform/env.h"

namespace {

constexpr char kDataDirVar[] = "CUEPAD_DATA_DIR";
constexpr char kProgramDirVar[] = "CUEPAD_PROGRAM_DIR";
constexpr char kClientFolderName[] = "Cuepad Client";
constexpr char kProgramSubFolder[] = "lib/cuepad-client";
constexpr char kInstalledDataDirVar[] = "CUEPAD_SHARE_DIR";
constexpr char kInstalledDataSubFolder[] = "share/cuepad";
constexpr char kTempIndexName[] = "temp";
constexpr char kDefaultTempFolder[] = "/tmp";

struct Folders {
  std::mutex mutex;
  platform::Env* env = nullptr;  // the Env the folders below were worked out with
  std::optional<std::string> data;
  bool data_created = false;
  std::optional<std::string> program;
  std::optional<std::string> installed_data;
  std::optional<std::string> windows_data;
  bool windows_data_created = false;
};

Folders& State() {
  static Folders* folders = new Folders;  // never destroyed: used until exit
  return *folders;
}

void ForgetLocked(Folders& state) {
  state.env = nullptr;
  state.data.reset();
  state.data_created = false;
  state.program.reset();
  state.installed_data.reset();
  state.windows_data.reset();
  state.windows_data_created = false;
}

// Starts over when another Env has been installed since (tests). Called locked.
void FollowEnvLocked(Folders& state, platform::Env* env) {
  if (state.env != env) {
    ForgetLocked(state);
    state.env = env;
  }
}

// A lone / stays, so the root does not turn into an empty path: /// gives / and /data// gives
// /data.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// The home folder followed by rest, for the XDG defaults ("~/.config").
std::string UnderHome(platform::Env* env, std::string_view rest) {
  return JoinPath(WithoutTrailingSlashes(env->HomeFolder()), rest);
}

// The value of the XDG_DOCUMENTS_DIR line of a user-dirs.dirs file, with $HOME
// expanded; empty when the file has no usable line. The file is written by
// xdg-user-dirs-update as shell assignments: XDG_DOCUMENTS_DIR="$HOME/Documents"
// or an absolute path in double quotes, with '\' escaping the next character.
std::string DocumentsFromUserDirs(platform::Env* env, const std::string& text) {
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
  std::string found;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] == '#') continue;
    line.remove_prefix(i);
    // This is just a prefix test: a longer name such as XDG_DOCUMENTS_DIR2 gets past it and is
    // dropped below, where = has to follow.
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] != '=') continue;
    line.remove_prefix(i + 1);
    i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] != '"') continue;
    line.remove_prefix(i + 1);
    std::string value;
    bool closed = false;
    for (size_t k = 0; k < line.size(); ++k) {
      char c = line[k];
      // An escaped quote joins the value without closing it. A backslash that ends the line has
      // nothing to escape and is kept.
      if (c == '\\' && k + 1 < line.size()) {
        value += line[++k];
      } else if (c == '"') {
        closed = true;
        break;
      } else {
        value += c;
      }
    }
    if (!closed) continue;
    constexpr std::string_view kHome = "$HOME";
    // A longer name does not match: $HOMEWORK/x is not expanded and is then turned down, as it
    // does not begin with /.
    if (value.compare(0, kHome.size(), kHome) == 0 && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
      std::string home = WithoutTrailingSlashes(env->HomeFolder());
      if (home == "/") home.clear();
      value = home + value.substr(kHome.size());
    } else if (value.empty() || value[0] != '/') {
      continue;  // only absolute paths and $HOME-relative ones are allowed
    }
    found = value;  // the last assignment wins, as in the shell
  }
  return found;
}

// The variable wins over user-dirs.dirs and is used with no $HOME expansion. A file that cannot be
// read or gives no usable path leads to Documents under the home folder.
std::string DocumentsFolder(platform::Env* env) {
  std::string documents = env->GetEnvVar("XDG_DOCUMENTS_DIR");
  if (!documents.empty()) return WithoutTrailingSlashes(documents);
  std::string config = env->GetEnvVar("XDG_CONFIG_HOME");
  if (config.empty()) config = UnderHome(env, ".config");
  std::string text;
  if (env->ReadFile(JoinPath(config, "user-dirs.dirs"), &text)) {
    documents = DocumentsFromUserDirs(env, text);
    if (!documents.empty()) return WithoutTrailingSlashes(documents);
  }
  return UnderHome(env, "Documents");
}

// With no variables set, no user-dirs.dirs and a home of /home/u, this gives
// /home/u/Documents/Cuepad Client/. The slash at the end is part of the result, so DataFolder()
// with an empty name returns it too.
std::string ComputeDataFolder(platform::Env* env) {
  std::string folder = env->GetEnvVar(kDataDirVar);
  if (folder.empty()) folder = JoinPath(DocumentsFolder(env), kClientFolderName);
  return WithTrailingSlash(folder);
}

std::string ComputeProgramFolder(platform::Env* env) {
  std::string folder = env->GetEnvVar(kProgramDirVar);
  if (!folder.empty()) return WithoutTrailingSlashes(folder);
  // <prefix>/bin/cuepad -> <prefix>/lib/cuepad-client; a program installed in
  // <prefix>/lib/cuepad-client itself (reached through a link in bin) is
  // already there.
  std::string exe = WithoutTrailingSlashes(env->ExecutableFolder());
  const std::string own = std::string("/") + kProgramSubFolder;
  // The leading slash in own makes the match cover whole folder names, so /opt/mylib/cuepad-client
  // does not match. The size test comes first because the subtraction would wrap on a shorter
  // path.
  if (exe.size() >= own.size() && exe.compare(exe.size() - own.size(), own.size(), own) == 0) return exe;
  // /usr/bin is cut to /usr and gives /usr/lib/cuepad-client; /bin leaves an empty prefix, which
  // JoinPath() turns into /lib/cuepad-client.
  size_t slash = exe.rfind('/');
  std::string prefix = slash == std::string::npos ? std::string() : exe.substr(0, slash);
  return JoinPath(prefix, kProgramSubFolder);
}

// <prefix>/lib/cuepad-client -> <prefix>/share/cuepad.
std::string ComputeInstalledDataFolder(platform::Env* env, const std::string& program_folder) {
  std::string folder = env->GetEnvVar(kInstalledDataDirVar);
  if (!folder.empty()) return WithoutTrailingSlashes(folder);
  std::string prefix = WithoutTrailingSlashes(program_folder);
  for (int up = 0; up < 2; ++up) {
    const size_t slash = prefix.rfind('/');
    prefix = slash == std::string::npos ? std::string() : prefix.substr(0, slash);
  }
  return JoinPath(prefix, kInstalledDataSubFolder);
}

std::string ComputeWindowsDataFolder(platform::Env* env) {
  std::string base = env->GetEnvVar("XDG_DATA_HOME");
  if (base.empty()) base = UnderHome(env, ".local/share");
  return JoinPath(base, kClientFolderName);
}

}  // namespace

// The name is put below folder even when it looks absolute: leading slashes of either kind are
// dropped, so /d with \a\b gives /d/a/b. Backslashes in folder itself are kept, and an empty
// folder counts as the root.
std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string result(folder);
  if (result.empty() || result.back() != '/') result += '/';
  size_t start = 0;
  while (start < name.size() && (name[start] == '/' || name[start] == '\\')) ++start;
  result.reserve(result.size() + name.size() - start);
  for (size_t i = start; i < name.size(); ++i) result += name[i] == '\\' ? '/' : name[i];
  return result;
}

std::string DataFolder(std::string_view name) {
  platform::Env* env = platform::CurrentEnv();
  Folders& state = State();
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    FollowEnvLocked(state, env);
    if (!state.data) state.data = ComputeDataFolder(env);
    // Retried until it works, so a folder that could not be made at first (a
    // drive not yet mounted) is made once it can be.
    if (!state.data_created) state.data_created = env->CreateFolder(*state.data);
    // Copied under the lock, since another thread may reset the cached path once it is released.
    folder = *state.data;
  }
  return name.empty() ? folder : JoinPath(folder, name);
}

std::string ProgramFolder() {
  platform::Env* env = platform::CurrentEnv();
  Folders& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  FollowEnvLocked(state, env);
  if (!state.program) state.program = ComputeProgramFolder(env);
  return *state.program;
}

std::string InstalledDataFolder(std::string_view name) {
  platform::Env* env = platform::CurrentEnv();
  Folders& state = State();
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    FollowEnvLocked(state, env);
    if (!state.program) state.program = ComputeProgramFolder(env);
    if (!state.installed_data) state.installed_data = ComputeInstalledDataFolder(env, *state.program);
    folder = *state.installed_data;
  }
  return name.empty() ? folder : JoinPath(folder, name);
}

// Unlike DataFolder(), the result for an empty name has no slash added at the end. Just the base
// folder is created here; name is appended without being created.
std::string WindowsDataFolder(std::string_view name) {
  platform::Env* env = platform::CurrentEnv();
  Folders& state = State();
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    FollowEnvLocked(state, env);
    if (!state.windows_data) state.windows_data = ComputeWindowsDataFolder(env);
    if (!state.windows_data_created) state.windows_data_created = env->CreateFolder(*state.windows_data);
    folder = *state.windows_data;
  }
  return name.empty() ? folder : JoinPath(folder, name);
}

std::string TempIndexFolder() { return DataFolder(kTempIndexName); }

// Not cached, so a change of TMPDIR shows on the next call.
std::string UserTempFolder() {
  std::string folder = platform::CurrentEnv()->GetEnvVar("TMPDIR");
  if (folder.empty()) return kDefaultTempFolder;
  return WithoutTrailingSlashes(folder);
}

bool DeleteFolderTree(const std::string& path, bool remove_top) {
  return platform::CurrentEnv()->DeleteFolderTree(path, remove_top);
}

void ResetFoldersForTests() {
  Folders& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ForgetLocked(state);
}
