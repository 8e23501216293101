// The service manager's notification channel: how a program started by
// systemd (a unit of Type=notify, with WatchdogSec) tells it that it is up and
// that it is still alive. This is the sd_notify protocol, spoken directly:
// each state is one datagram of "KEY=value" text sent to the Unix socket named
// by $NOTIFY_SOCKET (a path, or "@name" for a socket in the abstract
// namespace). The watchdog interval is $WATCHDOG_USEC, meant for this process
// when $WATCHDOG_PID is unset or names it.
//
// What it promises:
//   - Notify never blocks: the socket is non-blocking and a full queue at the
//     manager drops the state (false) rather than waiting.
//   - Without a manager (no $NOTIFY_SOCKET) every call is a cheap no-op that
//     returns false; the program runs as it would anywhere else.
//   - The environment is read through the Env given at creation on every
//     call, so a test's FakeEnv decides what the manager looks like.
//   - Nothing throws. Safe from any thread.
//
// The fake (service_manager_fake.h) records the states for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

class Env;

inline constexpr char kNotifySocketVar[] = "NOTIFY_SOCKET";
inline constexpr char kWatchdogUsecVar[] = "WATCHDOG_USEC";
inline constexpr char kWatchdogPidVar[] = "WATCHDOG_PID";

class ServiceManager {
 public:
  ServiceManager() = default;
  ServiceManager(const ServiceManager&) = delete;
  ServiceManager& operator=(const ServiceManager&) = delete;
  virtual ~ServiceManager() = default;

  // Sends one state ("READY=1", "WATCHDOG=1", "STOPPING=1") as one datagram.
  // False when no manager listens or the datagram could not be sent at once.
  virtual bool Notify(std::string_view state) = 0;

  // The watchdog interval in microseconds within which the manager wants a
  // "WATCHDOG=1"; 0 when it asked for none, asked another process, or the
  // value is not a positive number.
  virtual std::uint64_t WatchdogIntervalUs() = 0;
};

// The posix channel over env's environment. env must outlive it.
std::unique_ptr<ServiceManager> MakeServiceManager(Env* env);

// The process-wide channel over DefaultEnv(). Never destroyed.
ServiceManager* DefaultServiceManager();

}  // namespace platform
