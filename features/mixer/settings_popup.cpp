/*
 * Opens, fills, confirms and cancels the settings popup. Opening copies the player's values, the
 * address and the two modes into the controls; confirming reads the address and modes back and
 * writes them to the settings. Pitch, tempo and vocal are not read on confirming. Whether the link
 * is up decides if the mode radios count, so it is asked afresh at each step.
 */
#include "features/mixer/settings_popup.h"

#include "base/app_settings.h"
#include "link/server_link.h"
#include "platform/code_page.h"
#include "shell/mainframe.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/radio_button.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"
#include "ui/translations.h"

namespace {

// Slider positions that stand for the value 0: a tempo of -3 is shown at position 7.
constexpr int kPitchCentre = 6, kTempoCentre = 10;
constexpr int kAlbumIndexMode = 6;

CServerLink* LinkOf(CSonglistView& view) { return view.frame() ? view.frame()->link() : nullptr; }

// A link object can exist while its connection is down, so both are checked.
bool LinkUp(CSonglistView& view) {
  CServerLink* link = LinkOf(view);
  return link != nullptr && link->state().link_up != 0;
}

// The lookup is by id and control type, so the id is tried as each type the popup uses and the
// lookups that find nothing are skipped. That lets one list of ids mix labels, radios and edit
// boxes.
void Show(CDXUTDialog& d, int id, bool visible) {
  if (CDXUTControl* c = d.GetControl(id, DXUT_CONTROL_STATIC)) c->SetVisible(visible);
  if (CDXUTControl* c = d.GetControl(id, DXUT_CONTROL_RADIOBUTTON)) c->SetVisible(visible);
  if (CDXUTControl* c = d.GetControl(id, DXUT_CONTROL_EDITBOX)) c->SetVisible(visible);
}

void Enable(CDXUTDialog& d, int id, bool enabled) {
  if (CDXUTControl* c = d.GetControl(id, DXUT_CONTROL_STATIC)) c->SetEnabled(enabled);
  if (CDXUTControl* c = d.GetControl(id, DXUT_CONTROL_RADIOBUTTON)) c->SetEnabled(enabled);
}

void Select(CDXUTDialog& d, int id) {
  if (CDXUTRadioButton* r = d.GetRadioButton(id)) r->SetChecked(true);
}

bool Selected(CDXUTDialog& d, int id) {
  CDXUTRadioButton* r = d.GetRadioButton(id);
  return r != nullptr && r->GetChecked();
}

// Clamped to the slider's own range, so an unexpected value from the player ends at the nearest
// end.
void SetSlider(CDXUTDialog& d, int id, int value) {
  if (CDXUTSlider* s = d.GetSlider(id)) {
    int lo = 0, hi = 0;
    s->GetRange(&lo, &hi);
    s->SetValue(value < lo ? lo : value > hi ? hi : value);
  }
}

std::u16string LabelText(std::u16string_view key, int value) {
  return Translate(key) + u" (" + platform::Utf8ToUtf16(std::to_string(value)) + u")";
}

}  // namespace

void ToggleSettingsPopup(CSonglistView& view) {
  if (view.m_screen.settingsPopup.GetVisible()) {
    view.m_screen.settingsPopup.SetVisible(false);
    return;
  }
  OpenSettingsPopup(view);
}

