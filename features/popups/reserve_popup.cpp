/*
 * Fills the reserve popup, follows its sliders and turns its values into a reservation or a
 * favourite. Both open functions go through Fill, which stores the song line in m_reserveSongLine;
 * the later steps read name, pitch and tempo back from the controls, which are their only store.
 * Which form is open is not stored either: FavouriteForm reads it from the caption Fill gave the
 * button, so that caption steers both the labels and what the button does.
 */
#include "features/popups/reserve_popup.h"

#include <cstdio>

#include "catalogue/song_record.h"
#include "link/server_link.h"
#include "platform/code_page.h"
#include "shell/mainframe.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"
#include "ui/translations.h"

namespace {

// The slider positions that mean no shift. They are added when a slider is set and subtracted when
// it is read: pitch position 8 is 8 - 6 = +2, tempo position 7 is 7 - 10 = -3.
constexpr int kPitchCentre = 6, kTempoCentre = 10;
// The player's option byte that enables Reserve (the sixth of the list
// information).
constexpr std::size_t kReserveOption = 5;

std::u16string Number(long long n) { return platform::Utf8ToUtf16(std::to_string(n)); }

// "%s (%d)".
std::u16string LabelText(std::u16string_view caption, int value) {
  return std::u16string(caption) + u" (" + Number(value) + u")";
}

// A title or artist shown without its sort tag: after the first ">" of a
// text that starts with "<" and holds one.
std::u16string WithoutTag(std::u16string_view text) {
  // "<ab>Song" becomes "Song", while "<ab" and "a<b>c" stay as they are. Only a text that loses a
  // tag is trimmed as well.
  if (!text.empty() && text.front() == u'<') {
    const std::size_t close = text.find(u'>');
    if (close != std::u16string_view::npos) return std::u16string(song_record::Trim(text.substr(close + 1)));
  }
  return std::u16string(text);
}

// Reads an optional sign and the digits after it, and stops at the first other character: " -3x"
// gives -3, "x" or an empty text gives 0.
int ParseInt(std::u16string_view text) {
  text = song_record::Trim(text);
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + (text[i] - u'0');
    // Capped at every digit, so a long run of digits can neither overflow v nor leave the range of
    // int after the sign is applied.
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -v : v);
}

// Pulls the value into the slider's own range first, so callers may pass one that is too low or
// too high.
void SetSlider(CDXUTDialog& d, int id, int value) {
  if (CDXUTSlider* s = d.GetSlider(id)) {
    int lo = 0, hi = 0;
    s->GetRange(&lo, &hi);
    s->SetValue(value < lo ? lo : value > hi ? hi : value);
  }
}

int SliderValue(CDXUTDialog& d, int id, int fallback) {
  CDXUTSlider* s = d.GetSlider(id);
  return s ? s->GetValue() : fallback;
}

void SetLabel(CDXUTDialog& d, int id, std::u16string_view text) {
  if (CDXUTStatic* s = d.GetStatic(id)) s->SetText(text);
}

// The label captions: translated on song pages, "Pitch" and "Tempo" as they
// stand on the favourites form.
std::u16string PitchCaption(bool favourite) { return favourite ? u"Pitch" : Translate(u"Pitch"); }
std::u16string TempoCaption(bool favourite) { return favourite ? u"Tempo" : Translate(u"Tempo"); }

bool FavouriteForm(CSonglistView& view) {
  CDXUTButton* b = view.m_screen.reservePopup.GetButton(IDC_RESERVE_FAVORITE);
  // Fill writes this word untranslated on the favourites form. Changing it there without changing
  // it here would make the button add a song instead of removing one. A missing button counts as
  // the song form.
  return b != nullptr && b->GetText() == u"Delete";
}

// Rebuilds both labels from the sliders. A missing slider falls back to its centre position and so
// shows a shift of 0.
void RefreshLabels(CSonglistView& view) {
  CDXUTDialog& d = view.m_screen.reservePopup;
  const bool favourite = FavouriteForm(view);
  SetLabel(d, IDC_RESERVE_PITCH_LABEL,
           LabelText(PitchCaption(favourite), SliderValue(d, IDC_RESERVE_PITCH, kPitchCentre) - kPitchCentre));
  SetLabel(d, IDC_RESERVE_TEMPO_LABEL,
           LabelText(TempoCaption(favourite), SliderValue(d, IDC_RESERVE_TEMPO, kTempoCentre) - kTempoCentre));
}

// Puts the popup into one of its two forms and shows it last, when the controls are filled.
// Nothing carries over from an earlier opening: name, sliders, captions and the Reserve button are
// all set anew.
void Fill(CSonglistView& view, std::u16string_view song_line, bool favourite) {
  CDXUTDialog& d = view.m_screen.reservePopup;
  view.m_reserveSongLine = std::u16string(song_line);
  const std::u16string number(song_record::Field(song_line, 0));
  const std::u16string title = WithoutTag(song_record::Field(song_line, 1));
  const std::u16string artist = WithoutTag(song_record::Field(song_line, 2));
  SetLabel(d, IDC_RESERVE_SONG, title + u" / " + artist + u" (" + number + u")");

  view.m_focusedEditId = IDC_RESERVE_NAME;
  if (CDXUTIMEEditBox* name = d.GetIMEEditBox(IDC_RESERVE_NAME)) {
    std::u16string text;
    if (favourite) {
      if (CDXUTIMEEditBox* search = view.m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH)) text = search->GetText();
    }
    name->SetText(text);
  }

  // The labels take the caption of the form, so the button goes first.
  if (CDXUTButton* b = d.GetButton(IDC_RESERVE_FAVORITE)) b->SetText(favourite ? u"Delete" : Translate(u"Favorite"));
  SetSlider(d, IDC_RESERVE_PITCH, view.LinkView().pitch + kPitchCentre);
  SetSlider(d, IDC_RESERVE_TEMPO, view.LinkView().tempo + kTempoCentre);
  SetLabel(d, IDC_RESERVE_PITCH_LABEL, LabelText(PitchCaption(favourite), view.LinkView().pitch));
  SetLabel(d, IDC_RESERVE_TEMPO_LABEL, LabelText(TempoCaption(favourite), view.LinkView().tempo));

  CServerLink* link = view.frame() ? view.frame()->link() : nullptr;
  // Without a link there are no options to read, and Reserve is disabled.
  const bool reserve_allowed = link != nullptr && link->state().list_options[kReserveOption] != 0;
  if (CDXUTButton* b = d.GetButton(IDC_RESERVE_RESERVE)) b->SetEnabled(reserve_allowed);
  d.SetVisible(true);
}

}  // namespace

