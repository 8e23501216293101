/*
 * Reads the update limits from the settings and forces each into a usable range before callers see
 * it.
 */
#include "update/update_limits.h"

#include <algorithm>

namespace {

constexpr int kMaxUpdateMB = 64 * 1024;
constexpr int kMaxSeconds = 24 * 3600;

int Positive(const IntSetting& setting, int most) {
  const int value = ReadSetting(setting);
  return value < 1 ? setting.default_value : std::min(value, most);
}

}  // namespace

// Widened before the shift: 4096 MB is already 2^32 bytes, too many for a 32-bit int.
std::int64_t UpdateMaxBytes() { return std::int64_t{Positive(settings::kUpdateMaxMB, kMaxUpdateMB)} << 20; }

int UpdateTextTimeLimitSeconds() { return Positive(settings::kUpdateTextTimeLimitSeconds, kMaxSeconds); }

int UpdateProgramTimeLimitSeconds() { return Positive(settings::kUpdateProgramTimeLimitSeconds, kMaxSeconds); }
