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

}  // namespace test_support
