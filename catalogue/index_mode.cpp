/*
 * Turns a mode number into a row of a fixed table; the row's position is the mode, so reordering
 * rows would change what a stored number selects.
 */
#include "catalogue/index_mode.h"

#include "catalogue/song_record.h"

IndexModeSetting IndexModeSettings(int mode) {
  using namespace song_record;
  static constexpr IndexModeSetting kModes[kIndexModeCount] = {
      {kKeyNumber, kKeyAlbum, u"Index"}, {kKeyFile, kKeyAlbum, u"Filename"}, {kKeyTrack, kKeyAlbum, u"Track"},
      {kKeyNumber, kKeyGenre, u"Genre"}, {kKeyNumber, kKeyYear, u"Year"},    {kKeyMemo, kKeyAlbum, u"Memo"},
      {kKeyNumber, kKeyAlbum, u"Album"},
  };
  if (mode < 0 || mode >= kIndexModeCount) mode = 0;
  return kModes[mode];
}
