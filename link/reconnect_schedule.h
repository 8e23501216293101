// When the link tries the player again while it is down. It keeps trying for
// ever: the first try at start comes at once (as soon as the screen is
// ready), then one every 2 s for a minute, then one every 10 s. After a link
// that was up is lost, its three quick tries (2 s apart, the reconnect timer's
// own period) come first, then the 10 s ones. A user's new address starts
// over as at start.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kFirstTryMs = 50;
inline constexpr std::uint32_t kQuickRetryMs = 2000;
inline constexpr std::uint32_t kQuickRetryWindowMs = 60000;
inline constexpr std::uint32_t kSlowRetryMs = 10000;
inline constexpr int kQuickTriesAfterLoss = 3;

// The wait before the next try, after `tries` tries of this outage;
// ms_since_first_try counts from the outage's first try.
std::uint32_t NextReconnectDelayMs(bool after_loss, int tries, std::uint32_t ms_since_first_try);
