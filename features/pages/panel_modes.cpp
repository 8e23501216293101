/*
 * Moves the view between pages by changing list state 0, the visible panels, the title, the marked
 * tab and the transport bar. The index, title, artist, album and queue pages run through
 * ShowListPage, while home, favourites, write and mixer have sequences of their own. Row texts are
 * not written here: setting m_lastDrawn to -1 makes the per-frame row filler write them. A search
 * has to be ended before a page touches state 0, because that makes state 0 the active one again.
 * PushPage and PopPage use m_pageHistory as a stack of copies of state 0, with m_historyDepth as
 * its height.
 */
#include "features/pages/panel_modes.h"

#include <algorithm>

#include "base/log.h"
#include "catalogue/catalogue_pages.h"
#include "features/pages/list_panel.h"
#include "features/mixer/mixer_panel.h"
#include "features/helpers/recorder_status.h"
#include "link/server_link.h"
#include "shell/mainframe.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/screen_layout.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/scroll_bar.h"

namespace {

constexpr gfx::Color kTabPlain = 0xFFFFFFFF;
constexpr gfx::Color kTabMarked = 0xFFFFFF00;
// MarkTab clears the old mark only through this list, so each id that TabId can return has to be
// in it; a tab left out would stay yellow once marked. IDC_TAB_CONTROL is whitened too, though no
// PageTab maps to it.
constexpr int kMarkedTabs[] = {IDC_TAB_HOME,  IDC_TAB_INDEX, IDC_TAB_TITLE,   IDC_TAB_ARTIST,
                               IDC_TAB_QUEUE, IDC_TAB_MIXER, IDC_TAB_CONTROL, IDC_TAB_FAVORITE};

// The write and mixer pages share one tab, which is why ShowMixerPage also marks kWrite.
int TabId(PageTab tab) {
  switch (tab) {
    case PageTab::kHome:
      return IDC_TAB_HOME;
    case PageTab::kIndex:
      return IDC_TAB_INDEX;
    case PageTab::kTitle:
      return IDC_TAB_TITLE;
    case PageTab::kArtist:
      return IDC_TAB_ARTIST;
    case PageTab::kQueue:
      return IDC_TAB_QUEUE;
    case PageTab::kWrite:
      return IDC_TAB_MIXER;
    case PageTab::kFavourite:
      return IDC_TAB_FAVORITE;
  }
  return IDC_TAB_HOME;
}

// Null while there is no frame or no link, so callers test the result before using it.
CServerLink* Link(CSonglistView& view) { return view.frame() ? view.frame()->link() : nullptr; }

bool CatalogueLoaded(CSonglistView& view) { return !view.Catalogue().m_lists.main.empty(); }

bool ThirtyOneLevelMixer(CSonglistView& view) {
  CServerLink* link = Link(view);
  return link != nullptr && link->state().mixer.thirty_one_level != 0;
}

void HideMixerWebDialog(CSonglistView& view) {
  IMixerDialog* mixer = view.frame() ? view.frame()->MixerDialog() : nullptr;
  if (mixer != nullptr && mixer->IsShown()) mixer->Hide();
}

// Leaving the favourites page with a language filter of its own puts the
// picker back on the catalogue's language.
void RestoreCatalogueLanguage(CSonglistView& view) {
  CSongCatalogue& cat = view.Catalogue();
  // The mode read here must still be that of the page being left, so this runs before state 0 is
  // rebuilt or given its new mode.
  if (cat.ActiveListState().m_pageMode != kPageFavourites) return;
  const int language = cat.m_selectedLanguage;
  // A negative catalogue language leaves the picker alone. With 1 in the catalogue and 3 on the
  // favourites page, the picker goes to 1 and 1 is remembered.
  if (language < 0 || view.m_favouritesLanguage == language) return;
  view.SelectLanguageChoice(language);
  view.m_favouritesLanguage = language;
}

void EmptySearchBox(CSonglistView& view) {
  if (CDXUTIMEEditBox* box = view.m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH)) {
    box->ClearText();
    box->SetCaret(0);
  }
}

void SetSearchBoxText(CSonglistView& view, std::u16string_view text) {
  if (CDXUTIMEEditBox* box = view.m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH)) {
    box->SetText(text);
    box->SetCaret(0);
  }
}

void SetButtonCaption(CSongDXUTDialog& d, int id, std::u16string_view key) {
  if (CDXUTButton* b = d.GetButton(id)) b->SetText(Translate(key));
}

