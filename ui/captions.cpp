/*
 * Sets the captions of the popups, the tab bar, the list panel and the transport bar again from
 * their translation keys. SetInterfaceLanguage changes the language and then refreshes;
 * LayoutScreen places the dialogs and then refreshes in the Chinese variant only. Controls are
 * looked up by id and kind each time, and one that is not found is passed over. No text is kept
 * here, so a refresh can be repeated at will.
 */
#include "ui/captions.h"

#include "ui/control_ids.h"
#include "ui/screen_dialogs.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/radio_button.h"
#include "ui/toolkit/static_text.h"

namespace {

// The setter must fit the control's kind: ids repeat across kinds, so a wrong one changes nothing
// or reaches another control with the same number.
void SetStaticText(CDXUTDialog& d, int id, std::u16string_view text) {
  if (CDXUTStatic* s = d.GetStatic(id)) s->SetText(text);
}
void SetButtonText(CDXUTDialog& d, int id, std::u16string_view text) {
  if (CDXUTButton* b = d.GetButton(id)) b->SetText(text);
}
// Radio buttons are looked up as a kind of their own, so SetButtonText does not serve for them.
void SetRadioText(CDXUTDialog& d, int id, std::u16string_view text) {
  if (CDXUTRadioButton* r = d.GetRadioButton(id)) r->SetText(text);
}

}  // namespace

