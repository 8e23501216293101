// Limits on what an update source delivers, and the deadlines of the
// exchanges with it. Each is a setting (section "Settings"); a value below 1
// counts as the default:
//
//   UpdateMaxMB                     256  an updater (CuepadUpdate, or the
//                                        web update's program or archive) as
//                                        downloaded or read from a stick
//   UpdateTextTimeLimitSeconds       10  the whole download of a small update
//                                        file: the manifest "update.ini", the
//                                        player's "update.txt" and an
//                                        updater's signature
//   UpdateProgramTimeLimitSeconds   120  the whole download of an updater
//                                        (after the user's yes)
//   UpdateKeyFolder                  ""  a folder of PEM public keys trusted
//                                        beside the installed ones
//                                        (update_signature.h)
//
// Fixed sizes: "update.txt" at most 64 KiB, the manifest at most 1 MiB, a
// signature file at most 4 KiB, a key file at most 64 KiB.
#pragma once

#include <cstdint>

#include "base/app_settings.h"

namespace settings {
inline constexpr IntSetting kUpdateMaxMB{kSettingsSection, "UpdateMaxMB", 256};
inline constexpr IntSetting kUpdateTextTimeLimitSeconds{kSettingsSection, "UpdateTextTimeLimitSeconds", 10};
inline constexpr IntSetting kUpdateProgramTimeLimitSeconds{kSettingsSection, "UpdateProgramTimeLimitSeconds", 120};
inline constexpr StringSetting kUpdateKeyFolder{kSettingsSection, "UpdateKeyFolder", u""};
}  // namespace settings

inline constexpr std::int64_t kVersionFileMaxBytes = 64 * 1024;
inline constexpr std::int64_t kManifestMaxBytes = 1024 * 1024;
inline constexpr std::int64_t kSignatureFileMaxBytes = 4 * 1024;
inline constexpr std::int64_t kKeyFileMaxBytes = 64 * 1024;

// UpdateMaxMB in bytes.
std::int64_t UpdateMaxBytes();
// The deadlines in seconds.
int UpdateTextTimeLimitSeconds();
int UpdateProgramTimeLimitSeconds();