void ShowListPanel(CSonglistView& view) {
  view.m_screen.listPanel.SetVisible(true);
  view.m_screen.listPanel.Refresh();
  // Two pages often start at the same window index, and the row filler skips an index it has
  // already drawn, so without this the old page's texts would stay. It marks the active state, so
  // the page must have chosen that before.
  view.Catalogue().ActiveListState().m_lastDrawn = -1;
  view.m_screen.mixerPanel.SetVisible(false);
}

void ShowTransportBarBySwitch(CSonglistView& view) {
  view.m_screen.transportBar.SetVisible(view.LinkView().transport_switch != 0);
}

// The search ended and the history emptied: what every page starts with.
void LeaveSearch(CSonglistView& view) {
  EndListSearch(view, u"");
  // The depth alone empties the history: old copies stay in their slots until a later push
  // overwrites them, and PopPage reads none at or above the depth.
  view.m_historyDepth = 0;
}

// A list owned by the view shown from its first row as list state 0.
void PointBrowseAt(CSonglistView& view, int mode, const LineList* list) {
  CListState& st = view.Catalogue().m_listStates[0];
  st = CListState();
  st.m_pageMode = mode;
  // Only the pointer is kept, so the list has to outlive state 0 and any history copy of it.
  st.m_list = list;
  st.m_lineCount = list->GetSize();
  view.SetListRange(st.m_lineCount, 0);
}

// Steps shared by the index, title, artist, album and queue pages.
void ShowListPage(CSonglistView& view, int mode, std::u16string_view title, PageTab tab) {
  // 1, 2
  HideMixerWebDialog(view);
  RestoreCatalogueLanguage(view);
  // 3
  RefitBarsAndPopups(&view.m_screen);
  // 4
  if (!CatalogueLoaded(view)) {
    // The panel, title and tab stay as they were, but the web dialog is already hidden and the
    // picker's language restored.
    Log("Pages: page %d waits for the catalogue\n", mode);
    return;
  }
  // 5
  LeaveSearch(view);
  // 6
  if (mode == kPageQueue) view.RequestQueue();
  view.Catalogue().m_activeListState = 0;
  // A failed set-up is only logged; the title, panel and tab still change to the new page.
  if (!SetUpListPage(view.Catalogue(), view, mode)) Log("Pages: page %d has nothing to list\n", mode);
  // 7
  EmptySearchBox(view);
  // 8
  SetPageTitle(view, title);
  // 9
  ShowListPanel(view);
  // 10
  MarkTab(view, tab);
  // 11
  ShowTransportBarBySwitch(view);
  Log("Pages: page %d, %d lines\n", mode, view.Catalogue().m_listStates[0].m_lineCount);
}

}  // namespace

void SetPageTitle(CSonglistView& view, std::u16string_view text) { view.SetTitleText(text); }

namespace {

// A tab's mark shows at once: the text does not fade from its old colour.
void SetTabColour(CDXUTButton* b, gfx::Color colour) {
  if (b == nullptr) return;
  b->SetTextColor(colour);
  for (unsigned i = 0; i < b->GetElementCount(); ++i) b->GetElement(i)->FontColor.Current = colour;
}

}  // namespace

void MarkTab(CSonglistView& view, PageTab tab) {
  CSongDXUTDialog& bar = view.m_screen.tabBar;
  // The marked tab is in this list as well, so the clearing has to come before the marking.
  for (int id : kMarkedTabs) SetTabColour(bar.GetButton(id), kTabPlain);
  SetTabColour(bar.GetButton(TabId(tab)), kTabMarked);
}

// Does not test for a catalogue, so home can be shown before one is loaded.
void ShowHome(CSonglistView& view) {
  HideMixerWebDialog(view);
  RestoreCatalogueLanguage(view);
  RefitBarsAndPopups(&view.m_screen);
  EndListSearch(view, u"");
  view.m_screen.listPanel.SetVisible(false);
  view.m_screen.mixerPanel.SetVisible(false);
  view.m_screen.transportBar.SetVisible(false);
  // Comes after EndListSearch so that the mode lands in state 0 and not in the search results'
  // state. The list and line count stay in the state.
  view.Catalogue().ActiveListState().m_pageMode = kPageHome;
  MarkTab(view, PageTab::kHome);
  Log("Pages: home\n");
}

void ShowIndexPage(CSonglistView& view) {
  ShowListPage(view, kPageNumbers, view.Catalogue().m_lists.indexCaption, PageTab::kIndex);
}

void ShowTitlePage(CSonglistView& view) { ShowListPage(view, kPageTitles, view.m_titleColumn, PageTab::kTitle); }

void ShowArtistPage(CSonglistView& view) { ShowListPage(view, kPageArtists, view.m_artistColumn, PageTab::kArtist); }

