#include "shell/process_tools.h"

#include <optional>
#include <vector>

#include "base/log.h"
#include "platform/ascii_case.h"
#include "platform/process.h"
#include "platform/window_finder.h"

namespace {

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of the process that matches, or nothing.
std::optional<std::string> MatchingName(const platform::ProcessInfo& process, const std::string& module_name) {
  std::vector<std::string> asked{module_name};
  const std::string exe = ".exe";
  // The strict comparison keeps a bare ".exe" from adding an empty name. "Player.exe" has 10
  // characters, so its first 6, "Player", are asked as well.
  if (module_name.size() > exe.size() &&
      platform::EqualsIgnoreAsciiCase(module_name.substr(module_name.size() - exe.size()), exe)) {
    asked.push_back(module_name.substr(0, module_name.size() - exe.size()));
  }
  std::vector<std::string> names{process.name};
  if (!process.cmdline.empty()) names.push_back(BaseName(process.cmdline[0]));
  for (const std::string& name : names) {
    for (const std::string& wanted : asked) {
      // A name can be empty, as BaseName gives "" for a path that ends in a slash.
      if (!name.empty() && platform::EqualsIgnoreAsciiCase(name, wanted)) return name;
    }
  }
  return std::nullopt;
}

// The first process of this user with the module name, logged. Another
// user's program of the same name (another session on the machine) is not
// ours to see or end.
std::optional<int> FindProgram(const std::string& module_name) {
  std::vector<platform::ProcessInfo> processes;
  platform::ProcessRunner* runner = platform::CurrentProcessRunner();
  if (module_name.empty() || !runner->ListProcesses(&processes)) return std::nullopt;
  const int own_uid = runner->RealUid();
  for (const platform::ProcessInfo& process : processes) {
    if (process.uid != own_uid) continue;
    if (std::optional<std::string> name = MatchingName(process, module_name)) {
      Log("ProcessName = %s\n", name->c_str());
      return process.pid;
    }
  }
  return std::nullopt;
}

}  // namespace

bool IsProgramRunning(const std::string& module_name) { return FindProgram(module_name).has_value(); }

bool TerminateOskToggle() {
  std::optional<int> pid = FindProgram(kOskToggleModuleName);
  if (!pid) return false;
  platform::ProcessRunner* runner = platform::CurrentProcessRunner();
  return runner->CanTerminate(*pid) && runner->TerminateProcess(*pid);
}

bool TerminateWindowProcess(const std::string& window_class) {
  std::optional<int> pid = platform::CurrentWindowFinder()->FindWindowPid(window_class);
  if (!pid) return false;
  platform::ProcessRunner* runner = platform::CurrentProcessRunner();
  bool may_end = runner->CanTerminate(*pid);
  Log("Kill ProcessId %x, %x\n", static_cast<unsigned>(*pid), may_end ? 1u : 0u);
  if (!may_end) return false;
  return runner->TerminateProcess(*pid);
}
