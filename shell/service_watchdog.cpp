#include "shell/service_watchdog.h"

#include <algorithm>
#include <limits>

#include "base/log.h"
#include "platform/service_manager.h"

std::uint32_t CServiceWatchdog::KickPeriodMs() const {
  if (m_manager == nullptr) return 0;
  const std::uint64_t interval_us = m_manager->WatchdogIntervalUs();
  if (interval_us == 0) return 0;
  const std::uint64_t period_ms = interval_us / kWatchdogKicksPerInterval / 1000;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(period_ms, 1, std::numeric_limits<std::uint32_t>::max()));
}

void CServiceWatchdog::WindowUp() {
  if (m_manager == nullptr || m_ready) return;
  m_ready = true;
  if (!m_manager->Notify(kServiceReadyState)) return;  // no manager listens
  const std::uint32_t period = KickPeriodMs();
  if (period != 0) {
    Log("Service manager: ready, keep-alive every %u ms\n", period);
  } else {
    Log("Service manager: ready\n");
  }
}

void CServiceWatchdog::Kick() {
  if (m_manager != nullptr) m_manager->Notify(kServiceWatchdogState);
}

void CServiceWatchdog::Stopping() {
  if (m_manager != nullptr && m_ready) m_manager->Notify(kServiceStoppingState);
}
