#include "tests/support/shell_sandbox.h"

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"

namespace test_support {

ShellSandbox::ShellSandbox() {
  env.vars["CUEPAD_DATA_DIR"] = dir_.Join("data") + "/";
  env.vars["CUEPAD_CONFIG_DIR"] = dir_.Join("config");
  env.vars["CUEPAD_PROGRAM_DIR"] = program_folder();
  platform::DefaultEnv()->CreateFolder(program_folder());
  scoped_ = std::make_unique<platform::ScopedEnv>(&env);
  LogResetForTests();
  ResetFoldersForTests();
  ResetAppSettingsForTests();
  SetAppProfile(platform::NewMemoryProfileStore());
}

ShellSandbox::~ShellSandbox() {
  LogResetForTests();
  SetAppProfile(nullptr);
  ResetAppSettingsForTests();
  scoped_.reset();
  ResetFoldersForTests();
}

std::string ShellSandbox::LogText() const {
  std::string text;
  platform::DefaultEnv()->ReadFile(dir_.Join("data/cuepad.log"), &text);
  return text;
}

AppServices QuietAppServices(const ShellSandbox& sandbox) {
  platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("data"));
  platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("run"));
  AppServices s;
  s.log_listener_port = 0;
  s.instance_lock_folder = sandbox.dir().Join("run");
  s.internet_connected = [] { return false; };
  s.frame.message_socket_path.assign(1, '-');  // none
  return s;
}

}  // namespace test_support
