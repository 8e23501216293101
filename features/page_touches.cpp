/*
 * Turns button clicks into page changes. OnGuiEvent offers an event to the language bar first,
 * then to the page tabs, and only with the list panel visible to its paging, letter group, title
 * and row buttons; the first that takes it ends the handling, and what is left is logged. A tapped
 * group line goes through TapGroupRow, which saves the page with PushPage before it sets up the
 * group's songs. The title button undoes that step with PopPage.
 */
#include "features/page_touches.h"

#include "catalogue/catalogue_pages.h"
#include "features/list_panel.h"
#include "features/panel_modes.h"
#include "link/server_link.h"
#include "base/log.h"
#include "shell/mainframe.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/events.h"

namespace {

// Index modes that group by genre, year or album: tab 5 shows the album page.
bool IndexTabShowsAlbums(int index_mode) { return index_mode == 3 || index_mode == 4 || index_mode == 6; }

bool StartsWithDigit(std::u16string_view line) { return !line.empty() && line[0] >= u'0' && line[0] <= u'9'; }

bool TapPageTab(CSonglistView& view, int id) {
  switch (id) {
    case IDC_TAB_HOME: ShowHome(view); return true;
    case IDC_TAB_INDEX:
      if (IndexTabShowsAlbums(view.Catalogue().m_indexMode)) {
        ShowAlbumPage(view);
      } else {
        ShowIndexPage(view);
      }
      return true;
    case IDC_TAB_TITLE: ShowTitlePage(view); return true;
    case IDC_TAB_ARTIST: ShowArtistPage(view); return true;
    case IDC_TAB_QUEUE: ShowQueuePage(view); return true;
    case IDC_TAB_FAVORITE:
      if (view.CjkKeyboard()) {
        ShowSharedFavouritesPage(view);
      } else {
        ShowFavouritesPage(view);
      }
      return true;
    case IDC_TAB_MIXER: {
      CServerLink* link = view.frame()->link();
      // The same tab serves two pages: a reported mixer opens the mixer page, while no link or
      // kind 0 leads to the write page.
      if (link != nullptr && link->state().mixer.kind != 0) {
        ShowMixerPage(view);
      } else {
        ShowWritePage(view);
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace

bool TapGroupRow(CSonglistView& view, int row) {
  CSongCatalogue& cat = view.Catalogue();
  CListState& st = cat.ActiveListState();
  const int mode = st.m_pageMode;
  // The refusals come before any change, so a tap that is turned down leaves the selection alone.
  if (mode < kPageArtistSongs || mode > kPageAlbums || st.m_list == nullptr) return false;
  const int index = view.ScrollPosition() + row;
  // At scroll position 20, row 3 is index 23, which is refused in a list of 23 lines because the
  // last index is 22.
  if (index < 0 || index >= st.m_lineCount) return false;
  // Set before PushPage copies the list state: PopPage uses the saved row to bring the tapped line
  // back into view.
  st.m_selectedIndex = index;
  st.m_selectedRow = row;
  // The index counts from m_baseOffset, so with a base of 100, index 23 reads element 123 of the
  // list.
  const std::u16string line(st.m_list->at(static_cast<std::size_t>(st.m_baseOffset + index)));
  if (StartsWithDigit(line)) {
    Log("Pages: song %s chosen (the reserve popup is not built)\n", U8(line.substr(0, 6)).c_str());
    return true;
  }
  const GroupKind kind = (mode == kPageArtistSongs || mode == kPageArtists) ? GroupKind::kArtist : GroupKind::kAlbum;
  // Must come before SetUpGroupSongs, or the history would keep the group's songs instead of the
  // page to go back to.
  PushPage(view);
  SetUpGroupSongs(cat, view, line, kind);
  view.m_screen.listPanel.Refresh();
  return true;
}

void CPageTouches::OnGuiEvent(CSonglistView& view, unsigned event, int id, CDXUTControl*) {
  if (LanguageBarTap(view, event, id)) return;
  if (event == EVENT_BUTTON_CLICKED) {
    if (view.m_screen.settingsPopup.GetVisible() && id != IDC_TAB_CONTROL) view.m_screen.settingsPopup.SetVisible(false);
    if (TapPageTab(view, id)) return;
    if (view.m_screen.listPanel.GetVisible()) {
      switch (id) {
        case IDC_LIST_PAGE_UP: PageUp(view); return;
        case IDC_LIST_PAGE_DOWN: PageDown(view); return;
        case IDC_LIST_PREV_GROUP: PreviousLetterGroup(view); return;
        case IDC_LIST_NEXT_GROUP: NextLetterGroup(view); return;
        case IDC_LIST_TITLE:
          // Without saved pages, or on the mixer page, the title button ends the search with an
          // empty text instead of going back.
          if (view.m_historyDepth > 0 && view.Catalogue().ActiveListState().m_pageMode != kPageMixer) {
            PopPage(view);
          } else {
            EndListSearch(view, u"");
          }
          return;
        default: break;
      }
      // A row's number button and its image button do the same. When TapGroupRow refuses the row,
      // the event falls through to the log line.
      if (id >= IDC_LIST_ROW_INDEX && id < IDC_LIST_ROW_INDEX + kListRows && TapGroupRow(view, id - IDC_LIST_ROW_INDEX)) return;
      if (id >= IDC_LIST_ROW_SELECT && id < IDC_LIST_ROW_SELECT + kListRows && TapGroupRow(view, id - IDC_LIST_ROW_SELECT)) return;
    }
  }
  Log("OnGuiEvent(0x%04x, %d): no handler yet\n", event, id);
}
