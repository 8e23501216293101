/*
 * Keeps one process-wide settings store and three update values behind a single mutex, opening
 * both ini files lazily. The typed and string-keyed accessors end in AppProfile(), which opens the
 * store on first use, while the update getters go through QuillonValue(). Both paths first call
 * FollowEnvLocked(), so what came from an earlier Env is dropped before it can be used. The mutex
 * is not recursive: code that runs with it held must not call AppProfile() or an accessor.
 */
#include "base/app_settings.h"

#include <mutex>
#include <optional>

#include "base/folders.h"
#include "platform/env.h"

namespace {

struct SettingsState {
  std::mutex mutex;
  platform::Env* env = nullptr;  // the Env the store and the values below come from
  std::unique_ptr<platform::ProfileStore> profile;
  bool profile_installed = false;  // by SetAppProfile: kept whatever the Env
  std::optional<std::u16string> server_name;
  std::optional<std::u16string> server_port;
  std::optional<std::u16string> ca_file;
};

SettingsState& State() {
  static SettingsState* state = new SettingsState;  // never destroyed: used until exit
  return *state;
}

// An empty variable counts as unset, so the search moves on to the next place. With both variables
// empty and a home folder of /home/u, the result lies in /home/u/.config. It takes no lock, which
// lets AppProfile() call it with the state locked.
std::string CompanyFolder() {
  platform::Env* env = platform::CurrentEnv();
  std::string config = env->GetEnvVar(kConfigDirVar);
  if (config.empty()) config = env->GetEnvVar("XDG_CONFIG_HOME");
  if (config.empty()) config = JoinPath(env->HomeFolder(), ".config");
  return JoinPath(config, kCompanyFolderName);
}

// Reads the update values from Quillon.ini. Called with the state locked.
void LoadQuillon(SettingsState& state) {
  // The three values are filled together, so a missing one means the file has not been read for
  // this Env.
  if (state.server_name && state.server_port && state.ca_file) return;
  std::unique_ptr<platform::ProfileStore> quillon =
      platform::NewIniProfileStore(platform::CurrentEnv(), QuillonSettingsPath(), /*read_only=*/true);
  // An empty memory store answers with the default passed in, so the three values end up set even
  // when the file cannot be opened.
  if (!quillon) quillon = platform::NewMemoryProfileStore();
  state.server_name = quillon->GetProfileString(kQuillonSection, kServerNameKey, kDefaultUpdateServerName);
  state.server_port = quillon->GetProfileString(kQuillonSection, kServerPortKey, kDefaultUpdateServerPort);
  state.ca_file = quillon->GetProfileString(kQuillonSection, kUpdateCaFileKey, u"");
}

// Starts over when another Env has been installed since (tests): the store
// reads and writes through the Env it was opened with. Called locked.
void FollowEnvLocked(SettingsState& state) {
  platform::Env* env = platform::CurrentEnv();
  if (state.env == env) return;
  state.env = env;
  // An installed store is not tied to the Env, so only one opened from the settings file is
  // dropped; the update values go in either case.
  if (!state.profile_installed) state.profile.reset();
  state.server_name.reset();
  state.server_port.reset();
  state.ca_file.reset();
}

}  // namespace

std::string AppSettingsPath() { return JoinPath(CompanyFolder(), kSettingsFileName); }

std::string QuillonSettingsPath() { return JoinPath(CompanyFolder(), kQuillonFileName); }

// The lock covers opening the store, not its use: the returned reference is used after the lock is
// released. The store must therefore not be replaced or reset while a caller still holds the
// reference.
platform::ProfileStore& AppProfile() {
  SettingsState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  FollowEnvLocked(state);
  if (!state.profile) {
    platform::Env* env = platform::CurrentEnv();
    env->CreateFolder(CompanyFolder());
    state.profile = platform::NewIniProfileStore(env, AppSettingsPath());
    if (!state.profile) state.profile = platform::NewMemoryProfileStore();
  }
  return *state.profile;
}

void SetAppProfile(std::unique_ptr<platform::ProfileStore> store) {
  SettingsState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.profile = std::move(store);
  // A null store clears the flag too, and AppProfile() then opens the settings file again.
  state.profile_installed = state.profile != nullptr;
}

int ReadSetting(const IntSetting& setting) {
  return AppProfile().GetProfileInt(setting.section, setting.key, setting.default_value);
}

std::u16string ReadSetting(const StringSetting& setting) {
  return AppProfile().GetProfileString(setting.section, setting.key, setting.default_value);
}

bool WriteSetting(const IntSetting& setting, int value) {
  return AppProfile().WriteProfileInt(setting.section, setting.key, value);
}

// This type has no ReadSetting overload, so code that tries to read such a key does not compile.
bool WriteSetting(const WrittenOnlyIntSetting& setting, int value) {
  return AppProfile().WriteProfileInt(setting.section, setting.key, value);
}

bool WriteSetting(const StringSetting& setting, const std::u16string& value) {
  return AppProfile().WriteProfileString(setting.section, setting.key, value);
}

int GetProfileInt(const std::string& key, int default_value) {
  return GetProfileInt(kSettingsSection, key, default_value);
}

int GetProfileInt(const std::string& section, const std::string& key, int default_value) {
  return AppProfile().GetProfileInt(section, key, default_value);
}

std::u16string GetProfileString(const std::string& key, const std::u16string& default_value) {
  return GetProfileString(kSettingsSection, key, default_value);
}

std::u16string GetProfileString(const std::string& section, const std::string& key,
                                const std::u16string& default_value) {
  return AppProfile().GetProfileString(section, key, default_value);
}

bool WriteProfileInt(const std::string& key, int value) { return WriteProfileInt(kSettingsSection, key, value); }

bool WriteProfileInt(const std::string& section, const std::string& key, int value) {
  return AppProfile().WriteProfileInt(section, key, value);
}

bool WriteProfileString(const std::string& key, const std::u16string& value) {
  return WriteProfileString(kSettingsSection, key, value);
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::u16string& value) {
  return AppProfile().WriteProfileString(section, key, value);
}

namespace {

std::u16string QuillonValue(std::optional<std::u16string> SettingsState::*value) {
  SettingsState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Stale values have to go first, because LoadQuillon() returns early when all three are set.
  // After it they are all set, so the dereference below cannot meet an empty optional, and the
  // caller gets a copy made under the lock.
  FollowEnvLocked(state);
  LoadQuillon(state);
  return *(state.*value);
}

}  // namespace

std::u16string UpdateServerName() { return QuillonValue(&SettingsState::server_name); }
std::u16string UpdateServerPort() { return QuillonValue(&SettingsState::server_port); }
std::u16string UpdateCaFile() { return QuillonValue(&SettingsState::ca_file); }

void ResetAppSettingsForTests() {
  SettingsState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.env = nullptr;
  state.profile.reset();
  state.profile_installed = false;
  state.server_name.reset();
  state.server_port.reset();
  state.ca_file.reset();
}
