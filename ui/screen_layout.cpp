/*
 * Builds the controls of the screen's dialogs once, then works out and applies their places, looks
 * and font sizes for a given screen size. BuildScreenDialogs must come first and gives the
 * controls a dummy rectangle; PlaceScreen then asks ComputeScreenGeometry for a plan made of plain
 * numbers and applies it to the dialogs. Controls are tied to the plan by id and kind, and a
 * control that was not built is passed over. PlaceScreen also stores its inputs in the shared
 * CScreenDialogs, from which RefitBarsAndPopups later repeats part of the work for the current
 * language.
 */
#include "ui/screen_layout.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "base/folders.h"
#include "ui/control_ids.h"
#include "ui/screen_grid.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/check_box.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/image_button.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/radio_button.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"
#include "ui/translations.h"

namespace {

using gfx::MakeRect;
using gfx::Rect;

// A fractional product, truncated toward zero where it is stored.
int Trunc(double v) { return static_cast<int>(v); }
// floor(value * hundredths / 100) for the non-negative values met here,
// worked out exactly (0.7 * 90 is 63, not 62.99...).
int Part(int value, int hundredths) { return value * hundredths / 100; }

// ApplyPlacement looks a control up by id and kind together, so an entry in the tables below must
// name the kind the control was built with.
constexpr unsigned kButton = DXUT_CONTROL_BUTTON;
constexpr unsigned kStatic = DXUT_CONTROL_STATIC;
constexpr unsigned kCheck = DXUT_CONTROL_CHECKBOX;
constexpr unsigned kRadio = DXUT_CONTROL_RADIOBUTTON;
constexpr unsigned kCombo = DXUT_CONTROL_COMBOBOX;
constexpr unsigned kSlider = DXUT_CONTROL_SLIDER;
constexpr unsigned kEdit = DXUT_CONTROL_EDITBOX;
constexpr unsigned kImeEdit = DXUT_CONTROL_IMEEDITBOX;
constexpr unsigned kScroll = DXUT_CONTROL_SCROLLBAR;
constexpr unsigned kImage = DXUT_CONTROL_IMAGEBUTTON;

// Tabs and transport buttons, left to right.
constexpr int kTabOrder[] = {IDC_TAB_HOME,  IDC_TAB_TITLE,    IDC_TAB_ARTIST, IDC_TAB_INDEX,
                             IDC_TAB_QUEUE, IDC_TAB_FAVORITE, IDC_TAB_MIXER,  IDC_TAB_CONTROL};
// TransportShown and TransportPlaces pair their results by position in this array, as the tab
// functions do with kTabOrder. Reordering an array therefore moves the buttons on the screen.
constexpr int kTransportOrder[] = {IDC_TRANSPORT_CALL,  IDC_TRANSPORT_RECORD, IDC_TRANSPORT_RESTART, IDC_TRANSPORT_PLAY,
                                   IDC_TRANSPORT_PAUSE, IDC_TRANSPORT_STOP,   IDC_TRANSPORT_NEXT};

// The list panel's fonts 1 to 4 as fractions of two grid rows.
constexpr int kPanelFontHundredths[] = {50, 70, 60, 40};

// Mixer rows: channel index into the channel names.
constexpr int kMixerRowChannel[kMixerRows] = {0, 4, 8, 12, 13, 14};
// kMixerRowChannel picks entries 0, 4, 8, 12, 13 and 14, which gives the rows Volume, Radio Mic
// #1, Radio Mic #2, Mic #3, Mic #4 and Mic #5. The equaliser names in between get no row.
constexpr std::u16string_view kMixerChannelNames[] = {
    u"Volume",       u"Low EQ 1", u"Med EQ 1", u"High EQ 1", u"Radio Mic #1", u"Low EQ 2", u"Med EQ 2", u"High EQ 2",
    u"Radio Mic #2", u"Low EQ 3", u"Med EQ 3", u"High EQ 3", u"Mic #3",       u"Mic #4",   u"Mic #5"};
constexpr std::u16string_view kMixerButtonCaptions[kMixerRows] = {u"RGB Ligths", u"1", u"2", u"3", u"4", u"OFF"};

// BuildListPanel stores the position in this list as the item's data, so ALL carries 0 and English
// 1. An entry put in the middle shifts the data of those after it.
constexpr std::u16string_view kLanguageItems[] = {
    u"ALL",     u"English", u"Chinese", u"Japanese",   u"Korean", u"Philippine", u"Russian", u"Spanish",
    u"Italian", u"German",  u"French",  u"Vietnamese", u"lang1",  u"lang2",      u"lang3",   u"lang4"};

// One keyboard key: id, width in units, creation caption.
struct Key {
  int id;
  int units;
  std::u16string_view caption;
};

// The one table of keys, used both to create the buttons and to place them. Each row must add up
// to 30 units, the divisor in KeyPlaces: the first has 13 keys of 2 and one of 4, the last 5 + 10
// * 2 + 5. The captions are views into literals, so they stay valid after the return.
std::vector<std::vector<Key>> KeyboardRows() {
  std::vector<std::vector<Key>> rows(4);
  const std::u16string_view row0 = u"`1234567890-=";
  int id = IDC_KEY_FIRST;
  for (std::size_t i = 0; i < row0.size(); ++i) rows[0].push_back({id++, 2, row0.substr(i, 1)});
  rows[0].push_back({id++, 4, u"BackSpace"});
  // The id counter runs on across the rows. The first row took 14 ids, so this key, which has no
  // caption, is IDC_KEY_FIRST + 14. A key added anywhere renumbers those after it.
  rows[1].push_back({id++, 3, u""});
  const std::u16string_view row1 = u"QWERTYUIOP[]";
  for (std::size_t i = 0; i < row1.size(); ++i) rows[1].push_back({id++, 2, row1.substr(i, 1)});
  rows[1].push_back({id++, 3, u"|"});
  rows[2].push_back({id++, 4, u"Caps"});
  const std::u16string_view row2 = u"ASDFGHJKL;'";
  for (std::size_t i = 0; i < row2.size(); ++i) rows[2].push_back({id++, 2, row2.substr(i, 1)});
  rows[2].push_back({id++, 4, u"Enter"});
  rows[3].push_back({id++, 5, u"Shift"});
  const std::u16string_view row3 = u"ZXCVBNM,./";
  for (std::size_t i = 0; i < row3.size(); ++i) rows[3].push_back({id++, 2, row3.substr(i, 1)});
  rows[3].push_back({id++, 5, u"Space"});
  return rows;
}

// --- looks -----------------------------------------------------------------

void SetFontAll(CDXUTControl* c, int font) {
  // Null is accepted here and in the helpers below, so callers can pass on the result of a lookup
  // unchecked.
  if (c == nullptr) return;
  for (unsigned i = 0; i < c->GetElementCount(); ++i) c->GetElement(i)->iFont = font;
}

void SetFormat(CDXUTControl* c, unsigned format) {
  if (c == nullptr) return;
  for (unsigned i = 0; i < c->GetElementCount(); ++i) c->GetElement(i)->dwTextFormat = format;
}

// Touches the pressed state alone; the colours of the other states stay as they were.
void SetPressedText(CDXUTControl* c, gfx::Color color) {
  if (c == nullptr) return;
  for (unsigned i = 0; i < c->GetElementCount(); ++i) c->GetElement(i)->FontColor.States[DXUT_STATE_PRESSED] = color;
}

void LookOfEdit(CDXUTControl* c) {
  if (c == nullptr) return;
  c->SetTextColor(kEditTextColor);
  if (CDXUTElement* e = c->GetElement(0)) {
    e->FontColor.States[DXUT_STATE_NORMAL] = kEditTextColor;
    e->TextureColor.States[DXUT_STATE_NORMAL] = kEditTint;
  }
}

// A row picture that did not load leaves the row a flat fill in the picture's
// tint, pale and translucent: the row gets its own dark face instead.
void LookOfRowFace(CDXUTDialog& d, int id) {
  CDXUTImageButton* b = d.GetImageButton(id);
  if (b == nullptr) return;
  // BuildListPanel files each row's picture under the control's own id, which is why the id serves
  // as the texture number here.
  DXUTTextureNode* node = d.GetTexture(unsigned(id));
  const bool picture = node != nullptr && node->pTexture != nullptr;
  // With a picture the first four elements share one tint. Without one, each takes its own entry
  // of kRowFaceColors.
  for (unsigned i = 0; i < 4 && i < b->GetElementCount(); ++i) {
    CDXUTElement* e = b->GetElement(i);
    const gfx::Color face = picture ? kImageButtonTint : kRowFaceColors[i];
    e->TextureColor.States[DXUT_STATE_NORMAL] = face;
    // The other states get the same colour as the normal one, so the face does not change when the
    // row is hovered, pressed or disabled.
    for (int state : {DXUT_STATE_FOCUS, DXUT_STATE_MOUSEOVER, DXUT_STATE_PRESSED, DXUT_STATE_DISABLED}) {
      e->TextureColor.States[state] = face;
    }
  }
}

void AllControlsFont(CDXUTDialog& d, int font) {
  for (auto& c : d.Controls()) SetFontAll(c.get(), font);
}

// Fonts, text formats and colours that the layout gives the controls.
void ApplyControlLooks(CScreenDialogs* s) {
  // Runs at the end of the build and again in each PlaceScreen, so a font, format or colour set
  // here that other code has changed comes back with the next layout. The font numbers are slots
  // of each dialog; FitFont puts the final face and height into a slot afterwards.
  AllControlsFont(s->tabBar, 1);
  AllControlsFont(s->transportBar, 1);

  CDXUTDialog& p = s->listPanel;
  for (int id : {IDC_LIST_LANG, IDC_LIST_REGION}) SetFontAll(p.GetStatic(id), 4);
  if (CDXUTStatic* m = p.GetStatic(IDC_LIST_MESSAGE)) {
    SetFontAll(m, 4);
    SetFormat(m, gfx::DT_RIGHT | gfx::DT_VCENTER);
  }
  if (CDXUTStatic* t = s->queueItemPopup.GetStatic(IDC_QUEUE_TITLE)) SetFormat(t, gfx::DT_CENTER | gfx::DT_VCENTER);
  SetFontAll(p.GetButton(IDC_LIST_TITLE), 1);
  SetFontAll(p.GetComboBox(IDC_LIST_LANGUAGE), 1);
  for (int id : {IDC_LIST_CREATE, IDC_LIST_LOAD, IDC_LIST_SAVE, IDC_LIST_PREV_GROUP, IDC_LIST_GROUP,
                 IDC_LIST_NEXT_GROUP, IDC_LIST_PAGE_UP, IDC_LIST_PAGE_DOWN}) {
    SetFontAll(p.GetButton(id), 1);
  }
  // The parts of a row have consecutive ids: base plus row number, the same rule BuildListPanel
  // and ListPanelPlaces follow.
  for (int r = 0; r < kListRows; ++r) {
    for (int base : {IDC_LIST_ROW_INDEX, IDC_LIST_ROW_MINUS, IDC_LIST_ROW_PLUS}) {
      CDXUTButton* b = p.GetButton(base + r);
      SetFontAll(b, 1);
      SetPressedText(b, kTextYellow);
    }
    if (CDXUTStatic* t = p.GetStatic(IDC_LIST_ROW_TITLE + r)) {
      SetFontAll(t, 2);
      SetFormat(t, gfx::DT_LEFT | gfx::DT_WORDBREAK);
      t->SetTextColor(kTextWhite);
    }
    if (CDXUTStatic* t = p.GetStatic(IDC_LIST_ROW_CUSTOMER + r)) {
      SetFontAll(t, 3);
      SetFormat(t, gfx::DT_RIGHT | gfx::DT_WORDBREAK);
      t->SetTextColor(kTextYellow);
    }
    if (CDXUTStatic* t = p.GetStatic(IDC_LIST_ROW_ARTIST + r)) {
      SetFontAll(t, 3);
      SetFormat(t, gfx::DT_RIGHT | gfx::DT_BOTTOM | gfx::DT_WORDBREAK);
      t->SetTextColor(kTextCyan);
    }
  }
  LookOfEdit(p.GetIMEEditBox(IDC_LIST_SEARCH));
  // The search text and its composition read at the size of the titles.
  SetFontAll(p.GetIMEEditBox(IDC_LIST_SEARCH), 2);
  // Checked anew on each run, so the face follows whether the picture is loaded at that moment.
  for (int r = 0; r < kListRows; ++r) LookOfRowFace(p, IDC_LIST_ROW_SELECT + r);

  CDXUTDialog& m = s->mixerPanel;
  for (int r = 0; r < kMixerRows; ++r) {
    if (CDXUTStatic* t = m.GetStatic(IDC_MIXER_ROW_NAME + r)) {
      SetFontAll(t, 1);
      SetFormat(t, gfx::DT_LEFT | gfx::DT_WORDBREAK);
      t->SetTextColor(kTextWhite);
    }
    if (CDXUTStatic* t = m.GetStatic(IDC_MIXER_ROW_LEVEL + r)) {
      SetFontAll(t, 1);
      SetFormat(t, gfx::DT_LEFT | gfx::DT_VCENTER | gfx::DT_WORDBREAK);
      t->SetTextColor(kTextWhite);
    }
    // Font 4 is fitted to 40 hundredths of two grid rows and font 1 to 50, so the long caption of
    // the first row gets the smaller text.
    SetFontAll(m.GetButton(IDC_MIXER_ROW_BUTTON + r), r == 0 ? 4 : 1);
  }
  SetFontAll(m.GetButton(IDC_MIXER_CALL), 1);
  SetFontAll(m.GetButton(IDC_MIXER_RECORD), 1);

  // The popups' builders set up no font slot 1. The controls point at it from here on, and the fit
  // plans in PlaceScreen fill it.
  for (CSongDXUTDialog* d : {&s->reservePopup, &s->lockPopup, &s->settingsPopup, &s->queueItemPopup}) {
    AllControlsFont(*d, 1);
  }
  LookOfEdit(s->reservePopup.GetIMEEditBox(IDC_RESERVE_NAME));
  LookOfEdit(s->lockPopup.GetEditBox(IDC_LOCK_PASSWORD));
  LookOfEdit(s->settingsPopup.GetEditBox(IDC_SETTINGS_ADDRESS));
  if (CDXUTStatic* t = s->reservePopup.GetStatic(IDC_RESERVE_SONG)) t->SetTextColor(kTextYellow);
  if (CDXUTStatic* t = s->lockPopup.GetStatic(IDC_LOCK_HEADING)) t->SetTextColor(kTextYellow);
  if (CDXUTStatic* t = s->settingsPopup.GetStatic(IDC_SETTINGS_TITLE)) t->SetTextColor(kTextYellow);

  AllControlsFont(s->keyboard, 1);
}

// --- build -----------------------------------------------------------------

// Creation-time place of every control; the first layout replaces it.
constexpr int kX = 0, kY = 0, kW = 80, kH = 30;

// Must run before the builder of the same dialog. It leaves the dialog hidden, while the builders
// of the tab bar and of the language bar end by showing theirs; the other way round both would
// stay hidden.
void InitDialog(CSongDXUTDialog& d, CDXUTDialogResourceManager* manager, const ScreenBuildOptions& o, bool border,
                bool rowLines) {
  d.Init(manager);
  d.SetCallback(o.callback, nullptr);
  d.SetDrawBorder(border);
  d.SetDrawRowLines(rowLines);
  d.SetVisible(false);
}

// The list panel's and the mixer panel's fonts at creation.
void PanelFonts(CDXUTDialog& d) {
  // Slots 1 to 4 hold these values until the first layout, when the fit plans replace face and
  // height. Slot 5 has no plan and keeps what is set here.
  d.SetFont(1, u"Arial", 20, 400);
  d.SetFont(2, u"Arial", 28, 400);
  d.SetFont(3, u"Arial", 22, 400);
  d.SetFont(4, u"Comic Sans MS", 24, 400);
  d.SetFont(5, u"Courier New", 16, 400);
}

bool BuildTabBar(CSongDXUTDialog& d, const CScreenDialogs& s) {
  d.SetFont(0, u"Arial", 18, 400);
  d.SetFont(1, u"Arial", 18, 400);
  // Results are joined with &= and not &&, so one control that fails does not stop the ones after
  // it. The builder returns false if any failed; the other builders work the same way.
  bool ok = true;
  ok &= d.AddButton(IDC_TAB_HOME, Translate(u"Home"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TAB_TITLE, Translate(s.TitleColumn()), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TAB_ARTIST, Translate(s.ArtistColumn()), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TAB_INDEX, Translate(u"Index"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TAB_QUEUE, Translate(u"Queue"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TAB_FAVORITE, Translate(u"Favorite"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TAB_MIXER, Translate(u"Mixer"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TAB_CONTROL, Translate(u"Control"), kX, kY, kW, kH);
  d.SetVisible(true);
  return ok;
}

bool BuildTransportBar(CSongDXUTDialog& d) {
  d.SetFont(0, u"Arial", 18, 400);
  // Slots 1 and 2 both have a fit plan, to 60 and 50 hundredths of the button height.
  // ApplyControlLooks puts the buttons on slot 1.
  d.SetFont(1, u"Arial", 20, 400);
  d.SetFont(2, u"Arial", 20, 400);
  bool ok = true;
  ok &= d.AddButton(IDC_TRANSPORT_CALL, Translate(u"Call"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TRANSPORT_RECORD, Translate(u"Record"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TRANSPORT_RESTART, Translate(u"Restart"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TRANSPORT_PLAY, Translate(u"Play"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TRANSPORT_PAUSE, Translate(u"Pause"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TRANSPORT_STOP, Translate(u"Stop"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_TRANSPORT_NEXT, Translate(u"Next"), kX, kY, kW, kH);
  return ok;
}

bool BuildListPanel(CSongDXUTDialog& d, const CScreenDialogs& s, const std::string& picture) {
  PanelFonts(d);
  bool ok = true;
  ok &= d.AddButton(IDC_LIST_M, kReadingsOffCaption, kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_LIST_LANG, u"LANG", kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_LIST_REGION, u"REGION", kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_LIST_MESSAGE, u"MESSAGE", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LIST_TITLE, Translate(s.PageTitle()), kX, kY, kW, kH);
  ok &= d.AddIMEEditBox(IDC_LIST_SEARCH, u"", kX, kY, kW, kH);
  CDXUTComboBox* combo = nullptr;
  ok &= d.AddComboBox(IDC_LIST_LANGUAGE, kX, kY, kW, kH, 0, false, &combo);
  if (combo) {
    for (std::size_t i = 0; i < std::size(kLanguageItems); ++i) combo->AddItem(kLanguageItems[i], std::intptr_t(i));
  }
  CDXUTButton* b = nullptr;
  // These three start hidden because they share columns 34 to 49 with the language box and the
  // group buttons in ListPanelPlaces. Whoever shows one set has to hide the other.
  for (auto [id, key] :
       {std::pair{IDC_LIST_CREATE, u"Create"}, std::pair{IDC_LIST_LOAD, u"Load"}, std::pair{IDC_LIST_SAVE, u"Save"}}) {
    ok &= d.AddButton(id, Translate(key), kX, kY, kW, kH, 0, false, &b);
    if (b) b->SetVisible(false);
  }
  ok &= d.AddButton(IDC_LIST_PREV_GROUP, u" < ", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LIST_GROUP, u"A", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LIST_NEXT_GROUP, u" > ", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LIST_PAGE_UP, Translate(u"PgUp"), kX, kY, kW, kH);
  ok &= d.AddScrollBar(IDC_LIST_SCROLL, kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LIST_PAGE_DOWN, Translate(u"PgDn"), kX, kY, kW, kH);
  for (int r = 0; r < kListRows; ++r) {
    ok &= d.AddButton(IDC_LIST_ROW_INDEX + r, u"index", kX, kY, kW, kH);
    ok &= d.AddCheckBox(IDC_LIST_ROW_CHECK + r, u"", kX, kY, kW, kH);
    // The texture number is the id of the image button added next; LookOfRowFace finds the picture
    // again by that number.
    d.SetTexture(unsigned(IDC_LIST_ROW_SELECT + r), picture, true, kListRowPictureKey);
    ok &= d.AddImageButton(IDC_LIST_ROW_SELECT + r, u"selected", kX, kY, kW, kH, kListRowPictureStateWidth);
    ok &= d.AddStatic(IDC_LIST_ROW_TITLE + r, u"title", kX, kY, kW, kH);
    ok &= d.AddStatic(IDC_LIST_ROW_CUSTOMER + r, u"customer", kX, kY, kW, kH);
    ok &= d.AddStatic(IDC_LIST_ROW_ARTIST + r, u"artist", kX, kY, kW, kH);
    ok &= d.AddSlider(IDC_LIST_ROW_SLIDER + r, kX, kY, kW, kH, 0, 100, 50);
    ok &= d.AddButton(IDC_LIST_ROW_MINUS + r, u"-", kX, kY, kW, kH);
    ok &= d.AddButton(IDC_LIST_ROW_PLUS + r, u"+", kX, kY, kW, kH);
  }
  return ok;
}

bool BuildMixerPanel(CSongDXUTDialog& d) {
  PanelFonts(d);
  bool ok = true;
  for (int r = 0; r < kMixerRows; ++r) {
    ok &= d.AddStatic(IDC_MIXER_ROW_NAME + r, kMixerChannelNames[kMixerRowChannel[r]], kX, kY, kW, kH);
    ok &= d.AddSlider(IDC_MIXER_ROW_SLIDER + r, kX, kY, kW, kH, 0, 100, 50);
    ok &= d.AddStatic(IDC_MIXER_ROW_LEVEL + r, u"100%", kX, kY, kW, kH);
    CDXUTButton* b = nullptr;
    ok &= d.AddButton(IDC_MIXER_ROW_BUTTON + r, kMixerButtonCaptions[r], kX, kY, kW, kH, 0, false, &b);
    // Nothing in the layout code enables this button again; ApplyPlacement changes place and
    // visibility only.
    if (b && r == 0) b->SetEnabled(false);
  }
  ok &= d.AddButton(IDC_MIXER_CALL, Translate(u"Call"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_MIXER_RECORD, Translate(u"Record"), kX, kY, kW, kH);
  return ok;
}

bool BuildReservePopup(CSongDXUTDialog& d, const CScreenDialogs& s) {
  bool ok = true;
  ok &= d.AddStatic(IDC_RESERVE_TITLE_LABEL, Translate(s.TitleColumn()), kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_RESERVE_SONG, u"Title / Artist (00001)", kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_RESERVE_CUSTOMER_LABEL, Translate(u"Customer"), kX, kY, kW, kH);
  ok &= d.AddIMEEditBox(IDC_RESERVE_NAME, u"", kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_RESERVE_PITCH_LABEL, LabelWithZero(u"Pitch"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_RESERVE_PITCH_DOWN, u"-", kX, kY, kW, kH);
  // The slider starts in the middle of its range: position 6 goes with the zero in the label, with
  // six steps down to 0 and six up to 12. The tempo slider does the same with 10 out of 20.
  ok &= d.AddSlider(IDC_RESERVE_PITCH, kX, kY, kW, kH, 0, 12, 6);
  ok &= d.AddButton(IDC_RESERVE_PITCH_UP, u"+", kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_RESERVE_TEMPO_LABEL, LabelWithZero(u"Tempo"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_RESERVE_TEMPO_DOWN, u"-", kX, kY, kW, kH);
  ok &= d.AddSlider(IDC_RESERVE_TEMPO, kX, kY, kW, kH, 0, 20, 10);
  ok &= d.AddButton(IDC_RESERVE_TEMPO_UP, u"+", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_RESERVE_RESERVE, Translate(u"Reserve"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_RESERVE_FAVORITE, Translate(u"Favorite"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_RESERVE_CANCEL, Translate(u"Cancel"), kX, kY, kW, kH);
  return ok;
}

bool BuildLockPopup(CSongDXUTDialog& d) {
  bool ok = true;
  ok &= d.AddStatic(IDC_LOCK_HEADING, u"ORVANE VIVERU Client", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LOCK_RESET, Translate(u"ORVANE Reset"), kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_LOCK_PASSWORD_LABEL, Translate(u"Password"), kX, kY, kW, kH);
  ok &= d.AddEditBox(IDC_LOCK_PASSWORD, u"", kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_LOCK_MESSAGE, u"", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LOCK_LOCK, Translate(u"Lock"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LOCK_UNLOCK, Translate(u"Unlock"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LOCK_CANCEL, Translate(u"Cancel"), kX, kY, kW, kH);
  return ok;
}

bool BuildSettingsPopup(CSongDXUTDialog& d, bool chinese) {
  bool ok = true;
  // Both pointers are reused from one Add call to the next, so a SetEnabled must directly follow
  // the call that made its control.
  CDXUTStatic* st = nullptr;
  CDXUTRadioButton* rb = nullptr;
  ok &= d.AddStatic(IDC_SETTINGS_TITLE, u"Control Setting", kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_SETTINGS_PITCH_LABEL, LabelWithZero(u"Pitch"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_SETTINGS_PITCH_DOWN, u"-", kX, kY, kW, kH);
  ok &= d.AddSlider(IDC_SETTINGS_PITCH, kX, kY, kW, kH, 0, 12, 6);
  ok &= d.AddButton(IDC_SETTINGS_PITCH_UP, u"+", kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_SETTINGS_TEMPO_LABEL, LabelWithZero(u"Tempo"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_SETTINGS_TEMPO_DOWN, u"-", kX, kY, kW, kH);
  ok &= d.AddSlider(IDC_SETTINGS_TEMPO, kX, kY, kW, kH, 0, 20, 10);
  ok &= d.AddButton(IDC_SETTINGS_TEMPO_UP, u"+", kX, kY, kW, kH);
  ok &= d.AddStatic(IDC_SETTINGS_VOCAL_LABEL, Translate(u"Vocal"), kX, kY, kW, kH);
  // Each of the three groups has one button created as checked: Stereo, Disable and Index. A group
  // without one would open with no choice made.
  ok &= d.AddRadioButton(IDC_SETTINGS_STEREO, kGroupVocal, Translate(u"Stereo"), kX, kY, kW, kH, true);
  ok &= d.AddRadioButton(IDC_SETTINGS_LEFT, kGroupVocal, Translate(chinese ? u"T1" : u"Left"), kX, kY, kW, kH);
  ok &= d.AddRadioButton(IDC_SETTINGS_RIGHT, kGroupVocal, Translate(chinese ? u"T2" : u"Right"), kX, kY, kW, kH);
  // The keyboard and index choices are built but disabled. SettingsPlaces still gives them rows 4
  // and 5, so they take up space in the popup.
  ok &= d.AddStatic(IDC_SETTINGS_KEYBOARD_LABEL, Translate(u"Screen Keboard"), kX, kY, kW, kH, false, &st);
  if (st) st->SetEnabled(false);
  ok &= d.AddRadioButton(IDC_SETTINGS_KEYBOARD_OFF, kGroupKeyboard, Translate(u"Disable"), kX, kY, kW, kH, true, 0,
                         false, &rb);
  if (rb) rb->SetEnabled(false);
  ok &= d.AddRadioButton(IDC_SETTINGS_KEYBOARD_ON, kGroupKeyboard, Translate(u"Enable"), kX, kY, kW, kH, false, 0,
                         false, &rb);
  if (rb) rb->SetEnabled(false);
  ok &= d.AddStatic(IDC_SETTINGS_INDEX_LABEL, Translate(u"Exchange index with"), kX, kY, kW, kH, false, &st);
  if (st) st->SetEnabled(false);
  ok &=
      d.AddRadioButton(IDC_SETTINGS_INDEX_INDEX, kGroupIndex, Translate(u"Index"), kX, kY, kW, kH, true, 0, false, &rb);
  if (rb) rb->SetEnabled(false);
  ok &= d.AddRadioButton(IDC_SETTINGS_INDEX_ALBUM, kGroupIndex, Translate(u"Album"), kX, kY, kW, kH, false, 0, false,
                         &rb);
  if (rb) rb->SetEnabled(false);
  ok &= d.AddStatic(IDC_SETTINGS_ADDRESS_LABEL, Translate(u"IP Address"), kX, kY, kW, kH);
  ok &= d.AddEditBox(IDC_SETTINGS_ADDRESS, u"", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_SETTINGS_OK, Translate(u"O.k"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_SETTINGS_CANCEL, Translate(u"Cancel"), kX, kY, kW, kH);
  return ok;
}

bool BuildQueueItemPopup(CSongDXUTDialog& d) {
  bool ok = true;
  ok &= d.AddStatic(IDC_QUEUE_TITLE, u"", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_QUEUE_TOP, Translate(u"Top"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_QUEUE_UP, Translate(u"Up"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_QUEUE_BOTTOM, Translate(u"Bottom"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_QUEUE_DOWN, Translate(u"Down"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_QUEUE_DELETE, Translate(u"Delete"), kX, kY, kW, kH);
  ok &= d.AddButton(IDC_QUEUE_CANCEL, Translate(u"Cancel"), kX, kY, kW, kH);
  return ok;
}

bool BuildKeyboard(CSongDXUTDialog& d) {
  d.SetFont(1, u"Arial", 20, 400);
  bool ok = true;
  // KeyPlaces walks the same table, so the ids created here and the places worked out later agree.
  for (const auto& row : KeyboardRows()) {
    for (const Key& k : row) ok &= d.AddButton(k.id, k.caption, kX, kY, kW, kH);
  }
  return ok;
}

bool BuildLanguageBar(CSongDXUTDialog& d, bool chinese) {
  d.SetFont(1, u"Arial", 28, 400);
  // Having no buttons counts as success. PlaceScreen takes the empty control list as the sign to
  // keep the bar hidden.
  if (!chinese) return true;
  bool ok = true;
  ok &= d.AddButton(IDC_LANG_ENGLISH, u"English", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LANG_SIMPLIFIED, u"简体中文", kX, kY, kW, kH);
  ok &= d.AddButton(IDC_LANG_TRADITIONAL, u"繁體中文", kX, kY, kW, kH);
  d.SetVisible(true);
  return ok;
}

// --- geometry ----------------------------------------------------------------

ControlPlacement At(int id, unsigned kind, Rect r, int show = -1) { return ControlPlacement{id, kind, r, show}; }

// For example, a bar 1600 wide gets 96 here and 24 from TransportMargin. PlaceSlots puts half of
// it before the first button.
int TabMargin(int width) { return width * 6 / 100; }          // floor(0.06 * width)
int TransportMargin(int width) { return width * 15 / 1000; }  // floor(0.015 * width)

// One entry for each entry of kTabOrder. The number of true entries has to equal TabSlots +
// ExtraTab, or the buttons would not fill the bar; that is why the mixer entry asks MixerTabShown,
// which rests on ExtraTab.
std::vector<bool> TabShown(const ScreenLayoutInputs& in) {
  std::vector<bool> shown;
  for (int id : kTabOrder) {
    shown.push_back(id == IDC_TAB_INDEX ? !in.chineseVariant : id == IDC_TAB_MIXER ? MixerTabShown(in) : true);
  }
  return shown;
}

// One entry for each entry of kTransportOrder. TransportSlots tests the same two bits, so its
// count matches the number of true entries.
std::vector<bool> TransportShown(int featureBits) {
  std::vector<bool> shown;
  for (int id : kTransportOrder) {
    shown.push_back(id == IDC_TRANSPORT_CALL     ? (featureBits & kFeatureCall) != 0
                    : id == IDC_TRANSPORT_RECORD ? (featureBits & kFeatureRecord) != 0
                                                 : true);
  }
  return shown;
}

void TabBarPlaces(const ScreenLayoutInputs& in, int w, int h, DialogPlacement* out) {
  // With a bar 1600 wide, no Chinese variant and the mixer tab shown there are 8 slots of (1600 -
  // 96) / 8 = 188 pixels. The first starts at 49 and the last ends at 1553.
  const std::vector<bool> shown = TabShown(in);
  const auto rects = PlaceSlots(w, h, TabMargin(w), TabSlots(in.chineseVariant) + ExtraTab(in), shown);
  for (std::size_t i = 0; i < std::size(kTabOrder); ++i) {
    // A hidden tab has no rectangle, so ApplyPlacement hides it and leaves its old place alone.
    out->controls.push_back(ControlPlacement{kTabOrder[i], kButton, rects[i], shown[i] ? 1 : 0});
  }
}

void TransportPlaces(const ScreenLayoutInputs& in, int w, int h, DialogPlacement* out) {
  const std::vector<bool> shown = TransportShown(in.featureBits);
  // For a bar 1600 wide, all seven buttons get (1600 - 24) / 7 = 225 pixels each; without Call and
  // Record the other five get 315.
  const auto rects = PlaceSlots(w, h, TransportMargin(w), TransportSlots(in.featureBits), shown);
  for (std::size_t i = 0; i < std::size(kTransportOrder); ++i) {
    out->controls.push_back(ControlPlacement{kTransportOrder[i], kButton, rects[i], shown[i] ? 1 : 0});
  }
}

void ListPanelPlaces(int w, int h, DialogPlacement* out) {
  // The size is the dialog's own, so the places are relative to the panel. In a panel of 1600 by
  // 900, column 9 starts at 288 and row 3 at 112, cut down from 112.5.
  const ScreenGrid g(w, h);
  auto& c = out->controls;
  c.push_back(At(IDC_LIST_M, kButton, g.Cell(9, 0, 3, 1)));
  c.push_back(At(IDC_LIST_LANG, kStatic, g.Cell(24, 0, 4, 1)));
  c.push_back(At(IDC_LIST_REGION, kStatic, g.Cell(30, 0, 6, 1)));
  c.push_back(At(IDC_LIST_MESSAGE, kStatic, g.Cell(32, 0, 18, 1)));
  c.push_back(At(IDC_LIST_TITLE, kButton, g.Cell(1, 1, 7, 2)));
  c.push_back(At(IDC_LIST_SEARCH, kImeEdit, g.Cell(9, 1, 19, 2)));
  c.push_back(At(IDC_LIST_LANGUAGE, kCombo, g.Cell(29, 1, 10, 2)));
  // Create, Load and Save lie over the right half of the language box and over the group buttons.
  // Only one of the two sets can be visible without overlap.
  c.push_back(At(IDC_LIST_CREATE, kButton, g.Cell(34, 1, 5, 2)));
  c.push_back(At(IDC_LIST_LOAD, kButton, g.Cell(39, 1, 5, 2)));
  c.push_back(At(IDC_LIST_SAVE, kButton, g.Cell(44, 1, 5, 2)));
  c.push_back(At(IDC_LIST_PREV_GROUP, kButton, g.Cell(39, 1, 3, 2)));
  c.push_back(At(IDC_LIST_GROUP, kButton, g.Cell(42, 1, 4, 2)));
  c.push_back(At(IDC_LIST_NEXT_GROUP, kButton, g.Cell(46, 1, 3, 2)));
  c.push_back(At(IDC_LIST_PAGE_UP, kButton, g.Cell(46, 3, 3, 2)));
  c.push_back(At(IDC_LIST_SCROLL, kScroll, g.Cell(46, 5, 3, 16)));
  c.push_back(At(IDC_LIST_PAGE_DOWN, kButton, g.Cell(46, 21, 3, 2)));
  // A list row is two grid rows high and the first starts at grid row 3, so row r = 4 starts at
  // 11. Several parts share the same cells, such as the index button and the check box, or the
  // title and the slider. Their visibility is left alone here, so the code that fills the page
  // must choose which to show.
  for (int r = 0; r < kListRows; ++r) {
    const int row = 3 + 2 * r;
    c.push_back(At(IDC_LIST_ROW_INDEX + r, kButton, g.Cell(1, row, 7, 2)));
    c.push_back(At(IDC_LIST_ROW_CHECK + r, kCheck, g.Cell(3, row, 2, 2)));
    c.push_back(At(IDC_LIST_ROW_SELECT + r, kImage, g.Cell(9, row, 36, 2)));
    c.push_back(At(IDC_LIST_ROW_TITLE + r, kStatic, g.Cell(9, row, 30, 2)));
    // Customer and artist take the upper and the lower half of the row, over the same columns.
    c.push_back(At(IDC_LIST_ROW_CUSTOMER + r, kStatic, g.Cell(19, row, 26, 1)));
    c.push_back(At(IDC_LIST_ROW_ARTIST + r, kStatic, g.Cell(19, row + 1, 26, 1)));
    c.push_back(At(IDC_LIST_ROW_SLIDER + r, kSlider, g.Cell(17, row, 19, 2)));
    c.push_back(At(IDC_LIST_ROW_MINUS + r, kButton, g.Cell(38, row, 3, 2)));
    c.push_back(At(IDC_LIST_ROW_PLUS + r, kButton, g.Cell(41, row, 3, 2)));
  }
}

void MixerPanelPlaces(int w, int h, DialogPlacement* out) {
  const ScreenGrid g(w, h);
  auto& c = out->controls;
  for (int r = 0; r < kMixerRows; ++r) {
    // The same rows as in the list panel, so mixer rows line up with list rows; both panels get
    // the same rectangle.
    const int row = 3 + 2 * r;
    c.push_back(At(IDC_MIXER_ROW_NAME + r, kStatic, g.Cell(1, row, 20, 2)));
    c.push_back(At(IDC_MIXER_ROW_SLIDER + r, kSlider, g.Cell(9, row, 24, 2)));
    c.push_back(At(IDC_MIXER_ROW_LEVEL + r, kStatic, g.Cell(35, row, 5, 2)));
    c.push_back(At(IDC_MIXER_ROW_BUTTON + r, kButton, g.Cell(41, row, 8, 2)));
  }
  c.push_back(At(IDC_MIXER_CALL, kButton, g.Cell(1, 21, 11, 2)));
  c.push_back(At(IDC_MIXER_RECORD, kButton, g.Cell(13, 21, 11, 2)));
}

// The popups' units.
int PopupColumnUnit(int wp) { return wp / 10; }  // floor(0.1 * Wp)

// The popup is ten column units wide and six row units high, with half a row above the first line.
// At 1000 by 600, L and J are both 100 and the lines start at 50, 150, 250, 350 and 450.
void ReservePlaces(int wp, int hp, bool chinese, DialogPlacement* out) {
  const int L = PopupColumnUnit(wp), J = hp / 6;
  int y[5];
  for (int k = 0; k < 5; ++k) y[k] = hp / 12 + k * J;
  // Where the sliders start: with L = 100 this is 425. The slider is 400 wide and ends at 825, and
  // the button after it starts at 425 + 430 = 855.
  const int s = 3 * L + Part(L, 125);
  const int yb = y[4] + Part(J, 25);
  // Centres the buttons, each 2 * L wide. At a width of 1000, three start at 200 and end at 800;
  // the Chinese variant has two, from 300 to 700.
  const int b = wp / 2 - (chinese ? 2 : 3) * L;
  const int bh = Part(J, 95);
  auto& c = out->controls;
  c.push_back(At(IDC_RESERVE_TITLE_LABEL, kStatic, MakeRect(L, y[0], 2 * L, J)));
  c.push_back(At(IDC_RESERVE_SONG, kStatic, MakeRect(3 * L, y[0], 6 * L, J)));
  c.push_back(At(IDC_RESERVE_CUSTOMER_LABEL, kStatic, MakeRect(L, y[1], 2 * L, J)));
  c.push_back(At(IDC_RESERVE_NAME, kImeEdit, MakeRect(3 * L, y[1], 6 * L, Part(J, 90))));
  struct Shift {
    int label, down, slider, up, row;
  };
  for (const Shift& sh :
       {Shift{IDC_RESERVE_PITCH_LABEL, IDC_RESERVE_PITCH_DOWN, IDC_RESERVE_PITCH, IDC_RESERVE_PITCH_UP, y[2]},
        Shift{IDC_RESERVE_TEMPO_LABEL, IDC_RESERVE_TEMPO_DOWN, IDC_RESERVE_TEMPO, IDC_RESERVE_TEMPO_UP, y[3]}}) {
    c.push_back(At(sh.label, kStatic, MakeRect(L, sh.row, 2 * L, J)));
    c.push_back(At(sh.down, kButton, MakeRect(3 * L, sh.row + Part(J, 15), Part(L, 90), Part(J, 85))));
    c.push_back(At(sh.slider, kSlider, MakeRect(s, sh.row + Part(J, 25), 4 * L, Part(J, 70))));
    c.push_back(At(sh.up, kButton, MakeRect(s + Part(L, 430), sh.row + Part(J, 15), Part(L, 90), Part(J, 85))));
  }
  c.push_back(At(IDC_RESERVE_RESERVE, kButton, MakeRect(b, yb, 2 * L, bh)));
  // In the Chinese variant this button is hidden and Cancel moves into its place, 2 * L after the
  // first instead of 4 * L.
  c.push_back(At(IDC_RESERVE_FAVORITE, kButton, MakeRect(b + 2 * L, yb, 2 * L, bh), chinese ? 0 : 1));
  c.push_back(At(IDC_RESERVE_CANCEL, kButton, MakeRect(b + (chinese ? 2 : 4) * L, yb, 2 * L, bh)));
}

void LockPlaces(int wp, int hp, DialogPlacement* out) {
  // Rows here are an eighth of the height, not a sixth as in the reserve popup, although both
  // popups get the same rectangle. At 1000 by 800 the first row starts at 50 and the bottom
  // buttons at 50 + 500 + 25 = 575.
  const int L = PopupColumnUnit(wp), J = hp / 8, t = hp / 16;
  const int yb = t + 5 * J + Part(J, 25);
  const int bh = Part(J, 95);
  auto& c = out->controls;
  c.push_back(At(IDC_LOCK_HEADING, kStatic, MakeRect(L, t, 8 * L, J)));
  c.push_back(At(IDC_LOCK_RESET, kButton, MakeRect((wp - 3 * L) / 2, t + J, 3 * L, bh)));
  c.push_back(At(IDC_LOCK_PASSWORD_LABEL, kStatic, MakeRect(2 * L, t + 3 * J, 2 * L, J)));
  c.push_back(At(IDC_LOCK_PASSWORD, kEdit, MakeRect(4 * L, t + 3 * J, 2 * L, Part(J, 90))));
  c.push_back(At(IDC_LOCK_MESSAGE, kStatic, MakeRect(2 * L, t + 4 * J, 6 * L, J)));
  c.push_back(At(IDC_LOCK_LOCK, kButton, MakeRect(2 * L, yb, 2 * L, bh)));
  c.push_back(At(IDC_LOCK_UNLOCK, kButton, MakeRect(4 * L, yb, 2 * L, bh)));
  c.push_back(At(IDC_LOCK_CANCEL, kButton, MakeRect(6 * L, yb, 2 * L, bh)));
}

void SettingsPlaces(int wp, int hp, DialogPlacement* out) {
  // Eight rows fill the height exactly but for rounding: the title is row 0, the shifts are 1 and
  // 2, the radio groups 3 to 5, the address 6 and the buttons 7. There is no spare row, so another
  // line needs a new divisor.
  const int L = PopupColumnUnit(wp), J = hp / 8;
  auto& c = out->controls;
  c.push_back(At(IDC_SETTINGS_TITLE, kStatic, MakeRect(L / 2 + 3 * L, 0, 4 * L, J)));
  struct Shift {
    int label, down, slider, up, k;
  };
  for (const Shift& sh :
       {Shift{IDC_SETTINGS_PITCH_LABEL, IDC_SETTINGS_PITCH_DOWN, IDC_SETTINGS_PITCH, IDC_SETTINGS_PITCH_UP, 1},
        Shift{IDC_SETTINGS_TEMPO_LABEL, IDC_SETTINGS_TEMPO_DOWN, IDC_SETTINGS_TEMPO, IDC_SETTINGS_TEMPO_UP, 2}}) {
    // With J = 100 the pitch row starts at 100, while its buttons and slider start at 110 and are
    // 75 high.
    const int y = sh.k * J + Part(J, 10), h = Part(J, 75);
    c.push_back(At(sh.label, kStatic, MakeRect(L, sh.k * J, 2 * L, J)));
    c.push_back(At(sh.down, kButton, MakeRect(3 * L, y, L, h)));
    c.push_back(At(sh.slider, kSlider, MakeRect(4 * L, y, 4 * L, h)));
    c.push_back(At(sh.up, kButton, MakeRect(8 * L, y, L, h)));
  }
  const int rh = Part(J, 60);
  // A fifth of the row stays free above the radio buttons, and their height of 60 hundredths
  // leaves another fifth below.
  auto radioY = [&](int k) { return k * J + Part(J, 20); };
  c.push_back(At(IDC_SETTINGS_VOCAL_LABEL, kStatic, MakeRect(L, 3 * J, 2 * L, J)));
  c.push_back(At(IDC_SETTINGS_STEREO, kRadio, MakeRect(3 * L, radioY(3), 2 * L, rh)));
  c.push_back(At(IDC_SETTINGS_LEFT, kRadio, MakeRect(5 * L, radioY(3), 2 * L, rh)));
  c.push_back(At(IDC_SETTINGS_RIGHT, kRadio, MakeRect(7 * L, radioY(3), 2 * L, rh)));
  c.push_back(At(IDC_SETTINGS_KEYBOARD_LABEL, kStatic, MakeRect(L, 4 * J, 4 * L, J)));
  c.push_back(At(IDC_SETTINGS_KEYBOARD_OFF, kRadio, MakeRect(5 * L, radioY(4), 2 * L, rh)));
  c.push_back(At(IDC_SETTINGS_KEYBOARD_ON, kRadio, MakeRect(7 * L, radioY(4), 2 * L, rh)));
  c.push_back(At(IDC_SETTINGS_INDEX_LABEL, kStatic, MakeRect(L, 5 * J, 4 * L, J)));
  c.push_back(At(IDC_SETTINGS_INDEX_INDEX, kRadio, MakeRect(5 * L, radioY(5), 2 * L, rh)));
  c.push_back(At(IDC_SETTINGS_INDEX_ALBUM, kRadio, MakeRect(7 * L, radioY(5), 2 * L, rh)));
  c.push_back(At(IDC_SETTINGS_ADDRESS_LABEL, kStatic, MakeRect(L, 6 * J, 2 * L, J)));
  c.push_back(At(IDC_SETTINGS_ADDRESS, kEdit, MakeRect(3 * L, 6 * J, 5 * L, J)));
  c.push_back(At(IDC_SETTINGS_OK, kButton, MakeRect(3 * L, 7 * J, 2 * L, Part(J, 80))));
  c.push_back(At(IDC_SETTINGS_CANCEL, kButton, MakeRect(5 * L, 7 * J, 2 * L, Part(J, 80))));
}

void QueueItemPlaces(int wp, int hp, bool chinese, DialogPlacement* out) {
  const int L = PopupColumnUnit(wp), J = hp / 6;
  const int w = 3 * L, h = Part(J, 95);
  auto& c = out->controls;
  // The Chinese variant keeps just one of the four move buttons. It is centred over Delete and
  // Cancel: with L = 100 it runs from 350 to 650, while those two span 200 to 800.
  if (chinese) {
    c.push_back(At(IDC_QUEUE_TOP, kButton, MakeRect(2 * L + (3 * L) / 2, 2 * J, w, h)));
  } else {
    c.push_back(At(IDC_QUEUE_TOP, kButton, MakeRect(2 * L, J, w, h)));
  }
  // The three buttons not used in the Chinese variant still get a place but are hidden. Otherwise
  // the four form a block of two by two, with Top and Up above Bottom and Down.
  c.push_back(At(IDC_QUEUE_UP, kButton, MakeRect(5 * L, J, w, h), chinese ? 0 : 1));
  c.push_back(At(IDC_QUEUE_BOTTOM, kButton, MakeRect(2 * L, 2 * J, w, h), chinese ? 0 : 1));
  c.push_back(At(IDC_QUEUE_DOWN, kButton, MakeRect(5 * L, 2 * J, w, h), chinese ? 0 : 1));
  c.push_back(At(IDC_QUEUE_DELETE, kButton, MakeRect(2 * L, 4 * J, w, h)));
  c.push_back(At(IDC_QUEUE_CANCEL, kButton, MakeRect(5 * L, 4 * J, w, h)));
  // The song the buttons act on, across the top row.
  c.push_back(At(IDC_QUEUE_TITLE, kStatic, MakeRect(L, Part(J, 10), 8 * L, Part(J, 85))));
}

// Key places in floating point: a key unit is a thirtieth of the width, a row
// a quarter of the height. Each value is one quotient of whole numbers, so a
// place that falls on a whole pixel is not lost to rounding.
struct KeyPlace {
  int id;
  double x, y, w, h;
};
// The start of a key comes from the units counted so far, not from the widths before it, so
// cut-off fractions do not add up along a row. At a width of 1000, BackSpace starts at 26 units,
// 866.67, and is 133.33 wide; after truncation it ends at 999.
std::vector<KeyPlace> KeyPlaces(int w, int h) {
  std::vector<KeyPlace> out;
  int rowIndex = 0;
  for (const auto& row : KeyboardRows()) {
    int units = 0;
    for (const Key& k : row) {
      out.push_back({k.id, units * w / 30.0, rowIndex * h / 4.0, k.units * w / 30.0, h / 4.0});
      units += k.units;
    }
    ++rowIndex;
  }
  return out;
}

// Puts the truncated places into the plan. PlaceScreen moves the keys through PlaceKey instead,
// which cuts the same numbers in the same way, so the plan and the buttons agree.
void KeyboardPlaces(int w, int h, DialogPlacement* out) {
  for (const KeyPlace& k : KeyPlaces(w, h)) {
    out->controls.push_back(At(k.id, kButton, MakeRect(Trunc(k.x), Trunc(k.y), Trunc(k.w), Trunc(k.h))));
  }
}

void LanguageBarPlaces(const ScreenLayoutInputs& in, const ScreenRegions& r, int* size, DialogPlacement* out) {
  // The bar stands in the strip to the right of the header. That strip is a twelfth of the screen
  // width, 160 pixels at 1920.
  const int right = r.header.right, margin = in.width - right;
  *size = margin >= kLanguageButtonLarge + 1 ? kLanguageButtonLarge : kLanguageButtonSmall;
  // Centres the buttons in the strip when at least the small size fits with a pixel to spare. In a
  // narrower strip the bar starts at the header's edge and may pass the right side of the screen.
  const int x = right + (margin >= kLanguageButtonSmall + 1 ? (margin - *size) / 2 : 0);
  out->rect = MakeRect(x, 0, *size, 3 * kLanguageButtonSmall);
  // The rectangle and the button size are set in both variants; only the buttons depend on the
  // variant. Their height is the small size even when they are wide.
  if (!in.chineseVariant) return;
  int y = 0;
  for (int id : {IDC_LANG_ENGLISH, IDC_LANG_SIMPLIFIED, IDC_LANG_TRADITIONAL}) {
    out->controls.push_back(At(id, kButton, MakeRect(0, y, *size, kLanguageButtonSmall)));
    y += kLanguageButtonSmall;
  }
}

// --- fitting -----------------------------------------------------------------

// Measured heights of "BackSpace" by font and text format, for the device
// they were measured on: a layout fits the same fonts on every reset.
struct MeasureKey {
  gfx::FontDesc desc;
  unsigned format;
  // The order the map needs. Any further font property that changes the measured height must be
  // added here, or two different fonts would share one entry.
  bool operator<(const MeasureKey& o) const {
    return std::tie(desc.face, desc.width, desc.height, desc.weight, format) <
           std::tie(o.desc.face, o.desc.width, o.desc.height, o.desc.weight, o.format);
  }
};
struct MeasureCache {
  const gfx::Device* device = nullptr;
  std::map<MeasureKey, int> heights;
};
// One cache for the whole program, made on first use. Nothing locks it, so fitting must stay on
// one thread.
MeasureCache& Cache() {
  static MeasureCache cache;
  return cache;
}

// The height of "BackSpace" in the font, laid out unwrapped; -1 when the
// device cannot make the font.
int MeasureFit(gfx::Device* device, const gfx::FontDesc& desc, unsigned format) {
  MeasureCache& cache = Cache();
  // The results belong to one device. With another device pointer the cache starts empty.
  if (cache.device != device) {
    cache.device = device;
    cache.heights.clear();
  }
  // The flag is masked out so that formats differing in DT_CALCRECT alone share one entry.
  const MeasureKey key{desc, format & ~gfx::DT_CALCRECT};
  auto it = cache.heights.find(key);
  if (it != cache.heights.end()) return it->second;
  std::unique_ptr<gfx::Font> font = device->CreateFont(desc);
  int h = -1;
  if (font) h = font->CalcRect(kFitText, Rect{}, format).Height();
  // A failure is stored as well, as -1, so a font the device could not make is not tried again
  // while the device stays the same.
  cache.heights.emplace(key, h);
  return h;
}

// No font is fitted above this height, whatever a font measures.
constexpr int kMaxFittedHeight = 1024;

void FitPlans(CScreenDialogs* s, const std::vector<FontFitPlan>& plans, bool refitOnly, std::u16string_view face,
              int startHeight, double ratio) {
  for (const FontFitPlan& f : plans) {
    // Plans without the refit mark, those of the two panels and of the keyboard, are fitted by the
    // full layout only.
    if (refitOnly && !f.refit) continue;
    CSongDXUTDialog& d = s->Get(f.dialog);
    // The lookup may give null. FitFont then skips the measuring and sets the font at the starting
    // height.
    FitFont(&d, f.font, face, startHeight, f.target, d.GetControl(f.measureId, f.measureKind), ratio);
  }
}

void ApplyPlacement(CDXUTDialog& d, const DialogPlacement& p) {
  // Works entry by entry. An absent rectangle keeps the old place, and a negative show value keeps
  // the visibility that other code has set, so a layout does not undo the page's choice.
  for (const ControlPlacement& c : p.controls) {
    CDXUTControl* control = d.GetControl(c.id, c.kind);
    if (control == nullptr) continue;
    if (c.rect) {
      control->SetLocation(c.rect->left, c.rect->top);
      control->SetSize(c.rect->Width(), c.rect->Height());
    }
    if (c.show >= 0) control->SetVisible(c.show != 0);
  }
}

// Above 1 on a screen taller than wide, which makes FitFont choose the condensed width. A width of
// zero gives 0.0, which counts as not tall.
double PortraitRatio(const ScreenLayoutInputs& in) { return in.width > 0 ? double(in.height) / double(in.width) : 0.0; }

}  // namespace

// --- public ------------------------------------------------------------------

bool BuildScreenDialogs(CScreenDialogs* s, CDXUTDialogResourceManager* manager, const ScreenBuildOptions& o) {
  // A second call is refused, because it would add every control again under the same ids.
  if (s == nullptr || manager == nullptr || s->built) return false;
  s->chineseVariant = o.chineseVariant;
  // An empty path in the options means the picture from the data folder.
  const std::string picture = o.listRowPicture.empty() ? DataFolder(kListRowPicture) : o.listRowPicture;
  InitDialog(s->tabBar, manager, o, true, false);
  InitDialog(s->languageBar, manager, o, false, false);
  InitDialog(s->transportBar, manager, o, true, false);
  InitDialog(s->listPanel, manager, o, true, true);
  InitDialog(s->mixerPanel, manager, o, true, false);
  InitDialog(s->reservePopup, manager, o, false, false);
  InitDialog(s->lockPopup, manager, o, false, false);
  InitDialog(s->settingsPopup, manager, o, false, false);
  InitDialog(s->queueItemPopup, manager, o, false, false);
  InitDialog(s->keyboard, manager, o, true, false);
  bool ok = true;
  ok &= BuildTabBar(s->tabBar, *s);
  ok &= BuildLanguageBar(s->languageBar, o.chineseVariant);
  ok &= BuildTransportBar(s->transportBar);
  ok &= BuildListPanel(s->listPanel, *s, picture);
  ok &= BuildMixerPanel(s->mixerPanel);
  ok &= BuildReservePopup(s->reservePopup, *s);
  ok &= BuildLockPopup(s->lockPopup);
  ok &= BuildSettingsPopup(s->settingsPopup, o.chineseVariant);
  ok &= BuildQueueItemPopup(s->queueItemPopup);
  ok &= BuildKeyboard(s->keyboard);
  ApplyControlLooks(s);
  // Set even when some control failed. The return value tells the caller, while PlaceScreen still
  // works with the controls that exist.
  s->built = true;
  return ok;
}

ScreenRegions ComputeScreenRegions(int W, int H) {
  // Everything is built from whole twelfths, so up to 11 pixels at the right and bottom follow
  // from rounding. At 1920 by 1080, w12 is 160, h12 is 90 and w6 is 320.
  const int w12 = W / 12, h12 = H / 12, w6 = W / 6;
  ScreenRegions r;
  // The bars are 10 pixels shorter than a twelfth, which leaves a gap to the centre: at 1920 by
  // 1080 the header ends at 80, the centre runs from 90 to 990 and the footer from 1000 to 1080.
  // The bars have a height above zero only from 132 pixels of screen height.
  r.header = Rect{w12, 0, W - w12, h12 - 10};
  r.centre = Rect{w12, h12, W - w12, 11 * h12};
  r.footer = Rect{w12, 11 * h12 + 10, W - w12, 12 * h12};
  // At a height of 1080 this is 90 + 27 = 117, so the popup runs from 117 to 657.
  const int T = h12 + (3 * h12) / 10;  // floor(H/12 + 0.3 * (H/12))
  r.reservePopup = Rect{w6, T, 5 * w6, T + 6 * h12};
  r.lockPopup = r.reservePopup;
  const int left = W / 5, top = H / 5;  // floor(0.2 * W), floor(0.2 * H)
  // Three fifths of the screen, centred: at 1920 by 1080 the box is (384, 216) to (1536, 864).
  r.centreBox = Rect{left, top, (3 * W) / 5 + left, (3 * H) / 5 + top};
  return r;
}

std::array<gfx::FontDesc, 3> OverlayFontDescs(int W, int H) {
  // A width of 0 in a font description leaves the letters their natural width. On a screen tall
  // enough to pass the ratio, explicit widths taken from the screen width keep tall letters from
  // running too wide.
  const bool tall = W > 0 && double(H) / double(W) > kOverlayTallRatio;
  // 0.02, 0.025 and 0.03 of the width; 0.06, 0.09333333333333334 and 0.12 of the height.
  const int widths[3] = {W * 20 / 1000, W * 25 / 1000, W * 30 / 1000};
  // For a height of 1080 these are 64, 100 and 129, each cut down. The middle fraction is no whole
  // number of thousandths and so goes through floating point.
  const int heights[3] = {H * 60 / 1000, Trunc(0.09333333333333334 * H), H * 120 / 1000};
  std::array<gfx::FontDesc, 3> out;
  for (std::size_t i = 0; i < 3; ++i) out[i] = gfx::FontDesc{u"Arial", tall ? widths[i] : 0, heights[i], 700};
  return out;
}

// Counts the tabs without the mixer, which ExtraTab adds. The Chinese variant has one fewer
// because TabShown drops the index tab.
int TabSlots(bool chineseVariant) { return chineseVariant ? 6 : 7; }

int ExtraTab(const ScreenLayoutInputs& in) {
  if (in.featureBits & kFeatureMixer) return 1;
  // Tab 22 is the way to the write page wherever a recorder is listed.
  if (in.recorders) return 1;
  // The web dialog and the mixer byte count only when no feature bit is set at all. With some
  // other bit set and no recorder the answer is 0, whatever these two say.
  if (in.featureBits == 0 && (in.mixerWebDialog || in.mixerByte != 0)) return 1;
  return 0;
}

bool MixerTabShown(const ScreenLayoutInputs& in) { return ExtraTab(in) == 1; }

int TransportSlots(int featureBits) {
  // The five fixed buttons are Restart, Play, Pause, Stop and Next.
  return 5 + ((featureBits & kFeatureCall) ? 1 : 0) + ((featureBits & kFeatureRecord) ? 1 : 0);
}

std::vector<std::optional<Rect>> PlaceSlots(int width, int height, int margin, int slots,
                                            const std::vector<bool>& shown) {
  // One entry for each entry of shown, empty for the hidden ones, so callers can go on indexing by
  // position.
  std::vector<std::optional<Rect>> out(shown.size());
  // Guards the division below; no button gets a place then.
  if (slots <= 0) return out;
  // The caller must pass as many slots as there are true entries in shown. With fewer the row
  // would run past the edge, with more it would leave a hole at the end. What the division cuts
  // off also stays free on the right.
  const int slot = (width - margin) / slots;
  int x = margin / 2 + 1;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // A hidden button does not move x on, so the next visible one closes the gap.
    if (!shown[i]) continue;
    out[i] = MakeRect(x, 1, slot, height - 2);
    x += slot;
  }
  return out;
}

// Works on numbers alone, without dialogs or device, so it can be called for any inputs. The order
// of the fills is free, except that the regions must come first and the keyboard's font plan needs
// the keyboard's rectangle.
ScreenGeometry ComputeScreenGeometry(const ScreenLayoutInputs& in) {
  ScreenGeometry g;
  g.regions = ComputeScreenRegions(in.width, in.height);
  const ScreenRegions& r = g.regions;
  g.tabSlots = TabSlots(in.chineseVariant);
  g.extraTab = ExtraTab(in);
  g.transportSlots = TransportSlots(in.featureBits);
  auto of = [&](ScreenDialog d) -> DialogPlacement& { return g.dialogs[static_cast<std::size_t>(d)]; };

  DialogPlacement& tab = of(ScreenDialog::kTabBar);
  tab.rect = r.header;
  tab.background = kBarBackground;
  TabBarPlaces(in, r.header.Width(), r.header.Height(), &tab);

  DialogPlacement& transport = of(ScreenDialog::kTransportBar);
  transport.rect = r.footer;
  transport.background = kBarBackground;
  TransportPlaces(in, r.footer.Width(), r.footer.Height(), &transport);

  DialogPlacement& list = of(ScreenDialog::kListPanel);
  list.rect = r.centre;
  list.background = kBarBackground;
  ListPanelPlaces(r.centre.Width(), r.centre.Height(), &list);

  DialogPlacement& mixer = of(ScreenDialog::kMixerPanel);
  mixer.rect = r.centre;
  mixer.background = kBarBackground;
  MixerPanelPlaces(r.centre.Width(), r.centre.Height(), &mixer);

  DialogPlacement& reserve = of(ScreenDialog::kReservePopup);
  reserve.rect = r.reservePopup;
  reserve.background = kPopupBackground;
  ReservePlaces(r.reservePopup.Width(), r.reservePopup.Height(), in.chineseVariant, &reserve);

  DialogPlacement& lock = of(ScreenDialog::kLockPopup);
  lock.rect = r.lockPopup;
  lock.background = kPopupBackground;
  LockPlaces(r.lockPopup.Width(), r.lockPopup.Height(), &lock);

  DialogPlacement& settings = of(ScreenDialog::kSettingsPopup);
  settings.rect = r.centreBox;
  settings.background = kPopupBackground;
  SettingsPlaces(r.centreBox.Width(), r.centreBox.Height(), &settings);

  DialogPlacement& queue = of(ScreenDialog::kQueueItemPopup);
  queue.rect = r.centreBox;
  queue.background = kPopupBackground;
  QueueItemPlaces(r.centreBox.Width(), r.centreBox.Height(), in.chineseVariant, &queue);

  DialogPlacement& keys = of(ScreenDialog::kKeyboard);
  const int F = r.footer.top, B = r.footer.bottom;
  // Four rows, each as high as the footer, with the bottom edge on the footer's: the top is B - 4
  // * (B - F). For a footer from 1000 to 1080 the keyboard runs from 760 to 1080 and covers the
  // footer.
  keys.rect = MakeRect(r.footer.left, 4 * F - 3 * B, r.footer.Width(), 4 * (B - F));
  keys.background = kKeyboardBackground;
  KeyboardPlaces(keys.rect.Width(), keys.rect.Height(), &keys);

  // No background is set for this dialog, so PlaceScreen leaves its colours alone.
  LanguageBarPlaces(in, r, &g.languageButtonSize, &of(ScreenDialog::kLanguageBar));

  // Fonts and their targets.
  const int tabH = r.header.Height() - 2;
  // The target is measured on the button, which PlaceSlots makes 2 pixels lower than its bar. A
  // header of 80 gives 78, and the font is fitted to 46. The last value marks the plan for
  // RefitBarsAndPopups.
  g.fonts.push_back({ScreenDialog::kTabBar, 1, Part(tabH, 60), IDC_TAB_HOME, kButton, true});
  const int transportH = r.footer.Height() - 2;
  g.fonts.push_back({ScreenDialog::kTransportBar, 1, Part(transportH, 60), IDC_TRANSPORT_RESTART, kButton, true});
  g.fonts.push_back({ScreenDialog::kTransportBar, 2, Part(transportH, 50), IDC_TRANSPORT_RESTART, kButton, true});
  // In a centre 900 high two rows are 75 pixels, so fonts 1 to 4 are fitted to 37, 52, 45 and 30.
  const int twoRows = ScreenGrid(r.centre.Width(), r.centre.Height()).Rows(2);
  for (unsigned i = 0; i < 4; ++i) {
    const int target = Part(twoRows, kPanelFontHundredths[i]);
    g.fonts.push_back({ScreenDialog::kListPanel, i + 1, target, IDC_LIST_TITLE, kButton, false});
  }
  for (unsigned i = 0; i < 4; ++i) {
    const int target = Part(twoRows, kPanelFontHundredths[i]);
    g.fonts.push_back({ScreenDialog::kMixerPanel, i + 1, target, IDC_MIXER_ROW_BUTTON, kButton, false});
  }
  // These repeat the row units of ReservePlaces, SettingsPlaces, QueueItemPlaces and LockPlaces.
  // If a divisor changes there it must change here too, or the text no longer fits its row.
  const int reserveJ = r.reservePopup.Height() / 6;
  const int settingsJ = r.centreBox.Height() / 8;
  const int queueJ = r.centreBox.Height() / 6;
  const int lockJ = r.lockPopup.Height() / 8;
  g.fonts.push_back({ScreenDialog::kReservePopup, 1, Part(reserveJ, 50), IDC_RESERVE_SONG, kStatic, true});
  g.fonts.push_back({ScreenDialog::kSettingsPopup, 1, Part(settingsJ, 50), IDC_SETTINGS_PITCH_LABEL, kStatic, true});
  g.fonts.push_back({ScreenDialog::kQueueItemPopup, 1, Part(queueJ, 50), IDC_QUEUE_DELETE, kButton, true});
  g.fonts.push_back({ScreenDialog::kLockPopup, 1, Part(lockJ, 50), IDC_LOCK_LOCK, kButton, true});
  // 0.6 of the row height (a quarter of the keyboard).
  g.fonts.push_back({ScreenDialog::kKeyboard, 1, keys.rect.Height() * 6 / 40, IDC_KEY_FIRST, kButton, false});
  return g;
}

int FitFont(CDXUTDialog* dialog, unsigned index, std::u16string_view face, int startHeight, int target,
            CDXUTControl* measure, double ratio) {
  // Returns the height chosen, or 0 when there is no dialog to set it in.
  if (dialog == nullptr) return 0;
  CDXUTDialogResourceManager* manager = dialog->GetManager();
  gfx::Device* device = manager ? manager->GetD3D9Device() : nullptr;
  const CDXUTElement* element = measure ? measure->GetElement(0) : nullptr;
  // The search only goes upward, so the start is also the smallest result. It is used as it is
  // when there is no device or no control to measure with.
  int height = std::max(1, startHeight);
  if (device && element) {
    const unsigned format = element->dwTextFormat;
    // Tries one height after another until the measured text reaches the target, so the text may
    // come out slightly above it. With a target of 46 and heights 40 and 41 measuring 45 and 47,
    // the result is 41. Each height not yet in the cache costs the making of a font.
    while (height < kMaxFittedHeight) {
      const int measured = MeasureFit(device, gfx::FontDesc{std::u16string(face), 0, height, 400}, format);
      // A font that cannot be made ends the search at the height reached so far.
      if (measured < 0 || measured >= target) break;
      ++height;
    }
  }
  dialog->SetFont(index, face, height, 400, 0);
  // Sets the same slot again at the condensed width. The search above measures at natural width,
  // so condensing does not affect the height chosen.
  if (ratio > 1.0) dialog->SetFont(index, face, height, 400, kCondensedWidth);
  return height;
}

void PlaceKey(CDXUTDialog* keyboard, int id, double x, double y, double width, double height) {
  if (keyboard == nullptr) return;
  CDXUTButton* key = keyboard->GetButton(id);
  if (key == nullptr) return;
  // Position and size are cut separately, as in KeyboardPlaces.
  key->SetLocation(Trunc(x), Trunc(y));
  key->SetSize(Trunc(width), Trunc(height));
  for (unsigned i = 0; i < 2 && i < key->GetElementCount(); ++i) key->GetElement(i)->iFont = 1;
}

void PlaceScreen(CScreenDialogs* s, const ScreenLayoutInputs& in) {
  // Without a finished build there are no controls to place, so the call does nothing and laidOut
  // stays as it was.
  if (s == nullptr || !s->built) return;
  const ScreenGeometry g = ComputeScreenGeometry(in);
  // Kept for RefitBarsAndPopups, which recomputes the geometry from them.
  s->inputs = in;
  s->regions = g.regions;
  s->tabSlots = g.tabSlots;
  s->extraTab = g.extraTab;
  s->transportSlots = g.transportSlots;

  for (int i = 0; i < kScreenDialogCount; ++i) {
    const ScreenDialog which = static_cast<ScreenDialog>(i);
    CSongDXUTDialog& d = s->Get(which);
    const DialogPlacement& p = g.Of(which);
    d.SetLocation(p.rect.left, p.rect.top);
    d.SetSize(p.rect.Width(), p.rect.Height());
    if (p.background) d.SetBackgroundColors(*p.background);
    if (which == ScreenDialog::kKeyboard) {
      for (const KeyPlace& k : KeyPlaces(p.rect.Width(), p.rect.Height())) PlaceKey(&d, k.id, k.x, k.y, k.w, k.h);
    } else {
      // The inputs carry their own variant flag. If it differs from the one used for the build,
      // entries for controls that were never made are skipped.
      ApplyPlacement(d, p);
    }
  }
  // Must come before the fonts are fitted, because FitFont measures with the text format these
  // looks give a control.
  ApplyControlLooks(s);
  // The language picker's list opens over the rows below it, most of the
  // panel's height, so that many languages are in view at once.
  if (CDXUTComboBox* picker = s->listPanel.GetComboBox(IDC_LIST_LANGUAGE)) {
    // In a panel 900 high the list opens 675 pixels deep; below a panel height of 267 the minimum
    // of 200 takes over.
    picker->SetDropHeight(std::max(200, s->listPanel.GetHeight() * 3 / 4));
  }
  // ApplyControlLooks does not cover the language bar. The font slot follows the button size
  // chosen by LanguageBarPlaces.
  const int languageFont = g.languageButtonSize == kLanguageButtonLarge ? 1 : 0;
  for (auto& c : s->languageBar.Controls()) SetFontAll(c.get(), languageFont);

  FitPlans(s, g.fonts, false, LanguageFace(in.language), kFitStartHeight, PortraitRatio(in));

  // Fields that start empty on every layout, and drags that end with it.
  if (CDXUTIMEEditBox* e = s->reservePopup.GetIMEEditBox(IDC_RESERVE_NAME)) e->SetText(u"");
  // A new layout drops whatever was typed here, so a password does not stay in the box across one.
  if (CDXUTEditBox* e = s->lockPopup.GetEditBox(IDC_LOCK_PASSWORD)) e->ClearText();
  if (CDXUTEditBox* e = s->settingsPopup.GetEditBox(IDC_SETTINGS_ADDRESS)) e->ClearText();
  for (int id : {IDC_SETTINGS_PITCH, IDC_SETTINGS_TEMPO}) {
    if (CDXUTSlider* sl = s->settingsPopup.GetSlider(id)) sl->ReleaseDrag();
  }
  // The builder's caption is only a first value; from the first layout on the title comes from
  // SettingsPopupTitle.
  if (CDXUTStatic* t = s->settingsPopup.GetStatic(IDC_SETTINGS_TITLE)) t->SetText(SettingsPopupTitle());
  if (CDXUTStatic* t = s->settingsPopup.GetStatic(IDC_SETTINGS_ADDRESS_LABEL)) t->SetText(Translate(u"IP Address"));
  if (CDXUTStatic* t = s->listPanel.GetStatic(IDC_LIST_MESSAGE)) t->SetText(u"");

  // Only the tab bar (and the language bar when it has buttons) stays up; the
  // page logic shows the rest again.
  for (CSongDXUTDialog* d : {&s->transportBar, &s->mixerPanel, &s->reservePopup, &s->lockPopup, &s->settingsPopup,
                             &s->queueItemPopup, &s->keyboard}) {
    d->SetVisible(false);
  }
  s->tabBar.SetVisible(true);
  // Other than the tab bar, this is the only dialog that can be up when the function returns.
  s->languageBar.SetVisible(!s->languageBar.Controls().empty());
  s->listPanel.SetVisible(false);
  // From here on RefitBarsAndPopups may run; before this the stored inputs mean nothing.
  s->laidOut = true;
}

// The lighter step after a change of language: it refits the marked fonts and places the buttons
// of the two bars again. Dialog visibility, typed text and the places of the dialogs themselves
// stay as they are.
void RefitBarsAndPopups(CScreenDialogs* s) {
  if (s == nullptr || !s->built || !s->laidOut) return;
  // Works on a copy, so the stored inputs keep the language of the last full layout.
  ScreenLayoutInputs in = s->inputs;
  in.language = InterfaceLanguage();
  const ScreenGeometry g = ComputeScreenGeometry(in);
  const bool chinese = IsChineseLanguage(in.language);
  // The language decides here, not the variant the dialogs were built with. Chinese starts from
  // its own height, and the ratio of 0.0 rules out the condensed width even on a tall screen.
  FitPlans(s, g.fonts, true, LanguageFace(in.language), chinese ? kFitStartHeightChinese : kFitStartHeight,
           chinese ? 0.0 : PortraitRatio(in));
  // Also shows or hides the individual buttons again, from the stored feature bits.
  ApplyPlacement(s->tabBar, g.Of(ScreenDialog::kTabBar));
  ApplyPlacement(s->transportBar, g.Of(ScreenDialog::kTransportBar));
}
