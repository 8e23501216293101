#include "features/pages/page_arrangement.h"

#include "features/mixer/mixer_panel.h"
#include "link/server_link.h"
#include "platform/env.h"
#include "shell/mainframe.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/screen_grid.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/check_box.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/image_button.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"

namespace {

constexpr std::uint32_t kRgbWhite = 0xFFFFFF, kRgbYellow = 0xFFFF00, kRgbCyan = 0x00FFFF;
constexpr std::uint32_t kAlphaFull = 255, kAlphaUnderPopup = 72;
constexpr int kDimmedRows = 6;

// What a page does with a control: show at a width (in fiftieths of the
// panel), show as it is, hide, or leave as it is.
struct Look {
  enum Kind { kLeave, kHide, kShow } kind = kLeave;
  int units = 0;  // 0: the width as it is
};
constexpr Look Leave() { return {}; }
constexpr Look Hide() { return {Look::kHide, 0}; }
constexpr Look Show(int units = 0) { return {Look::kShow, units}; }

enum class Column { kSongs, kQueue, kFavourites, kFavouritesChinese, kMixer, kOther };

Column ColumnOf(int mode, bool chinese) {
  if ((mode >= kPageNumbers && mode <= kPageAlbums) || mode == kPageSearch) return Column::kSongs;
  if (mode == kPageQueue) return Column::kQueue;
  if (mode == kPageFavourites) return chinese ? Column::kFavouritesChinese : Column::kFavourites;
  if (mode == kPageMixer) return Column::kMixer;
  return Column::kOther;
}

void Apply(CSonglistView& view, CDXUTControl* c, Look look) {
  if (c == nullptr || look.kind == Look::kLeave) return;
  c->SetVisible(look.kind == Look::kShow);
  if (look.kind == Look::kShow && look.units > 0) {
    const ScreenGrid g(view.m_screen.listPanel.GetWidth(), view.m_screen.listPanel.GetHeight());
    c->SetSize(g.Columns(look.units), view.m_screen.listPanel.GetHeight() / 12);
  }
}

void ArrangeListPanel(CSonglistView& view, int mode) {
  CSongDXUTDialog& p = view.m_screen.listPanel;
  const bool chinese = view.CjkKeyboard();
  const Column col = ColumnOf(mode, chinese);
  // The queue page takes no taps on its rows' pictures, so it hides them;
  // their faces are laid under the rows instead, as dark as on the song
  // pages, so the titles and artists read over the room.
  std::vector<CSongDXUTDialog::RowFace> faces;
  if (col == Column::kQueue) {
    const ScreenGrid g(p.GetWidth(), p.GetHeight());
    for (int r = 0; r < kListRows; ++r) {
      const CDXUTControl* image = p.GetImageButton(IDC_LIST_ROW_SELECT + r);
      if (image == nullptr) continue;
      const gfx::Rect at = image->GetRect();
      faces.push_back({IDC_LIST_ROW_SELECT + r, gfx::MakeRect(at.left, at.top, g.Columns(36), p.GetHeight() / 12)});
    }
  }
  if (faces != p.RowFaces()) p.SetRowFaces(std::move(faces));

  if (col == Column::kOther) return;
  const bool songs = col == Column::kSongs;
  const bool favourites = col == Column::kFavourites;
  const bool favourites_cn = col == Column::kFavouritesChinese;
  const bool mixer = col == Column::kMixer;
  const bool thirty_one = view.frame()->link() && view.frame()->link()->state().mixer.thirty_one_level != 0;

  Apply(view, p.GetIMEEditBox(IDC_LIST_SEARCH), songs ? Show(19) : favourites ? Show(24) : Hide());
  Apply(view, p.GetStatic(IDC_LIST_LANG), songs ? Show() : Hide());
  Apply(view, p.GetStatic(IDC_LIST_REGION), songs || favourites_cn ? Show() : Hide());
  Apply(view, p.GetButton(IDC_LIST_M), songs ? Show() : Hide());
  Apply(view, p.GetComboBox(IDC_LIST_LANGUAGE), songs ? Show(10) : favourites_cn ? Show(17) : Hide());
  for (int id : {IDC_LIST_PREV_GROUP, IDC_LIST_GROUP, IDC_LIST_NEXT_GROUP}) {
    Apply(view, p.GetButton(id), songs ? Show() : Hide());
  }
  Apply(view, p.GetButton(IDC_LIST_CREATE), favourites ? Show() : (songs || col == Column::kQueue) ? Hide() : Leave());
  Apply(view, p.GetButton(IDC_LIST_LOAD),
        favourites                                  ? Show()
        : (songs || col == Column::kQueue || mixer) ? Hide()
                                                    : Leave());
  // The 19-channel mixer's page keeps 155 for the music source ("BGM").
  Look save = Leave();
  if (favourites) save = Show();
  if (songs || col == Column::kQueue) save = Hide();
  if (mixer && !thirty_one) save = Show();
  Apply(view, p.GetButton(IDC_LIST_SAVE), save);

  const int channels = view.Catalogue().ActiveListState().m_lineCount;
  const int position = view.ScrollPosition();
  const bool queue_edit = view.LinkView().queue_edit_switch != 0;
  for (int r = 0; r < kListRows; ++r) {
    const bool holds_channel = mixer && position + r < channels;
    CDXUTButton* number = p.GetButton(IDC_LIST_ROW_INDEX + r);
    Apply(view, number, Show());
    if (number != nullptr) {
      number->SetEnabled(songs || mixer || (col == Column::kQueue && queue_edit));
    }
    Look image = Show(36);
    if (col == Column::kQueue) image = Hide();
    if (mixer) image = holds_channel ? Show(6) : Hide();
    Apply(view, p.GetImageButton(IDC_LIST_ROW_SELECT + r), image);
    Apply(view, p.GetCheckBox(IDC_LIST_ROW_CHECK + r), Hide());
    const Look level = holds_channel ? Show() : Hide();
    Apply(view, p.GetSlider(IDC_LIST_ROW_SLIDER + r), level);
    Apply(view, p.GetButton(IDC_LIST_ROW_MINUS + r), level);
    Apply(view, p.GetButton(IDC_LIST_ROW_PLUS + r), level);
    Look title = Leave();
    if (songs || col == Column::kQueue) title = Show(30);
    if (mixer) title = holds_channel ? Show(6) : Hide();
    Apply(view, p.GetStatic(IDC_LIST_ROW_TITLE + r), title);
  }
}

void ColourRows(CSonglistView& view) {
  CSongDXUTDialog& p = view.m_screen.listPanel;
  const bool popup = view.m_screen.reservePopup.GetVisible();
  for (int r = 0; r < kListRows; ++r) {
    const std::uint32_t alpha = (popup && r < kDimmedRows) ? kAlphaUnderPopup : kAlphaFull;
    const std::uint32_t a = alpha << 24;
    if (CDXUTStatic* s = p.GetStatic(IDC_LIST_ROW_TITLE + r)) s->SetTextColor(a | kRgbWhite);
    if (CDXUTStatic* s = p.GetStatic(IDC_LIST_ROW_CUSTOMER + r)) s->SetTextColor(a | kRgbYellow);
    if (CDXUTStatic* s = p.GetStatic(IDC_LIST_ROW_ARTIST + r)) s->SetTextColor(a | kRgbCyan);
  }
}

// The message line: on the favourites page the favourites store's message;
// on the search results, when the search found nothing, a line that says so;
// else the guest's own line (a reservation made) while it is due. A
// message's line breaks at its end are not drawn (a second, empty line would
// push the text up out of the line).
void ShowFavouritesMessage(CSonglistView& view, int mode) {
  CDXUTStatic* line = view.m_screen.listPanel.GetStatic(IDC_LIST_MESSAGE);
  if (line == nullptr) return;
  CServerLink* link = view.frame()->link();
  std::u16string text;
  if (mode == kPageFavourites && link != nullptr) {
    const CFavouritesStore& f = link->favourites();
    const std::uint32_t now = platform::CurrentEnv()->TimeGetTime();
    if (f.m_messageExpiry != 0 && static_cast<std::int32_t>(f.m_messageExpiry - now) > 0) text = f.m_message;
  }
  if (text.empty() && mode == kPageSearch && view.Catalogue().ActiveListState().m_lineCount == 0) {
    text = Translate(u"No songs found");
  }
  if (text.empty()) text = view.GuestMessage();
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  if (line->GetText() != text) line->SetText(text);
}

}  // namespace

