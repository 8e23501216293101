// How many reservations the phones may make: at most 10 in any minute from
// one address and 60 in any minute from all of them, so one phone cannot fill
// the queue and many cannot flood the player. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

inline constexpr std::size_t kReservationsPerAddress = 10;
inline constexpr std::size_t kReservationsInAll = 60;
inline constexpr std::uint32_t kReservationWindowMs = 60000;

class CReservationLimit {
 public:
  CReservationLimit(std::size_t per_address = kReservationsPerAddress, std::size_t in_all = kReservationsInAll,
                    std::uint32_t window_ms = kReservationWindowMs)
      : m_perAddress(per_address), m_inAll(in_all), m_windowMs(window_ms) {}

  // True, and counted, when a reservation from address at now_ms (a
  // millisecond clock, compared as unsigned 32-bit) is within both limits.
  bool Allow(const std::string& address, std::uint32_t now_ms);

 private:
  struct Entry {
    std::uint32_t at;
    std::string address;
  };
  std::mutex m_mutex;
  std::deque<Entry> m_recent;  // oldest first, within the window
  std::size_t m_perAddress;
  std::size_t m_inAll;
  std::uint32_t m_windowMs;
};
