/*
 * Turns size settings into usable limits, with LimitSetting as the one place where values below 1
 * are replaced.
 */
#include "catalogue/catalogue_limits.h"

int LimitSetting(const IntSetting& setting) {
  const int v = ReadSetting(setting);
  return v < 1 ? setting.default_value : v;
}

// Widened before the shift: 2048 MB is 2^31 bytes, one more than a 32-bit int holds.
std::int64_t LimitBytesMB(const IntSetting& setting) { return std::int64_t{LimitSetting(setting)} << 20; }

std::int64_t LimitBytesKB(const IntSetting& setting) { return std::int64_t{LimitSetting(setting)} << 10; }

UnpackLimits CurrentUnpackLimits() {
  UnpackLimits l;
  l.entry_bytes = LimitBytesMB(settings::kUnpackEntryMaxMB);
  l.total_bytes = LimitBytesMB(settings::kUnpackTotalMaxMB);
  l.entries = LimitSetting(settings::kUnpackEntriesMax);
  return l;
}
