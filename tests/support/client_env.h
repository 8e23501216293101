// Installs an Env for a test the way the client's shell needs it: the folders,
// the settings store and the log are forgotten when the Env goes in and again
// before it comes out, so nothing the shell keeps for the process points into
// an Env that a test is about to destroy. Declare it after the Env it installs.
//
//   platform::FakeEnv env;
//   test_support::ScopedClientEnv client_env(&env);
#pragma once

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "platform/env.h"

namespace test_support {

class ScopedClientEnv {
 public:
  explicit ScopedClientEnv(platform::Env* env) : scoped_(env) { ForgetShellState(); }
  ~ScopedClientEnv() { ForgetShellState(); }
  ScopedClientEnv(const ScopedClientEnv&) = delete;
  ScopedClientEnv& operator=(const ScopedClientEnv&) = delete;

  // Also for a test that changes the environment variables of its Env.
  static void ForgetShellState() {
    LogResetForTests();
    ResetAppSettingsForTests();
    ResetFoldersForTests();
  }

 private:
  platform::ScopedEnv scoped_;
};

}  // namespace test_support
