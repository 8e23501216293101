// Size limits on what the player delivers, derived from what a catalogue can
// be. Each is a setting (section "Settings") with a generous default, so a
// room with an unusually large catalogue is mended by a technician, not by a
// new program:
//
//   RecordLineMaxUnits  65536  a playlist line longer than this (UTF-16 units,
//                              bytes in an 8-bit file) is no record: skipped,
//                              and logged. Real records are a few hundred.
//   SortableZipMaxMB     1024  sortable.zip as downloaded.
//   UnpackEntryMaxMB      512  one file of sortable.zip, unpacked. A record
//                              file of 200 000 songs is about 40 MB.
//   UnpackTotalMaxMB     2048  all files of sortable.zip together, unpacked
//                              (about 300 MB for 200 000 songs).
//   UnpackEntriesMax    20000  files in sortable.zip (ten per language, and
//                              a few more).
//   PlaylistMaxMB        1024  zemtplaylist.txt and other catalogue downloads.
//   BuildFileMaxKB       1024  build.txt as downloaded.
//
// A value below 1 counts as the default. Thread-safe.
#pragma once

#include <cstdint>

#include "base/app_settings.h"

namespace settings {
inline constexpr IntSetting kRecordLineMaxUnits{kSettingsSection, "RecordLineMaxUnits", 65536};
inline constexpr IntSetting kSortableZipMaxMB{kSettingsSection, "SortableZipMaxMB", 1024};
inline constexpr IntSetting kUnpackEntryMaxMB{kSettingsSection, "UnpackEntryMaxMB", 512};
inline constexpr IntSetting kUnpackTotalMaxMB{kSettingsSection, "UnpackTotalMaxMB", 2048};
inline constexpr IntSetting kUnpackEntriesMax{kSettingsSection, "UnpackEntriesMax", 20000};
inline constexpr IntSetting kPlaylistMaxMB{kSettingsSection, "PlaylistMaxMB", 1024};
inline constexpr IntSetting kBuildFileMaxKB{kSettingsSection, "BuildFileMaxKB", 1024};
}  // namespace settings

// The longest line of build.txt that is read; a sortable.zip line is short.
inline constexpr std::size_t kBuildLineMaxUnits = 4096;

// The setting's value, or its default when below 1.
int LimitSetting(const IntSetting& setting);
// The same in bytes, for the MB and KB settings.
std::int64_t LimitBytesMB(const IntSetting& setting);
std::int64_t LimitBytesKB(const IntSetting& setting);

// The limits sortable.zip is unpacked within.
struct UnpackLimits {
  std::int64_t entry_bytes = 0;
  std::int64_t total_bytes = 0;
  std::int64_t entries = 0;
};
UnpackLimits CurrentUnpackLimits();