bool MixerTabUsable(CSonglistView& view) {
  CServerLink* link = view.frame()->link();
  const bool mixer = link != nullptr && link->state().mixer.kind != 0;
  return mixer || view.frame()->MixerDialog() != nullptr || view.parts().recorder->RecorderCount() > 0;
}

void ArrangePageControls(CSonglistView& view) {
  // Tab 22: its caption, usable while there is something behind it (and the
  // page tabs are on at all).
  if (CDXUTButton* tab = view.m_screen.tabBar.GetButton(IDC_TAB_MIXER)) {
    const std::u16string caption = Translate(u"Mixer");
    if (tab->GetText() != caption) tab->SetText(caption);
    tab->SetEnabled(view.page_tabs_enabled() && MixerTabUsable(view));
  }
  // The transport bar.
  if (view.m_screen.transportBar.GetVisible()) {
    CSongDXUTDialog& t = view.m_screen.transportBar;
    if (CDXUTButton* b = t.GetButton(IDC_TRANSPORT_RECORD)) b->SetEnabled(false);
    for (int id = IDC_TRANSPORT_RESTART; id <= IDC_TRANSPORT_NEXT; ++id) {
      if (CDXUTButton* b = t.GetButton(id)) b->SetEnabled(true);
    }
    MarkTransportCall(view);
  }
  const int mode = view.Catalogue().ActiveListState().m_pageMode;
  if (view.m_screen.listPanel.GetVisible()) {
    ArrangeListPanel(view, mode);
    // The write page's disc status is in the search box, whatever page
    // the list it keeps came from.
    if (view.m_writePage) Apply(view, view.m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH), Show(19));
    ColourRows(view);
  }
  ShowFavouritesMessage(view, mode);
}
