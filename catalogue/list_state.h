// A list state: what the list panel shows and where it stands. The view keeps
// two (0 browse, 1 search results) and a selector naming the active one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalogue/line_list.h"

// Page modes as the panel numbers them.
enum PageMode : int {
  kPageHome = -1,
  kPageNumbers = 0,
  kPageTitles = 1,
  kPageArtistSongs = 2,
  kPageArtists = 3,
  kPageAlbumSongs = 4,
  kPageAlbums = 5,
  kPageQueue = 6,
  kPageSearch = 7,
  kPageFavourites = 9,
  kPageMixer = 10,
};

// UTF-16 units of the group text, its terminator included; the text itself
// holds at most one less.
inline constexpr std::size_t kGroupTextUnits = 260;

struct CListState {
  int m_pageMode = kPageHome;
  const LineList* m_list = nullptr;
  // The group line of the artist or album shown (modes 2 and 4), else empty;
  // never longer than kGroupTextUnits - 1.
  std::u16string m_groupText;
  int m_baseOffset = 0;
  int m_lastDrawn = -1;
  int m_lineCount = 0;
  int m_savedPosition = 0;
  const LineList* m_letterGroups = nullptr;
  int m_currentGroup = 0;
  int m_groupCount = 0;
  int m_selectedRow = -1;
  int m_selectedIndex = 0;
};