void ShowAlbumPage(CSonglistView& view) {
  // The album page has no tab of its own, so the index tab is marked for it.
  ShowListPage(view, kPageAlbums, view.Catalogue().m_lists.indexCaption, PageTab::kIndex);
}

void ShowQueuePage(CSonglistView& view) { ShowListPage(view, kPageQueue, u"Queue", PageTab::kQueue); }

namespace {

void ShowFavourites(CSonglistView& view, bool shared_form) {
  RefitBarsAndPopups(&view.m_screen);
  if (!CatalogueLoaded(view)) return;
  // The two languages now agree, so RestoreCatalogueLanguage changes nothing on leaving unless one
  // of them has changed since.
  if (shared_form) view.m_favouritesLanguage = view.Catalogue().m_selectedLanguage;
  LeaveSearch(view);
  view.Catalogue().m_activeListState = 0;
  const std::vector<std::u16string>& source =
      shared_form ? view.LinkView().shared_favourites_list : view.LinkView().favourites_list;
  // A copy, so the rows shown hold still when the link's list changes, until RefreshFavouriteRows.
  // It has to be filled before PointBrowseAt, which takes the line count from it.
  view.m_favouriteRows.lines = source;
  PointBrowseAt(view, kPageFavourites, &view.m_favouriteRows);
  EmptySearchBox(view);
  if (CServerLink* link = Link(view)) {
    const std::u16string& name = link->favourites().m_currentName;
    if (!name.empty()) SetSearchBoxText(view, name);
  }
  SetPageTitle(view, u"Favorite");
  // The mixer page captions this same button "BGM", so the ordinary form sets it back.
  if (!shared_form) SetButtonCaption(view.m_screen.listPanel, IDC_LIST_SAVE, u"Save");
  ShowListPanel(view);
  MarkTab(view, PageTab::kFavourite);
  // Hidden whatever the transport switch says; ReapplyPageState leaves the bar alone for this mode
  // too.
  view.m_screen.transportBar.SetVisible(false);
  Log("Pages: favourites, %zu songs\n", view.m_favouriteRows.lines.size());
}

}  // namespace

void ShowFavouritesPage(CSonglistView& view) { ShowFavourites(view, false); }

void ShowSharedFavouritesPage(CSonglistView& view) { ShowFavourites(view, true); }

void ShowWritePage(CSonglistView& view) {
  // With the mixer web dialog, tab 22 only toggles that dialog (the handler).
  if (view.frame() != nullptr && view.frame()->MixerDialog() != nullptr) return;
  RefitBarsAndPopups(&view.m_screen);
  if (!CatalogueLoaded(view)) return;
  // No list is set up afterwards: state 0 keeps the mode and lines of the page before.
  LeaveSearch(view);
  SetPageTitle(view, u"Write");
  ShowListPanel(view);
  MarkTab(view, PageTab::kWrite);
  ShowTransportBarBySwitch(view);
  // The disc status is shown in the search box, so it has to follow LeaveSearch, which empties
  // that box.
  ShowDiscStatus(view);
  Log("Pages: write\n");
}

void ShowMixerPage(CSonglistView& view) {
  SetButtonCaption(view.m_screen.tabBar, IDC_TAB_MIXER, u"Mixer");
  LeaveSearch(view);
  SetPageTitle(view, u"RESET");
  SetButtonCaption(view.m_screen.listPanel, IDC_LIST_SAVE, u"BGM");
  view.Catalogue().m_activeListState = 0;
  BuildMixerList(view);
  // Just one of the two panels shows: a non-zero thirty_one_level selects mixerPanel, else
  // ShowListPanel shows the list and hides mixerPanel. ReapplyPageState makes the same choice
  // after a new layout and has to stay in step.
  if (ThirtyOneLevelMixer(view)) {
    view.m_screen.listPanel.SetVisible(false);
    view.m_screen.mixerPanel.SetVisible(true);
    view.m_screen.mixerPanel.Refresh();
  } else {
    ShowListPanel(view);
  }
  MarkTab(view, PageTab::kWrite);
  ShowTransportBarBySwitch(view);
  Log("Pages: mixer, %zu channels\n", view.LinkView().mixer_list.lines.size());
}

void PushPage(CSonglistView& view) {
  // A full history returns before the title changes, and the caller is not told.
  if (view.m_historyDepth >= CSonglistView::kPageHistorySlots) {
    Log("Pages: history full, the page is not kept\n");
    return;
  }
  SetPageTitle(view, u"Back");
  CListState saved = view.Catalogue().m_listStates[0];
  // The position goes into the copy only; state 0 itself is not changed by a push.
  saved.m_savedPosition = view.ScrollPosition();
  // The depth is the next free slot: the first push fills slot 0 and makes the depth 1, and
  // PopPage counts down to 0 before it reads slot 0.
  view.m_pageHistory[static_cast<std::size_t>(view.m_historyDepth)] = saved;
  ++view.m_historyDepth;
}

