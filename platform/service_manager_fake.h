// A ServiceManager for tests: keeps every state it is sent, in order, and
// reports the watchdog interval the test sets. Thread-safe (one mutex).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/service_manager.h"

namespace platform {

class FakeServiceManager : public ServiceManager {
 public:
  bool Notify(std::string_view state) override;
  std::uint64_t WatchdogIntervalUs() override;

  void SetWatchdogIntervalUs(std::uint64_t us);
  std::vector<std::string> states();

 private:
  std::mutex mu_;
  std::vector<std::string> states_;
  std::uint64_t interval_us_ = 0;
};

}  // namespace platform
