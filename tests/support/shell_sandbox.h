// The client's folders, settings and log pointed into a TempDir for one test:
// the data folder is <tmp>/data/, the settings live under <tmp>/config, the
// program folder is <tmp>/program, the installed data folder <tmp>/share (not
// made), the settings store is in memory, and the log starts empty. Everything is put back when the sandbox goes.
//
// The environment seen through CurrentEnv() holds only the variables in
// env.vars (PATH is unset unless a test sets it).
#pragma once

#include <memory>
#include <string>

#include "platform/env.h"
#include "shell/songpick_app.h"
#include "tests/support/temp_dir.h"
#include "tests/support/var_env.h"

namespace test_support {

class ShellSandbox {
 public:
  ShellSandbox();
  ~ShellSandbox();
  ShellSandbox(const ShellSandbox&) = delete;
  ShellSandbox& operator=(const ShellSandbox&) = delete;

  const TempDir& dir() const { return dir_; }
  std::string program_folder() const { return dir_.Join("program"); }
  std::string installed_data_folder() const { return dir_.Join("share"); }

  // Everything logged so far ("" when nothing was).
  std::string LogText() const;

  // What an application in the sandbox runs with when it is to reach nothing
  // outside: no log listener, no Internet, no endpoint for outside messages,
  // its single-instance lock in <tmp>/run (made here, with <tmp>/data).
  AppServices OfflineServices() const;
  // The application made headless with these services and the player's
  // address 127.0.0.2, its instance initialised; null when that failed.
  std::unique_ptr<CSongpickApp> StartHeadless(AppServices services) const;

  VarEnv env;

 private:
  TempDir dir_;
  std::unique_ptr<platform::ScopedEnv> scoped_;
};

}  // namespace test_support
