// Waiting until a program just started has finished replacing itself.
//
// posix_spawn returns once the new program image is in place, but the kernel
// finishes the exec (closing close-on-exec descriptors, filling the argument
// area that /proc/<pid>/cmdline shows) a moment later. Tests that look at a
// fresh child through /proc wait for that first.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "platform/env.h"

namespace test_support {

// True when /proc/<pid>/cmdline shows arguments within the time limit.
inline bool WaitUntilStarted(int pid, int limit_ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  std::string cmdline;
  while (std::chrono::steady_clock::now() < deadline) {
    if (platform::DefaultEnv()->ReadFile("/proc/" + std::to_string(pid) + "/cmdline", &cmdline) && !cmdline.empty()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace test_support