void PopPage(CSonglistView& view) {
  if (view.m_historyDepth <= 0) return;
  --view.m_historyDepth;
  CListState& st = view.Catalogue().m_listStates[0];
  // Overwrites state 0 in place, so st goes on referring to the live state and the fields set
  // below take effect there.
  st = view.m_pageHistory[static_cast<std::size_t>(view.m_historyDepth)];
  switch (st.m_pageMode) {
    case kPageNumbers:
    case kPageAlbums:
      SetPageTitle(view, view.Catalogue().m_lists.indexCaption);
      break;
    case kPageTitles:
      SetPageTitle(view, view.m_titleColumn);
      break;
    case kPageArtists:
      SetPageTitle(view, view.m_artistColumn);
      break;
    case kPageArtistSongs:
    case kPageAlbumSongs:
      SetPageTitle(view, u"Back");
      break;
    case kPageQueue:
      SetPageTitle(view, u"Queue");
      break;
    case kPageMixer:
      SetPageTitle(view, u"Burning");
      break;
    case kPageFavourites:
      SetPageTitle(view, u"Favorite");
      break;
    default:
      break;
  }
  // The list where it stood: the position within the restored length, the
  // row last tapped in view, no row selected.
  const int position = std::clamp(st.m_savedPosition, 0, std::max(0, st.m_lineCount));
  // The bar gets the restored length first, so that ShowItem works on this list and not on the one
  // being left.
  view.SetListRange(st.m_lineCount, position);
  if (CDXUTScrollBar* s = view.m_screen.listPanel.GetScrollBar(IDC_LIST_SCROLL)) {
    if (st.m_selectedRow >= 0) s->ShowItem(position + st.m_selectedRow);
  }
  st.m_selectedRow = -1;
  st.m_lastDrawn = -1;
}

void EnablePageTabs(CSonglistView& view, bool on) { view.EnablePageTabs(on); }

// The title button is among these, so while they are off "Back" cannot be tapped either. Controls
// the panel lacks are skipped.
void EnableSearchControls(CSonglistView& view, bool on) {
  CSongDXUTDialog& p = view.m_screen.listPanel;
  for (int id : {IDC_LIST_TITLE, IDC_LIST_PREV_GROUP, IDC_LIST_GROUP, IDC_LIST_NEXT_GROUP, IDC_LIST_PAGE_UP,
                 IDC_LIST_PAGE_DOWN}) {
    if (CDXUTButton* b = p.GetButton(id)) b->SetEnabled(on);
  }
  if (CDXUTIMEEditBox* box = p.GetIMEEditBox(IDC_LIST_SEARCH)) box->SetEnabled(on);
  if (CDXUTScrollBar* s = p.GetScrollBar(IDC_LIST_SCROLL)) s->SetEnabled(on);
  if (CDXUTComboBox* c = p.GetComboBox(IDC_LIST_LANGUAGE)) c->SetEnabled(on);
}

namespace {

// A list of the view's own, rebuilt while its page shows: same page, same
// place where the new length allows.
void RefreshShownRows(CSonglistView& view, int mode, const LineList* list) {
  CListState& st = view.Catalogue().m_listStates[0];
  // When state 0 holds another page, or there is no list, nothing on screen changes.
  if (st.m_pageMode != mode || list == nullptr) return;
  const int position = view.ScrollPosition();
  st.m_list = list;
  st.m_lineCount = list->GetSize();
  // The window index may be unchanged although the lines differ, so the rows have to be forced.
  st.m_lastDrawn = -1;
  // The old position is held to the last line: at 30 with 12 lines left it becomes 11. An empty
  // list gives 0, not -1.
  view.SetListRange(st.m_lineCount, std::min(position, std::max(0, st.m_lineCount - 1)));
}

}  // namespace

void RefreshQueueRows(CSonglistView& view) { RefreshShownRows(view, kPageQueue, view.QueueList()); }

void RefreshFavouriteRows(CSonglistView& view) {
  // State 0 points at m_favouriteRows, so new lines reach it at once while its m_lineCount is
  // still the old one; the refresh has to follow directly.
  view.m_favouriteRows.lines = view.LinkView().favourites_list;
  RefreshShownRows(view, kPageFavourites, &view.m_favouriteRows);
}
