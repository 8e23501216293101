// The real Env with a private set of environment variables, and optionally
// another home folder, program folder, a fixed local time or a clock of its own, so a test can
// point the client's folders and settings into its TempDir without touching
// the process environment. Install it with platform::ScopedEnv.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/env.h"

namespace test_support {

class VarEnv : public platform::EnvWrapper {
 public:
  VarEnv() : EnvWrapper(platform::DefaultEnv()) {}

  // Variables not in the map are unset.
  std::map<std::string, std::string> vars;
  std::optional<std::string> home;
  std::optional<std::string> executable_folder;
  std::optional<platform::LocalTime> local_time;
  // A clock that stands still unless the test moves it.
  std::optional<std::uint32_t> time_ms;

  std::string GetEnvVar(const std::string& name) override {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  }
  std::string HomeFolder() override { return home ? *home : target()->HomeFolder(); }
  std::string ExecutableFolder() override {
    return executable_folder ? *executable_folder : target()->ExecutableFolder();
  }
  std::uint32_t TimeGetTime() override { return time_ms ? *time_ms : target()->TimeGetTime(); }
  platform::LocalTime GetLocalTime() override { return local_time ? *local_time : target()->GetLocalTime(); }
};

}  // namespace test_support
