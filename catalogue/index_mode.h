// The index mode: which key the index list is ordered by, which key the album
// list is grouped by, and the caption of the index list. Read from the setting
// "Album", written by the settings dialog and changed by the player's status.
#pragma once

#include <string_view>

inline constexpr int kIndexModeCount = 7;

struct IndexModeSetting {
  int index_key_code;
  int album_key_code;
  std::u16string_view caption;  // English; the caption lookup translates it
};

// Mode 0 for any value outside 0..6.
IndexModeSetting IndexModeSettings(int mode);

// What a build resets the view's codes and caption to before applying a mode.
inline constexpr int kResetIndexKeyCode = 0;
inline constexpr int kResetAlbumKeyCode = 5;
inline constexpr std::u16string_view kResetIndexCaption = u"Index";
