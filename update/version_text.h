// Version texts: one to four decimal numbers separated by "." (a "," counts as
// "."), most significant first, as the update manifest, the version files of
// sticks and players, and the program itself write them.
#pragma once

#include <string_view>

// CompareVersions results besides 1, 0 and -1.
inline constexpr int kVersionAInvalid = -21;
inline constexpr int kVersionBInvalid = -22;

// 1 when a is newer than b, -1 when older, 0 when equal; kVersionAInvalid when
// a is not a version text, kVersionBInvalid when b is not (a is checked
// first). Empty parts ("1..2") are skipped; a text without any part, with a
// part that is not all digits, or with a fifth part is not a version text.
// Numbers of any length compare exactly.
int CompareVersions(std::u16string_view a, std::u16string_view b);

// Whether a version text found in a version file counts: its leading number
// is not 0. A text that begins with "0" or with anything but a digit counts
// as absent.
bool VersionTextPresent(std::u16string_view text);
