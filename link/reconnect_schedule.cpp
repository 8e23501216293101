#include "link/reconnect_schedule.h"

std::uint32_t NextReconnectDelayMs(bool after_loss, int tries, std::uint32_t ms_since_first_try) {
  if (after_loss) return tries < kQuickTriesAfterLoss ? kQuickRetryMs : kSlowRetryMs;
  if (tries == 0) return kFirstTryMs;
  return ms_since_first_try < kQuickRetryWindowMs ? kQuickRetryMs : kSlowRetryMs;
}