std::u16string ReservationText(int pitch, int tempo, std::u16string_view name) {
  return u"(" + Number(pitch) + u"," + Number(tempo) + u"," + std::u16string(name) + u")";
}

Reservation ParseReservation(std::u16string_view text) {
  while (!text.empty() && text.front() == u'(') text.remove_prefix(1);
  while (!text.empty() && text.back() == u')') text.remove_suffix(1);
  const std::vector<std::u16string> parts = song_record::SplitFields(text, u',');
  Reservation r;
  // Fields are taken as far as they exist, the rest keep the defaults of the struct: "(3)" gives
  // pitch 3, tempo 0 and an empty name.
  if (parts.size() > 0) r.pitch = ParseInt(parts[0]);
  if (parts.size() > 1) r.tempo = ParseInt(parts[1]);
  if (parts.size() > 2) r.name = parts[2];
  return r;
}

std::uint32_t SongNumberOf(std::u16string_view song_line) {
  const int n = ParseInt(song_record::Field(song_line, 0));
  // Negative numbers and texts without a number also become 0, so callers can take 0 as "no song".
  return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

void OpenReservePopup(CSonglistView& view, std::u16string_view song_line) { Fill(view, song_line, false); }

void OpenReservePopupForFavourite(CSonglistView& view, std::u16string_view song_line) { Fill(view, song_line, true); }

void StepReserveSlider(CSonglistView& view, int control_id) {
  CDXUTDialog& d = view.m_screen.reservePopup;
  // An id that is not one of the pitch buttons steps the tempo, and one that is not an up button
  // steps down, so only the four step buttons may be passed in.
  const bool pitch = control_id == IDC_RESERVE_PITCH_DOWN || control_id == IDC_RESERVE_PITCH_UP;
  const bool up = control_id == IDC_RESERVE_PITCH_UP || control_id == IDC_RESERVE_TEMPO_UP;
  const int id = pitch ? IDC_RESERVE_PITCH : IDC_RESERVE_TEMPO;
  // SetSlider keeps the value inside the slider's range.
  SetSlider(d, id, SliderValue(d, id, 0) + (up ? 1 : -1));
  RefreshLabels(view);
}

void ReserveSlidersChanged(CSonglistView& view) { RefreshLabels(view); }

std::u16string PopupReservationText(CSonglistView& view) {
  CDXUTDialog& d = view.m_screen.reservePopup;
  std::u16string name;
  if (CDXUTIMEEditBox* box = d.GetIMEEditBox(IDC_RESERVE_NAME)) name = box->GetText();
  return ReservationText(SliderValue(d, IDC_RESERVE_PITCH, kPitchCentre) - kPitchCentre,
                         SliderValue(d, IDC_RESERVE_TEMPO, kTempoCentre) - kTempoCentre, name);
}

void ReserveFromPopup(CSonglistView& view) {
  CDXUTDialog& d = view.m_screen.reservePopup;
  // The first press hides the popup, so a second press that arrives late does not reserve the song
  // twice.
  if (!d.GetVisible()) return;
  d.SetVisible(false);
  view.HideKeyboard();
  // Read after the popup is hidden, which relies on hidden controls keeping their values. The trip
  // through the text and back means that the name sent is what the text can carry: "Ann, Bo" goes
  // out as "Ann".
  const Reservation r = ParseReservation(PopupReservationText(view));
  if (CServerLink* link = view.frame() ? view.frame()->link() : nullptr) {
    link->ReserveSong(SongNumberOf(view.m_reserveSongLine), r.pitch, r.tempo, r.name);
  }
}

void FavouriteFromPopup(CSonglistView& view) {
  CDXUTDialog& d = view.m_screen.reservePopup;
  if (!d.GetVisible()) return;
  const bool remove = FavouriteForm(view);
  d.SetVisible(false);
  view.HideKeyboard();
  CServerLink* link = view.frame() ? view.frame()->link() : nullptr;
  // With no link the popup is already closed by now, and the favourites are left unchanged.
  if (link == nullptr) return;
  if (remove) {
    // Removal goes by the row selected in the list, not by the song line the popup shows. The
    // notification below is posted even when no row is selected.
    const int selected = view.Catalogue().ActiveListState().m_selectedIndex;
    if (selected >= 0) link->favourites().Remove(static_cast<std::size_t>(selected));
    link->PostMessage(WM_LIST_NOTIFY, kListNotifyFavourites, link->state().link_up);
    return;
  }
  link->favourites().Add(view.m_reserveSongLine, PopupReservationText(view));
}
