// The list panel as a search sees it where there is no screen (the phone's
// searches, the catalogue tool): a scroll bar at the top, the results kept,
// and whether the search ended without listing (nothing to find).
#pragma once

#include <string_view>

#include "catalogue/song_search.h"

class CQuietSearchPanel : public ISongSearchPanel {
 public:
  bool HasScrollBar() override { return true; }
  int ScrollPosition() override { return 0; }
  void SetScrollRange(int) override {}
  void SetScrollPosition(int) override {}
  void EnableGroupButtons(bool) override {}
  void EndSearch(std::u16string_view) override { m_ended = true; }
  StringLineList& SearchResults() override { return m_results; }

  bool Ended() const { return m_ended; }

 private:
  StringLineList m_results;
  bool m_ended = false;
};