void RefreshCaptions(CScreenDialogs* screen) {
  if (screen == nullptr) return;
  CScreenDialogs& s = *screen;
  // This is apart from the interface language: it picks which keys are looked up below, not the
  // language they are translated into.
  const bool chinese = s.chineseVariant;
  RefitBarsAndPopups(screen);

  CDXUTDialog& r = s.reservePopup;
  // The key comes from the screen; the tab bar's title button uses the same one, so the two stay
  // alike.
  SetStaticText(r, IDC_RESERVE_TITLE_LABEL, Translate(s.TitleColumn()));
  // The literal is a key into the translation table, so here and below its spelling must match the
  // table's.
  SetStaticText(r, IDC_RESERVE_CUSTOMER_LABEL, Translate(u"Customer"));
  // Pitch and tempo labels get their text from LabelWithZero in this popup and in the settings
  // popup; change both together.
  SetStaticText(r, IDC_RESERVE_PITCH_LABEL, LabelWithZero(u"Pitch"));
  SetStaticText(r, IDC_RESERVE_TEMPO_LABEL, LabelWithZero(u"Tempo"));
  SetButtonText(r, IDC_RESERVE_RESERVE, Translate(u"Reserve"));
  SetButtonText(r, IDC_RESERVE_FAVORITE, Translate(u"Favorite"));
  SetButtonText(r, IDC_RESERVE_CANCEL, Translate(u"Cancel"));

  CDXUTDialog& st = s.settingsPopup;
  SetStaticText(st, IDC_SETTINGS_TITLE, SettingsPopupTitle());
  SetStaticText(st, IDC_SETTINGS_PITCH_LABEL, LabelWithZero(u"Pitch"));
  SetStaticText(st, IDC_SETTINGS_TEMPO_LABEL, LabelWithZero(u"Tempo"));
  SetStaticText(st, IDC_SETTINGS_VOCAL_LABEL, Translate(u"Vocal"));
  SetRadioText(st, IDC_SETTINGS_STEREO, Translate(u"Stereo"));
  // The variant chooses the key before the lookup: T1 and T2 in the Chinese variant, Left and
  // Right otherwise.
  SetRadioText(st, IDC_SETTINGS_LEFT, Translate(chinese ? u"T1" : u"Left"));
  SetRadioText(st, IDC_SETTINGS_RIGHT, Translate(chinese ? u"T2" : u"Right"));
  SetStaticText(st, IDC_SETTINGS_ADDRESS_LABEL, Translate(u"IP Address"));
  SetStaticText(st, IDC_SETTINGS_KEYBOARD_LABEL, Translate(u"Screen Keboard"));
  SetRadioText(st, IDC_SETTINGS_KEYBOARD_OFF, Translate(u"Disable"));
  SetRadioText(st, IDC_SETTINGS_KEYBOARD_ON, Translate(u"Enable"));
  SetStaticText(st, IDC_SETTINGS_INDEX_LABEL, Translate(u"Exchange index with"));
  SetRadioText(st, IDC_SETTINGS_INDEX_INDEX, Translate(u"Index"));
  SetRadioText(st, IDC_SETTINGS_INDEX_ALBUM, Translate(u"Album"));
  SetButtonText(st, IDC_SETTINGS_OK, Translate(u"O.k"));
  SetButtonText(st, IDC_SETTINGS_CANCEL, Translate(u"Cancel"));

  CDXUTDialog& q = s.queueItemPopup;
  SetButtonText(q, IDC_QUEUE_DELETE, Translate(u"Delete"));
  SetButtonText(q, IDC_QUEUE_UP, Translate(u"Up"));
  SetButtonText(q, IDC_QUEUE_DOWN, Translate(u"Down"));
  SetButtonText(q, IDC_QUEUE_TOP, Translate(u"Top"));
  SetButtonText(q, IDC_QUEUE_BOTTOM, Translate(u"Bottom"));
  SetButtonText(q, IDC_QUEUE_CANCEL, Translate(u"Cancel"));

  CDXUTDialog& l = s.lockPopup;
  // The popup's heading and message are not set here, only the password label and the buttons.
  SetStaticText(l, IDC_LOCK_PASSWORD_LABEL, Translate(u"Password"));
  SetButtonText(l, IDC_LOCK_LOCK, Translate(u"Lock"));
  SetButtonText(l, IDC_LOCK_UNLOCK, Translate(u"Unlock"));
  SetButtonText(l, IDC_LOCK_CANCEL, Translate(u"Cancel"));

  CDXUTDialog& t = s.tabBar;
  SetButtonText(t, IDC_TAB_HOME, Translate(u"Home"));
  SetButtonText(t, IDC_TAB_TITLE, Translate(s.TitleColumn()));
  SetButtonText(t, IDC_TAB_ARTIST, Translate(s.ArtistColumn()));
  SetButtonText(t, IDC_TAB_INDEX, Translate(u"Index"));
  SetButtonText(t, IDC_TAB_QUEUE, Translate(u"Queue"));
  SetButtonText(t, IDC_TAB_FAVORITE, Translate(u"Favorite"));
  SetButtonText(t, IDC_TAB_MIXER, Translate(u"Mixer"));
  SetButtonText(t, IDC_TAB_CONTROL, Translate(u"Control"));

  CDXUTDialog& p = s.listPanel;
  SetStaticText(p, IDC_LIST_LANG, Translate(u"LANG"));
  SetStaticText(p, IDC_LIST_REGION, Translate(u"REGION"));
  // This key depends on the page being shown, so the caption is right for the page at the time of
  // the call.
  SetButtonText(p, IDC_LIST_TITLE, Translate(s.PageTitle()));
  SetButtonText(p, IDC_LIST_PAGE_UP, Translate(u"PgUp"));
  SetButtonText(p, IDC_LIST_PAGE_DOWN, Translate(u"PgDn"));

  CDXUTDialog& b = s.transportBar;
  SetButtonText(b, IDC_TRANSPORT_CALL, Translate(u"Call"));
  SetButtonText(b, IDC_TRANSPORT_RECORD, Translate(u"Record"));
  SetButtonText(b, IDC_TRANSPORT_RESTART, Translate(u"Restart"));
  SetButtonText(b, IDC_TRANSPORT_PLAY, Translate(u"Play"));
  SetButtonText(b, IDC_TRANSPORT_PAUSE, Translate(u"Pause"));
  SetButtonText(b, IDC_TRANSPORT_STOP, Translate(u"Stop"));
  SetButtonText(b, IDC_TRANSPORT_NEXT, Translate(u"Next"));

  // The rows' own texts are not set above, so the view is asked to draw them again, after the
  // language is in place. The hook may be unset, hence the test.
  if (s.sources.forceRowRedraw) s.sources.forceRowRedraw();
}

void SetInterfaceLanguage(CScreenDialogs* screen, int language) {
  // Must come before the refresh, which translates into the current language. With a null screen
  // the language still changes and no caption is touched.
  SetInterfaceLanguageIndex(language);
  RefreshCaptions(screen);
}

void LayoutScreen(CScreenDialogs* screen, const ScreenLayoutInputs& in) {
  PlaceScreen(screen, in);
  // Placing comes first, so the refresh re-fits dialogs that already have their new layout. It is
  // left out until the screen is built, and outside the Chinese variant the captions stay as they
  // were.
  if (screen != nullptr && screen->built && screen->chineseVariant) RefreshCaptions(screen);
}
