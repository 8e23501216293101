// The view's fields that the player link writes: room status, the queue and
// mixer rows, the favourites rows. One object, shared by the headless client
// and the view, which reads it when it draws. Window thread only.
#pragma once

#include <string>
#include <vector>

#include "catalogue/line_list.h"

// Page modes of the list panel that the link looks at.
inline constexpr int kPageModeHome = -1;
inline constexpr int kPageModeQueue = 6;
inline constexpr int kPageModeFavourites = 9;
inline constexpr int kPageModeMixer = 10;

struct LinkViewState {
  std::u16string lock_code;
  int keyboard_mode = 0;
  int picture_switch = 0;  // stored only
  int picture_filter = 1;  // linear until the first room status
  int index_mode = 0;
  int feature_bits = 0;
  int transport_switch = 0;
  int queue_edit_switch = 0;
  int pitch = 0;
  int tempo = 0;
  int vocal = 0;
  int stored31 = 0;

  // "%06d|title|artist - album|(pitch,tempo,name)" rows.
  std::vector<std::u16string> queue_list;
  // "name|level|index" rows (the list the mixer page shows).
  StringLineList mixer_list;
  // "%06d|title|artist - album" rows of the favourites page.
  std::vector<std::u16string> favourites_list;
  // Catalogue lines of the shared favourites file.
  std::vector<std::u16string> shared_favourites_list;
};
