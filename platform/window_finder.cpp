/*
 * Finds a window by class name, with the process it belongs to, by running xprop and xwininfo and
 * parsing what they print. FindWindow first asks about each window in the window manager's client
 * list, then falls back to the whole window tree. RunUtility limits the time and output of each
 * program, and the parsers in the xprop namespace work on text alone, without an X server. A
 * window is returned only when its class matches and it states a usable pid. g_current lets a
 * caller put another finder in place of the default.
 */
#include "platform/window_finder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "platform/ascii_case.h"
#include "platform/env.h"
#include "platform/process.h"

namespace platform {
namespace {

// How long one X utility may take before it is ended and its answer ignored.
constexpr int kXUtilityTimeLimitMs = 5000;
// Enough for any property listing; more is not an X utility's answer.
constexpr std::size_t kMaxUtilityOutput = 1 << 20;

bool IsHexId(const std::string& s) {
  // The shortest id is "0x" and one digit, three characters.
  if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
  for (std::size_t i = 2; i < s.size(); ++i) {
    char c = s[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// The value of an id IsHexId accepted.
unsigned long HexId(const std::string& s) { return std::strtoul(s.c_str() + 2, nullptr, 16); }

// Reads a double-quoted string starting at s[*pos] == '"'; xprop and xwininfo
// escape '"' and '\' inside with a backslash.
bool ReadQuoted(const std::string& s, std::size_t* pos, std::string* out) {
  out->clear();
  // On failure *pos stays where it was; on success it stands just after the closing quote.
  if (*pos >= s.size() || s[*pos] != '"') return false;
  for (std::size_t i = *pos + 1; i < s.size(); ++i) {
    // The character after a backslash is taken as it is, so an escaped quote does not end the
    // string. A backslash at the very end of the text is kept as an ordinary character.
    if (s[i] == '\\' && i + 1 < s.size()) {
      out->push_back(s[++i]);
    } else if (s[i] == '"') {
      *pos = i + 1;
      return true;
    } else if (s[i] == '\n') {
      return false;
    } else {
      out->push_back(s[i]);
    }
  }
  return false;
}

// Runs an X utility and returns its whole output, or nothing when it could not
// run, failed or took too long.
std::optional<std::string> RunUtility(const std::vector<std::string>& argv) {
  std::unique_ptr<ChildProcess> child = CurrentProcessRunner()->Start(argv);
  if (!child) return std::nullopt;
  std::string output;
  // One deadline covers all the reads together, so a program that keeps printing a little at a
  // time cannot extend it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kXUtilityTimeLimitMs);
  char buf[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;  // the destructor ends it
    std::int64_t got = child->ReadOutput(buf, sizeof buf, static_cast<int>(left.count()));
    if (got == kReadEnd) break;
    if (got < 0) return std::nullopt;
    output.append(buf, static_cast<std::size_t>(got));
    if (output.size() > kMaxUtilityOutput) return std::nullopt;
  }
  int exit_code = -1;
  // Waiting for the exit gets the full limit again, so one run may take about 10 seconds: 5 for
  // the output and 5 to exit. Output from a program that exits with an error is dropped.
  if (!child->WaitForExit(kXUtilityTimeLimitMs, &exit_code) || exit_code != 0) return std::nullopt;
  return output;
}

// A window has an instance name and a class name; a match on either is enough, ignoring ASCII
// case.
bool NamesMatch(const std::vector<std::string>& names, const std::string& class_name) {
  for (const std::string& n : names) {
    if (EqualsIgnoreAsciiCase(n, class_name)) return true;
  }
  return false;
}

// Keeps no state between calls: each search starts the programs anew, with one xprop run for every
// listed window it looks at. A search can therefore be slow on a busy desktop.
class PosixWindowFinder : public WindowFinder {
 public:
  std::optional<FoundWindow> FindWindow(const std::string& class_name) override {
    if (class_name.empty() || CurrentEnv()->GetEnvVar("DISPLAY").empty()) return std::nullopt;
    std::string xprop_path = FindProgramOnPath("xprop");
    if (xprop_path.empty()) return std::nullopt;

    // Managed top-level windows, as the window manager lists them.
    if (std::optional<std::string> list = RunUtility({xprop_path, "-root", "_NET_CLIENT_LIST"})) {
      // An empty list, or one without a match, also leads on to the tree search below.
      for (const std::string& id : xprop::ParseClientList(*list)) {
        std::optional<std::string> props = RunUtility({xprop_path, "-id", id, "WM_CLASS", "_NET_WM_PID"});
        // A window may close between the listing and this question, so a failed xprop skips that
        // window and not the whole search.
        if (!props || !NamesMatch(xprop::ParseWmClass(*props), class_name)) continue;
        // A matching window without a pid does not end the search; a later one may have it.
        if (std::optional<int> pid = xprop::ParseWmPid(*props)) return FoundWindow{HexId(id), *pid};
      }
    }

    // Without a window manager (a bare kiosk session) there is no client list:
    // look through the whole window tree.
    std::string xwininfo_path = FindProgramOnPath("xwininfo");
    if (xwininfo_path.empty()) return std::nullopt;
    std::optional<std::string> tree = RunUtility({xwininfo_path, "-root", "-tree"});
    if (!tree) return std::nullopt;
    for (const xprop::TreeWindow& window : xprop::ParseXwininfoTree(*tree)) {
      // The tree listing already holds the class names, so xprop runs only for windows that match.
      if (!NamesMatch(window.names, class_name)) continue;
      std::optional<std::string> props = RunUtility({xprop_path, "-id", window.id, "_NET_WM_PID"});
      if (!props) continue;
      if (std::optional<int> pid = xprop::ParseWmPid(*props)) return FoundWindow{HexId(window.id), *pid};
    }
    return std::nullopt;
  }
};

// Null stands for the default finder. Atomic, so it can be switched while other threads read it.
std::atomic<WindowFinder*> g_current{nullptr};

}  // namespace

WindowFinder* DefaultWindowFinder() {
  static WindowFinder* finder = new PosixWindowFinder;
  return finder;
}

WindowFinder* CurrentWindowFinder() {
  WindowFinder* finder = g_current.load();
  return finder ? finder : DefaultWindowFinder();
}

// Only the pointer is kept, so the caller must keep the finder alive until it is replaced.
void SetCurrentWindowFinder(WindowFinder* finder) { g_current.store(finder); }

void FakeWindowFinder::SetWindow(const std::string& class_name, int pid, unsigned long window_id) {
  std::lock_guard<std::mutex> lock(mu_);
  // Without a given id one is made from the pid: pid 42 gives 0x100002a, so different pids get
  // different ids.
  windows_[class_name] = FoundWindow{window_id != 0 ? window_id : 0x1000000ul + static_cast<unsigned long>(pid), pid};
}

void FakeWindowFinder::RemoveWindow(const std::string& class_name) {
  std::lock_guard<std::mutex> lock(mu_);
  windows_.erase(class_name);
}

std::optional<FoundWindow> FakeWindowFinder::FindWindow(const std::string& class_name) {
  std::lock_guard<std::mutex> lock(mu_);
  // The map's keys are case-sensitive but the search is not, hence the scan. If "Cue" and "cue"
  // are both set, "Cue" wins, as it sorts first.
  for (const auto& [name, window] : windows_) {
    if (EqualsIgnoreAsciiCase(name, class_name)) return window;
  }
  return std::nullopt;
}

namespace xprop {

std::vector<std::string> ParseClientList(const std::string& output) {
  std::vector<std::string> ids;
  std::size_t hash = output.find('#');
  // From "_NET_CLIENT_LIST(WINDOW): window id # 0x1200003, 0x1400007" come two ids. A reply
  // without '#' lists no windows and gives an empty result.
  if (output.find("_NET_CLIENT_LIST") == std::string::npos || hash == std::string::npos) return ids;
  std::size_t pos = hash + 1;
  while (pos < output.size()) {
    while (pos < output.size() && (output[pos] == ' ' || output[pos] == ',')) ++pos;
    std::size_t end = pos;
    while (end < output.size() && output[end] != ',' && output[end] != ' ' && output[end] != '\n') ++end;
    std::string token = output.substr(pos, end - pos);
    if (IsHexId(token)) ids.push_back(token);
    // The list is a single line; whatever follows it is not read.
    if (end >= output.size() || output[end] == '\n') break;
    pos = end;
  }
  return ids;
}

std::vector<TreeWindow> ParseXwininfoTree(const std::string& output) {
  std::vector<TreeWindow> windows;
  std::size_t line_start = 0;
  while (line_start < output.size()) {
    std::size_t line_end = output.find('\n', line_start);
    // The last line may lack a newline; line_start then passes the end and the loop stops.
    if (line_end == std::string::npos) line_end = output.size();
    std::string line = output.substr(line_start, line_end - line_start);
    line_start = line_end + 1;

    std::size_t pos = line.find_first_not_of(' ');
    if (pos == std::string::npos) continue;
    std::size_t id_end = line.find(' ', pos);
    if (id_end == std::string::npos) continue;
    TreeWindow window;
    window.id = line.substr(pos, id_end - pos);
    // Heading lines are dropped here, as their first word is not a hex id.
    if (!IsHexId(window.id)) continue;
    // The title is quoted (or "(has no name)"); the class follows as ': ("inst" "Class")'.
    pos = id_end + 1;
    std::string skipped;
    if (pos < line.size() && line[pos] == '"') {
      // The title is read as a quoted string and thrown away because it may itself contain ': (',
      // which would mislead the search for the class below.
      if (!ReadQuoted(line, &pos, &skipped)) continue;
    } else {
      pos = line.find(':', pos);
      if (pos == std::string::npos) continue;
    }
    std::size_t open = line.find(": (", pos);
    if (open == std::string::npos) continue;
    // Steps over ': (' to the first quote. A line with '("cue" "Cue")' gives both names; an empty
    // '()' gives none, and the window stays in the list but matches nothing.
    pos = open + 3;
    std::string name;
    while (pos < line.size() && line[pos] == '"' && ReadQuoted(line, &pos, &name)) {
      window.names.push_back(name);
      if (pos < line.size() && line[pos] == ' ') ++pos;
    }
    windows.push_back(std::move(window));
  }
  return windows;
}

std::vector<std::string> ParseWmClass(const std::string& output) {
  std::vector<std::string> names;
  std::size_t pos = output.find("WM_CLASS(");
  if (pos == std::string::npos) return names;
  std::size_t eq = output.find(" = ", pos);
  std::size_t line_end = output.find('\n', pos);
  // The " = " must stand on the WM_CLASS line itself, or the value of a property printed on a
  // later line could be taken for the class.
  if (eq == std::string::npos || (line_end != std::string::npos && eq > line_end)) return names;
  pos = eq + 3;
  std::string name;
  while (pos < output.size() && output[pos] == '"' && ReadQuoted(output, &pos, &name)) {
    names.push_back(name);
    // ReadQuoted leaves pos at most at the end of the text, where compare finds no match and does
    // not throw.
    if (output.compare(pos, 2, ", ") == 0) pos += 2;
  }
  return names;
}

std::optional<int> ParseWmPid(const std::string& output) {
  std::size_t pos = output.find("_NET_WM_PID(CARDINAL) = ");
  if (pos == std::string::npos) return std::nullopt;
  pos += std::string("_NET_WM_PID(CARDINAL) = ").size();
  long value = 0;
  std::size_t digits = 0;
  // Ten digits are enough for the largest int, 2147483647.
  while (pos < output.size() && output[pos] >= '0' && output[pos] <= '9' && digits < 10) {
    value = value * 10 + (output[pos] - '0');
    ++pos;
    ++digits;
  }
  // Refuses 0 and whatever does not fit an int, so 4294967295 gives nothing and the cast below
  // keeps the value.
  if (digits == 0 || value <= 0 || value > 0x7fffffff) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace xprop

}  // namespace platform
