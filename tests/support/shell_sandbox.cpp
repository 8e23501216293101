/*
 * Points the process-wide environment, log, folders and settings at a temporary folder while a
 * ShellSandbox lives, and builds headless applications inside it. The state is shared by the whole
 * process, so an application from StartHeadless must be gone before its sandbox.
 */
#include "tests/support/shell_sandbox.h"

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"

namespace test_support {

ShellSandbox::ShellSandbox() {
  env.vars["CUEPAD_DATA_DIR"] = dir_.Join("data") + "/";
  env.vars["CUEPAD_CONFIG_DIR"] = dir_.Join("config");
  env.vars["CUEPAD_PROGRAM_DIR"] = program_folder();
  env.vars["CUEPAD_SHARE_DIR"] = installed_data_folder();
  platform::DefaultEnv()->CreateFolder(program_folder());
  // Installed before the resets, so that what is looked up after them is answered from env.vars.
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
  // Runs after scoped_ is gone, so folders worked out from now on no longer come from the
  // sandbox's variables.
  ResetFoldersForTests();
}

std::string ShellSandbox::LogText() const {
  std::string text;
  platform::DefaultEnv()->ReadFile(dir_.Join("data/cuepad.log"), &text);
  return text;
}

AppServices ShellSandbox::OfflineServices() const {
  platform::DefaultEnv()->CreateFolder(dir_.Join("data"));
  platform::DefaultEnv()->CreateFolder(dir_.Join("run"));
  AppServices s;
  s.log_listener_port = 0;
  s.instance_lock_folder = dir_.Join("run");
  s.internet_connected = [] { return false; };
  s.frame.message_socket_path.assign(1, '-');  // no endpoint
  return s;
}

std::unique_ptr<CSongpickApp> ShellSandbox::StartHeadless(AppServices services) const {
  ProgramOptions options;
  options.headless = true;
  auto app = std::make_unique<CSongpickApp>(CmdLineParser({u"-IP:127.0.0.2"}), options, std::move(services));
  // A failed start still goes through ExitInstance before the object is destroyed.
  if (!app->InitInstance()) {
    app->ExitInstance();
    return nullptr;
  }
  return app;
}

}  // namespace test_support
