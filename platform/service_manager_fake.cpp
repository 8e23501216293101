/*
 * Records states and serves a settable interval under one mutex; every Notify succeeds, so the
 * failure path of a caller is not exercised here.
 */
#include "platform/service_manager_fake.h"

namespace platform {

bool FakeServiceManager::Notify(std::string_view state) {
  std::lock_guard<std::mutex> lock(mu_);
  states_.emplace_back(state);
  return true;
}

std::uint64_t FakeServiceManager::WatchdogIntervalUs() {
  std::lock_guard<std::mutex> lock(mu_);
  return interval_us_;
}

void FakeServiceManager::SetWatchdogIntervalUs(std::uint64_t us) {
  std::lock_guard<std::mutex> lock(mu_);
  interval_us_ = us;
}

std::vector<std::string> FakeServiceManager::states() {
  std::lock_guard<std::mutex> lock(mu_);
  // Returns a copy, made before the lock is released.
  return states_;
}

}  // namespace platform
