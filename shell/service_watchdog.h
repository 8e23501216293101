// What the client tells the service manager that started it (a systemd user
// unit of Type=notify with WatchdogSec, platform/service_manager.h): "READY=1"
// once its window is up, "WATCHDOG=1" from the window loop's own timer so that
// a window thread that stops turning stops the keep-alives and the manager
// restarts the client, and "STOPPING=1" as it closes.
//
// The keep-alive period is a quarter of the manager's interval, well inside
// the half that systemd asks for, so a turn delayed by a long frame still
// comes in time. Without a manager nothing is sent and no timer is wanted.
// Window thread only; nothing throws.
#pragma once

#include <cstdint>

namespace platform {
class ServiceManager;
}

inline constexpr char kServiceReadyState[] = "READY=1";
inline constexpr char kServiceWatchdogState[] = "WATCHDOG=1";
inline constexpr char kServiceStoppingState[] = "STOPPING=1";
// The part of the manager's watchdog interval between two keep-alives.
inline constexpr std::uint64_t kWatchdogKicksPerInterval = 4;

class CServiceWatchdog {
 public:
  // manager may be null: nothing is sent.
  explicit CServiceWatchdog(platform::ServiceManager* manager) : m_manager(manager) {}

  // Milliseconds between two Kick calls (at least 1); 0 when the manager
  // watches nothing.
  std::uint32_t KickPeriodMs() const;

  // "READY=1", the first time only; logged with the keep-alive period.
  void WindowUp();
  // "WATCHDOG=1".
  void Kick();
  // "STOPPING=1", after a WindowUp only.
  void Stopping();

 private:
  platform::ServiceManager* m_manager;
  bool m_ready = false;
};
