/*
 * Counts the granted reservations of a sliding window, in all and per address, under one lock.
 */
#include "features/remote/reservation_limit.h"

bool CReservationLimit::Allow(const std::string& address, std::uint32_t now_ms) {
  std::lock_guard<std::mutex> lock(m_mutex);
  while (!m_recent.empty() && now_ms - m_recent.front().at >= m_windowMs) m_recent.pop_front();
  if (m_recent.size() >= m_inAll) return false;
  std::size_t from_address = 0;
  for (const Entry& e : m_recent) from_address += e.address == address ? 1 : 0;
  if (from_address >= m_perAddress) return false;
  // Refused calls leave no entry, so retries do not lengthen a refusal.
  m_recent.push_back({now_ms, address});
  return true;
}
