/*
 * Builds an argument array with the program's own path as its first element, as argv expects, and
 * reports only whether the launch succeeded.
 */
#include "update/updater_launch.h"

#include "base/log.h"
#include "platform/process.h"

bool StartUpdateProgram(const std::string& program, const std::vector<std::string>& args) {
  Log("ShellExecuteEx (%s, %s)\n", "open", program.c_str());
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  if (platform::CurrentProcessRunner()->Launch(argv)) return true;
  Log("ShellExecuteEx (%s, %s): could not be started\n", "open", program.c_str());
  return false;
}