void OpenSettingsPopup(CSonglistView& view) {
  CDXUTDialog& d = view.m_screen.settingsPopup;
  if (IMixerDialog* mixer = view.frame() ? view.frame()->MixerDialog() : nullptr) mixer->Hide();
  const LinkViewState& player = view.LinkView();
  if (CDXUTStatic* s = d.GetStatic(IDC_SETTINGS_PITCH_LABEL)) s->SetText(LabelText(u"Pitch", player.pitch));
  SetSlider(d, IDC_SETTINGS_PITCH, player.pitch + kPitchCentre);
  if (CDXUTStatic* s = d.GetStatic(IDC_SETTINGS_TEMPO_LABEL)) s->SetText(LabelText(u"Tempo", player.tempo));
  SetSlider(d, IDC_SETTINGS_TEMPO, player.tempo + kTempoCentre);
  // The radio ids follow one another from IDC_SETTINGS_STEREO in the order of the channel numbers
  // 0 to 2; another value leaves the selection alone.
  if (player.vocal >= 0 && player.vocal <= 2) Select(d, IDC_SETTINGS_STEREO + player.vocal);

  CServerLink* link = LinkOf(view);
  if (CDXUTEditBox* box = d.GetEditBox(IDC_SETTINGS_ADDRESS)) box->SetText(link ? link->server_address() : u"");
  view.m_focusedEditId = IDC_SETTINGS_ADDRESS;

  // The index group can be touched only while the link is down, which is also the only time
  // ConfirmSettingsPopup takes its value.
  const bool down = !LinkUp(view);
  for (int id : {IDC_SETTINGS_KEYBOARD_LABEL, IDC_SETTINGS_KEYBOARD_OFF, IDC_SETTINGS_KEYBOARD_ON}) Enable(d, id, true);
  for (int id : {IDC_SETTINGS_INDEX_LABEL, IDC_SETTINGS_INDEX_INDEX, IDC_SETTINGS_INDEX_ALBUM}) Enable(d, id, down);
  for (int id : {IDC_SETTINGS_VOCAL_LABEL, IDC_SETTINGS_LEFT, IDC_SETTINGS_RIGHT}) Show(d, id, true);
  const bool plain = !view.m_screen.chineseVariant;
  // The Chinese variant hides the stereo radio and the keyboard and index groups; the left and
  // right radios shown above remain.
  for (int id : {IDC_SETTINGS_STEREO, IDC_SETTINGS_KEYBOARD_LABEL, IDC_SETTINGS_KEYBOARD_OFF, IDC_SETTINGS_KEYBOARD_ON,
                 IDC_SETTINGS_INDEX_LABEL, IDC_SETTINGS_INDEX_INDEX, IDC_SETTINGS_INDEX_ALBUM}) {
    Show(d, id, plain);
  }
  // The address row stays up: it is how the room's staff point the client at
  // another player (O.k relinks to a new address).
  Show(d, IDC_SETTINGS_ADDRESS_LABEL, true);
  Show(d, IDC_SETTINGS_ADDRESS, true);

  // Keyboard mode 2 (the system keyboard) has no radio of its own: the
  // keyboard group is left as it is.
  if (view.m_keyboardMode == 0 || view.m_keyboardMode == 1) Select(d, IDC_SETTINGS_KEYBOARD_OFF + view.m_keyboardMode);
  // An index mode other than 6 is shown as Index.
  Select(d, view.Catalogue().m_indexMode == kAlbumIndexMode ? IDC_SETTINGS_INDEX_ALBUM : IDC_SETTINGS_INDEX_INDEX);
  d.SetVisible(true);
}

void ConfirmSettingsPopup(CSonglistView& view) {
  CDXUTDialog& d = view.m_screen.settingsPopup;
  if (!d.GetVisible()) return;
  std::u16string text;
  if (CDXUTEditBox* box = d.GetEditBox(IDC_SETTINGS_ADDRESS)) text = box->GetText();
  CServerLink* link = LinkOf(view);
  if (link != nullptr) {
    // Stores "Address", and relinks when the address is new or the link down.
    link->ApplyAddressFromSettings(text);
  } else {
    WriteSetting(settings::kAddress, text);
  }
  // Asked after the address was applied, so what that did to the link already counts here. With
  // the link up both modes keep their values.
  if (!LinkUp(view)) {
    view.m_keyboardMode = Selected(d, IDC_SETTINGS_KEYBOARD_ON) ? 1 : 0;
    view.Catalogue().m_indexMode = Selected(d, IDC_SETTINGS_INDEX_ALBUM) ? kAlbumIndexMode : 0;
  }
  // Written in both cases; with the link up this stores the current modes again.
  WriteSetting(settings::kLock, view.m_lock);
  WriteSetting(settings::kOnKeyboard, view.m_keyboardMode);
  WriteSetting(settings::kAlbum, view.Catalogue().m_indexMode);
  d.SetVisible(false);
  view.HideKeyboard();
}

// One call closes one popup, the first visible in the order settings, lock, reserve. The keyboard
// is hidden even when none was open.
void CancelPopup(CSonglistView& view) {
  CScreenDialogs& s = view.m_screen;
  if (s.settingsPopup.GetVisible()) {
    s.settingsPopup.SetVisible(false);
    // Needed only while the link is down; without a link object there is no timer to start.
    if (!LinkUp(view)) {
      if (CServerLink* link = LinkOf(view)) link->StartReconnectTimer();
    }
  } else if (s.lockPopup.GetVisible()) {
    s.lockPopup.SetVisible(false);
  } else if (s.reservePopup.GetVisible()) {
    s.reservePopup.SetVisible(false);
  }
  view.HideKeyboard();
}
