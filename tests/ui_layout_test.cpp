// The screen layout on the null device (its fonts measure exactly their
// height, so a fitted font is as high as its target, or 14 when the target is
// smaller): regions, dialogs, tab and transport slots with hidden buttons
// taking none, the popups' units, the keyboard rows, font fitting and
// condensing, overlay fonts, the language bar, the per-layout resets, the row
// lines and the JSON dump.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/temp_dir.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/gfx/null_device.h"
#include "ui/gfx/png_file.h"
#include "ui/screen_dump.h"
#include "ui/screen_grid.h"
#include "ui/screen_layout.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/caption_fit.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/image_button.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/radio_button.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"

namespace {

using gfx::MakeRect;
using gfx::Rect;

// Gives a dialog's place as edges, so it compares directly with the brace-written rectangles of
// the cases. MakeRect takes a left, a top, a width and a height, while Rect's own fields are left,
// top, right and bottom: MakeRect(160, 0, 1600, 80) equals Rect{160, 0, 1760, 80}.
Rect RectOf(const CDXUTDialog& d) {
  int x = 0, y = 0;
  d.GetLocation(&x, &y);
  return MakeRect(x, y, d.GetWidth(), d.GetHeight());
}

// A whole set of screen dialogs, built and laid out once by the constructor on a null device of
// the given size. A test reads or changes s_ directly. To lay out again under other conditions it
// changes in_ and calls Relayout().
class Screen {
 public:
  // The order matters: the manager gets its device and the reset before the dialogs are built on
  // it, and the layout needs built dialogs. The interface language is copied into the inputs here,
  // so a test that wants another language at the first layout must set it before making a Screen.
  Screen(int w, int h, bool chinese, int featureBits = 0) : device_(w, h) {
    manager_.OnD3D9CreateDevice(&device_);
    manager_.OnD3D9ResetDevice();
    ScreenBuildOptions o;
    o.chineseVariant = chinese;
    // A path with no file behind it. The build still succeeds, as the tests of built_ show, and
    // the list rows get their own face colours instead of a picture.
    o.listRowPicture = "/nonexistent/ListSub.jpg";
    built_ = BuildScreenDialogs(&s_, &manager_, o);
    in_.width = w;
    in_.height = h;
    in_.featureBits = featureBits;
    in_.chineseVariant = chinese;
    in_.language = InterfaceLanguage();
    LayoutScreen(&s_, in_);
  }
  // Focus and interface language are shared by the whole process, so both are put back for the
  // next test. The body runs before the members are destroyed, so focus is dropped while the
  // dialogs' controls still exist.
  ~Screen() {
    CDXUTDialog::ClearFocus();
    SetInterfaceLanguageIndex(kLanguageEnglish);
  }
  // Runs the layout once more with in_ as it stands now. The language in it stays the one read at
  // construction unless the test changes it.
  void Relayout() { LayoutScreen(&s_, in_); }

  // Public, since the tests look into the dialogs and their regions and change them by hand.
  CScreenDialogs s_;
  ScreenLayoutInputs in_;
  // Declared before manager_, which is given its address. Members are destroyed in reverse order,
  // so the device outlives the manager.
  gfx::NullDevice device_;
  CDXUTDialogResourceManager manager_;
  bool built_ = false;
};

// For a font index the dialog does not have, this returns a description that matches no expected
// font, so a test fails with readable numbers instead of dereferencing null.
gfx::FontDesc FontOf(const CDXUTDialog& d, unsigned index) {
  DXUTFontNode* n = d.GetFont(index);
  return n ? n->desc : gfx::FontDesc{u"none", -1, -1, -1};
}

TEST(ScreenLayout, RegionsAndDialogPlacesAtThreeSizes) {
  // Each rectangle is left, top, right, bottom. The numbers follow from twelfths of the screen,
  // cut to whole pixels: at 1024 × 768 the side margin is 1024 / 12 = 85 and the centre starts at
  // 768 / 12 = 64. The header ends 10 pixels above it, at 54, and the footer starts 10 below the
  // centre's end, 704 + 10 = 714.
  struct Case {
    int w, h;
    // popup is a sixth of the width in from each side, three hundredths of the centre's height
    // below its top and six tenths of it high: at 1080 high, 90 + 27 = 117 and 117 + 540 = 657.
    // box leaves a fifth of the screen free on each side, from 384, 216 to 1536, 864 on 1920 ×
    // 1080.
    Rect header, centre, footer, popup, box, keyboard;
  } cases[] = {
      {1920,
       1080,
       {160, 0, 1760, 80},
       {160, 90, 1760, 990},
       {160, 1000, 1760, 1080},
       {320, 117, 1600, 657},
       {384, 216, 1536, 864},
       {160, 760, 1760, 1080}},
      {1024,
       768,
       {85, 0, 939, 54},
       {85, 64, 939, 704},
       {85, 714, 939, 768},
       {170, 83, 850, 467},
       {204, 153, 818, 613},
       {85, 552, 939, 768}},
      {1080,
       1920,
       {90, 0, 990, 150},
       {90, 160, 990, 1760},
       {90, 1770, 990, 1920},
       {180, 208, 900, 1168},
       {216, 384, 864, 1536},
       {90, 1320, 990, 1920}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen sc(c.w, c.h, false);
    ASSERT_TRUE(sc.built_);
    const ScreenRegions& r = sc.s_.regions;
    EXPECT_EQ(r.header, c.header);
    EXPECT_EQ(r.centre, c.centre);
    EXPECT_EQ(r.footer, c.footer);
    // The reserve and lock popups share one rectangle. The settings and queue item popups share
    // centreBox, which is taken from the whole screen and not from the centre region.
    EXPECT_EQ(r.reservePopup, c.popup);
    EXPECT_EQ(r.lockPopup, c.popup);
    EXPECT_EQ(r.centreBox, c.box);
    // From here on it is the dialogs that are measured, not the regions, so a region worked out
    // well but never applied to its dialog fails too.
    EXPECT_EQ(RectOf(sc.s_.tabBar), c.header);
    EXPECT_EQ(RectOf(sc.s_.transportBar), c.footer);
    EXPECT_EQ(RectOf(sc.s_.listPanel), c.centre);
    EXPECT_EQ(RectOf(sc.s_.mixerPanel), c.centre);
    EXPECT_EQ(RectOf(sc.s_.reservePopup), c.popup);
    EXPECT_EQ(RectOf(sc.s_.lockPopup), c.popup);
    EXPECT_EQ(RectOf(sc.s_.settingsPopup), c.box);
    EXPECT_EQ(RectOf(sc.s_.queueItemPopup), c.box);
    // The keyboard: the footer's width, four footers high, ending at the footer's bottom.
    EXPECT_EQ(RectOf(sc.s_.keyboard), c.keyboard);
  }
}

TEST(ScreenLayout, BackgroundsBordersAndWhatStaysVisible) {
  Screen sc(1920, 1080, false);
  // Colours are 0xAARRGGBB. The bars and panels take the border's blue at alpha 0x50. The popups
  // and the keyboard share one dark grey, at alpha 0xB4 for the popups and opaque for the
  // keyboard.
  struct Case {
    ScreenDialog d;
    gfx::Color background;
    bool border, rowLines;
  } cases[] = {
      {ScreenDialog::kTabBar, 0x50628ACE, true, false},
      {ScreenDialog::kTransportBar, 0x50628ACE, true, false},
      {ScreenDialog::kListPanel, 0x50628ACE, true, true},
      {ScreenDialog::kMixerPanel, 0x50628ACE, true, false},
      {ScreenDialog::kReservePopup, 0xB4202020, false, false},
      {ScreenDialog::kLockPopup, 0xB4202020, false, false},
      {ScreenDialog::kSettingsPopup, 0xB4202020, false, false},
      {ScreenDialog::kQueueItemPopup, 0xB4202020, false, false},
      {ScreenDialog::kKeyboard, 0xFF202020, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ScreenDialogName(c.d)));
    const CSongDXUTDialog& d = sc.s_.Get(c.d);
    gfx::Color corners[4];
    // A dialog's background has one colour for each corner. All four must be equal, as a single
    // differing corner would draw a gradient.
    d.GetBackgroundColors(corners);
    for (gfx::Color k : corners) EXPECT_EQ(k, c.background);
    EXPECT_EQ(d.DrawsBorder(), c.border);
    EXPECT_EQ(d.DrawsRowLines(), c.rowLines);
    // The border colour is set on every dialog of the table, also on the popups, which draw no
    // border.
    EXPECT_EQ(d.BorderColor(), 0xFF628ACEu);
    // After a layout the tab bar is the one dialog of this table that shows; the others wait to be
    // opened.
    EXPECT_EQ(d.GetVisible(), c.d == ScreenDialog::kTabBar);
  }
  // Outside the Chinese variant the language bar has no buttons and stays hidden.
  EXPECT_TRUE(sc.s_.languageBar.Controls().empty());
  EXPECT_FALSE(sc.s_.languageBar.GetVisible());
  EXPECT_FALSE(sc.s_.languageBar.DrawsBorder());
}

// Expected left edges of shown tabs in order; hidden ones are named apart.
struct SlotCase {
  const char* name;
  bool chinese;
  int featureBits;
  // Goes into the inputs' mixerWebDialog. It brings the mixer tab (id 22) when no feature bit is
  // set at all; with other bits set but not the mixer's, as in the case with bits 2, the tab stays
  // hidden.
  bool webDialog;
  // The width each shown tab gets: the bar's width less its margin, shared among the shown tabs
  // and cut to whole pixels. With 1600 − 96 = 1504, six tabs get 250, seven get 214 and eight get
  // 188.
  int slot;
  std::vector<std::pair<int, int>> shown;  // id, x
  std::vector<int> hidden;
};

TEST(ScreenLayout, TabWidthsWithAndWithoutTheMixerTab) {
  // 1920: header 1600 wide, margin 96, first tab at 49, 78 high at y 1.
  const SlotCase cases[] = {
      {"no mixer",
       false,
       0,
       false,
       214,
       {{4, 49}, {6, 263}, {7, 477}, {5, 691}, {8, 905}, {24, 1119}, {23, 1333}},
       {22}},
      {"mixer bit",
       false,
       1,
       false,
       188,
       {{4, 49}, {6, 237}, {7, 425}, {5, 613}, {8, 801}, {24, 989}, {22, 1177}, {23, 1365}},
       {}},
      {"no bits, web dialog",
       false,
       0,
       true,
       188,
       {{4, 49}, {6, 237}, {7, 425}, {5, 613}, {8, 801}, {24, 989}, {22, 1177}, {23, 1365}},
       {}},
      {"bits without mixer, web dialog",
       false,
       2,
       true,
       214,
       {{4, 49}, {6, 263}, {7, 477}, {5, 691}, {8, 905}, {24, 1119}, {23, 1333}},
       {22}},
      // The Chinese variant hides Index: Queue moves into its slot.
      {"chinese", true, 0, false, 250, {{4, 49}, {6, 299}, {7, 549}, {8, 799}, {24, 1049}, {23, 1299}}, {5, 22}},
      {"chinese mixer",
       true,
       1,
       false,
       214,
       {{4, 49}, {6, 263}, {7, 477}, {8, 691}, {24, 905}, {22, 1119}, {23, 1333}},
       {5}},
  };
  // Each left edge is the one before plus the slot: with seven tabs 49, 49 + 214 = 263, 263 + 214
  // = 477. The first one, 49, is half the margin of 96 plus 1 pixel.
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen sc(1920, 1080, c.chinese, c.featureBits);
    // The constructor has already laid the screen out without this flag, so the change needs a
    // second layout to show.
    sc.in_.mixerWebDialog = c.webDialog;
    sc.Relayout();
    for (auto [id, x] : c.shown) {
      CDXUTButton* b = sc.s_.tabBar.GetButton(id);
      ASSERT_NE(b, nullptr) << id;
      EXPECT_TRUE(b->GetVisible()) << id;
      EXPECT_EQ(b->GetRect(), MakeRect(x, 1, c.slot, 78)) << id;
    }
    // A hidden tab is still a control of the bar: it can be looked up by its id and merely takes
    // no slot.
    for (int id : c.hidden) EXPECT_FALSE(sc.s_.tabBar.GetButton(id)->GetVisible()) << id;
  }
}

// The transport bar shares out its width as the tab bar does, with a smaller margin: 1600 − 24 =
// 1576 gives 315 for five buttons and 225 for seven. transportSlots must hold the number of
// buttons that show.
TEST(ScreenLayout, TransportButtonsFiveOrSevenWithCallAndRecordFirst) {
  {
    Screen sc(1920, 1080, false, 0);
    // 1600 wide, margin 24: five slots of 315 from x 13.
    int x = 13;
    // The ids are listed in the order of their places on the bar, so x can simply grow by one slot
    // per turn.
    for (int id : {9, 10, 11, 12, 13}) {
      EXPECT_EQ(sc.s_.transportBar.GetButton(id)->GetRect(), MakeRect(x, 1, 315, 78)) << id;
      x += 315;
    }
    EXPECT_FALSE(sc.s_.transportBar.GetButton(IDC_TRANSPORT_CALL)->GetVisible());
    EXPECT_FALSE(sc.s_.transportBar.GetButton(IDC_TRANSPORT_RECORD)->GetVisible());
    EXPECT_EQ(sc.s_.transportSlots, 5);
  }
  {
    Screen sc(1920, 1080, false, kFeatureCall | kFeatureRecord);
    int x = 13;
    // The two optional buttons come before the five fixed ones, so turning them on moves and
    // narrows all the others.
    for (int id : {26, 25, 9, 10, 11, 12, 13}) {
      CDXUTButton* b = sc.s_.transportBar.GetButton(id);
      EXPECT_TRUE(b->GetVisible()) << id;
      EXPECT_EQ(b->GetRect(), MakeRect(x, 1, 225, 78)) << id;
      x += 225;
    }
    EXPECT_EQ(sc.s_.transportSlots, 7);
  }
  {
    // Only the record bit: six slots, Record first.
    Screen sc(1024, 768, false, kFeatureRecord);
    // 854 wide, margin 12: slots of 140 from x 7, 52 high.
    EXPECT_FALSE(sc.s_.transportBar.GetButton(IDC_TRANSPORT_CALL)->GetVisible());
    // 854 − 12 = 842 shared by six is 140, and half the margin plus 1 gives the first x, 7. The
    // next button then starts at 7 + 140 = 147.
    EXPECT_EQ(sc.s_.transportBar.GetButton(IDC_TRANSPORT_RECORD)->GetRect(), MakeRect(7, 1, 140, 52));
    EXPECT_EQ(sc.s_.transportBar.GetButton(IDC_TRANSPORT_RESTART)->GetRect(), MakeRect(147, 1, 140, 52));
  }
}

// A refit takes nothing but the dialogs, so it must work from the inputs kept in them.
TEST(ScreenLayout, RefitPlacesTheBarsAgainFromTheirInputs) {
  Screen sc(1920, 1080, false, 0);
  // Moved out of place by hand: the refit must set every button's place anew, not just its width.
  sc.s_.tabBar.GetButton(IDC_TAB_HOME)->SetLocation(0, 40);
  // Changes the copy kept in the dialogs and not sc.in_, because that copy is what
  // RefitBarsAndPopups reads. The mixer bit makes eight tabs of 188, and the call bit makes six
  // transport slots of 1576 / 6 = 262.
  sc.s_.inputs.featureBits = kFeatureMixer | kFeatureCall;
  RefitBarsAndPopups(&sc.s_);
  EXPECT_EQ(sc.s_.tabBar.GetButton(IDC_TAB_HOME)->GetRect(), MakeRect(49, 1, 188, 78));
  EXPECT_TRUE(sc.s_.tabBar.GetButton(IDC_TAB_MIXER)->GetVisible());
  EXPECT_TRUE(sc.s_.transportBar.GetButton(IDC_TRANSPORT_CALL)->GetVisible());
  EXPECT_EQ(sc.s_.transportBar.GetButton(IDC_TRANSPORT_CALL)->GetRect(), MakeRect(13, 1, 262, 78));
}

// Cells are given in grid units, and a position and a size are each cut to whole pixels by
// themselves. Rounding either one differently shifts controls by a pixel.
TEST(ScreenLayout, ListAndMixerPanelCellsOnTheGrid) {
  Screen sc(1920, 1080, false);
  // Centre 1600 × 900: a column is 32 pixels, a row 37.5.
  const ScreenGrid g(1600, 900);
  // If the product came out a hair below 928 in floating point, cutting it would give 927 and put
  // the language box one pixel off.
  EXPECT_EQ(g.Column(29), 928);  // whole-number arithmetic: 29 · 0.02 · 1600 is 928 exactly
  EXPECT_EQ(g.Row(3), 112);
  CDXUTDialog& p = sc.s_.listPanel;
  // Column 9 is 9 · 32 = 288 and three columns are 96. One row's height is 37.5 cut to 37, while
  // two rows give a full 75.
  EXPECT_EQ(p.GetButton(IDC_LIST_M)->GetRect(), MakeRect(288, 0, 96, 37));
  EXPECT_EQ(p.GetIMEEditBox(IDC_LIST_SEARCH)->GetRect(), MakeRect(288, 37, 608, 75));
  EXPECT_EQ(p.GetComboBox(IDC_LIST_LANGUAGE)->GetRect(), MakeRect(928, 37, 320, 75));
  // Row 5 is 187.5, cut to 187, and sixteen rows are exactly 600. The bar thus ends at 787, where
  // the page-down button starts (row 21, 787.5 cut).
  EXPECT_EQ(p.GetScrollBar(IDC_LIST_SCROLL)->GetRect(), MakeRect(1472, 187, 96, 600));
  EXPECT_EQ(p.GetButton(IDC_LIST_PAGE_DOWN)->GetRect(), MakeRect(1472, 787, 96, 75));
  // Row 9 at grid row 21; its first and second lines are one row each.
  EXPECT_EQ(p.GetButton(IDC_LIST_ROW_INDEX + 9)->GetRect(), MakeRect(32, 787, 224, 75));
  // The ids of a list row's controls are a base id plus the row's number from 0, and list row n
  // starts at grid row 3 + 2 · n. For row 9 the first line is at row 21, y 787, and the second at
  // row 22, 22 · 37.5 = 825. The first is 37 high and ends at 824, so one pixel stays free between
  // them.
  EXPECT_EQ(p.GetStatic(IDC_LIST_ROW_CUSTOMER + 9)->GetRect(), MakeRect(608, 787, 832, 37));
  EXPECT_EQ(p.GetStatic(IDC_LIST_ROW_ARTIST + 9)->GetRect(), MakeRect(608, 825, 832, 37));
  EXPECT_EQ(p.GetImageButton(IDC_LIST_ROW_SELECT)->GetRect(), MakeRect(288, 112, 1152, 75));
  EXPECT_EQ(p.GetStatic(IDC_LIST_ROW_ARTIST)->m_Elements[0].dwTextFormat,
            gfx::DT_RIGHT | gfx::DT_BOTTOM | gfx::DT_WORDBREAK);
  EXPECT_EQ(p.GetStatic(IDC_LIST_ROW_ARTIST)->m_Elements[0].FontColor.States[DXUT_STATE_NORMAL], 0xFF00FFFFu);
  // A button has two elements, each with a font colour per state, so the pressed colour of the
  // second is set apart from that of the first.
  EXPECT_EQ(p.GetButton(IDC_LIST_ROW_PLUS + 2)->m_Elements[1].FontColor.States[DXUT_STATE_PRESSED], 0xFFFFFF00u);
  CDXUTDialog& m = sc.s_.mixerPanel;
  // The mixer's rows follow the same rule of base id plus row number, so row 5 must be the one
  // named "Mic #5".
  EXPECT_EQ(m.GetStatic(IDC_MIXER_ROW_NAME + 1)->GetText(), u"Radio Mic #1");
  EXPECT_EQ(m.GetStatic(IDC_MIXER_ROW_NAME + 5)->GetText(), u"Mic #5");
  EXPECT_EQ(m.GetButton(IDC_MIXER_ROW_BUTTON)->GetText(), u"RGB Ligths");
  EXPECT_FALSE(m.GetButton(IDC_MIXER_ROW_BUTTON)->GetEnabled());
  EXPECT_EQ(m.GetButton(IDC_MIXER_ROW_BUTTON)->m_Elements[0].iFont, 4);
  EXPECT_EQ(m.GetButton(IDC_MIXER_CALL)->GetRect(), MakeRect(32, 787, 352, 75));
}

TEST(ScreenLayout, PopupUnitsAndTruncation) {
  {
    Screen sc(1920, 1080, false);
    // Reserve: 1280 × 540, L 128, J 90, rows from 45, s = 544, buttons from 256 at 427.
    CDXUTDialog& r = sc.s_.reservePopup;
    // L is a tenth of the popup's width and J a sixth of its height. A row starts J below the one
    // before: the song at 45, the name at 45 + 90 = 135. Fields start at 3 · L = 384 and are 6 · L
    // = 768 wide.
    EXPECT_EQ(r.GetStatic(IDC_RESERVE_SONG)->GetRect(), MakeRect(384, 45, 768, 90));
    EXPECT_EQ(r.GetIMEEditBox(IDC_RESERVE_NAME)->GetRect(), MakeRect(384, 135, 768, 81));
    EXPECT_EQ(r.GetButton(IDC_RESERVE_PITCH_DOWN)->GetRect(), MakeRect(384, 238, 115, 76));
    // Within the row that starts at 225 the slider is set in by a quarter of J, 225 + 22 = 247.
    // Its width is 4 · L = 512, so it ends at 1056, before the button at 1094.
    EXPECT_EQ(r.GetSlider(IDC_RESERVE_PITCH)->GetRect(), MakeRect(544, 247, 512, 63));
    EXPECT_EQ(r.GetButton(IDC_RESERVE_PITCH_UP)->GetRect(), MakeRect(1094, 238, 115, 76));
    EXPECT_EQ(r.GetButton(IDC_RESERVE_TEMPO_UP)->GetRect(), MakeRect(1094, 328, 115, 76));
    // Three buttons of 2 · L = 256 are centred as a group: (1280 − 768) / 2 = 256 is where the
    // first one starts.
    EXPECT_EQ(r.GetButton(IDC_RESERVE_RESERVE)->GetRect(), MakeRect(256, 427, 256, 85));
    EXPECT_EQ(r.GetButton(IDC_RESERVE_FAVORITE)->GetRect(), MakeRect(512, 427, 256, 85));
    EXPECT_TRUE(r.GetButton(IDC_RESERVE_FAVORITE)->GetVisible());
    EXPECT_EQ(r.GetButton(IDC_RESERVE_CANCEL)->GetRect(), MakeRect(768, 427, 256, 85));
    // Lock: J 67, t 33, buttons at 33 + 335 + 16.
    CDXUTDialog& l = sc.s_.lockPopup;
    // Here J is an eighth of the height, 67.5 cut to 67 before it is multiplied: three units down
    // is 33 + 3 · 67 = 234, where the password field stands, and not 235.
    EXPECT_EQ(l.GetButton(IDC_LOCK_RESET)->GetRect(), MakeRect(448, 100, 384, 63));
    EXPECT_EQ(l.GetEditBox(IDC_LOCK_PASSWORD)->GetRect(), MakeRect(512, 234, 256, 60));
    EXPECT_EQ(l.GetButton(IDC_LOCK_CANCEL)->GetRect(), MakeRect(768, 384, 256, 63));
    // Settings: 1152 × 648, L 115, J 81.
    CDXUTDialog& st = sc.s_.settingsPopup;
    // The title starts at three and a half L, 402.5 cut to 402. The address field starts at 3 ·
    // 115 = 345, six J down at 486.
    EXPECT_EQ(st.GetStatic(IDC_SETTINGS_TITLE)->GetRect(), MakeRect(402, 0, 460, 81));
    EXPECT_EQ(st.GetSlider(IDC_SETTINGS_PITCH)->GetRect(), MakeRect(460, 89, 460, 60));
    EXPECT_EQ(st.GetRadioButton(IDC_SETTINGS_RIGHT)->GetRect(), MakeRect(805, 259, 230, 48));
    EXPECT_EQ(st.GetEditBox(IDC_SETTINGS_ADDRESS)->GetRect(), MakeRect(345, 486, 575, 81));
    EXPECT_EQ(st.GetButton(IDC_SETTINGS_CANCEL)->GetRect(), MakeRect(575, 567, 230, 64));
    // Queue item: L 115, J 108, buttons 345 × 102.
    CDXUTDialog& q = sc.s_.queueItemPopup;
    // Two columns, starting at 2 · L = 230 and 5 · L = 575. Each button is 3 · L wide, so the
    // columns touch.
    EXPECT_EQ(q.GetButton(IDC_QUEUE_TOP)->GetRect(), MakeRect(230, 108, 345, 102));
    EXPECT_EQ(q.GetButton(IDC_QUEUE_DOWN)->GetRect(), MakeRect(575, 216, 345, 102));
    EXPECT_EQ(q.GetButton(IDC_QUEUE_CANCEL)->GetRect(), MakeRect(575, 432, 345, 102));
    EXPECT_TRUE(q.GetButton(IDC_QUEUE_BOTTOM)->GetVisible());
  }
  {
    Screen sc(1920, 1080, true);
    CDXUTDialog& r = sc.s_.reservePopup;
    EXPECT_FALSE(r.GetButton(IDC_RESERVE_FAVORITE)->GetVisible());
    // Without the favourite button the other two close up and are centred again: (1280 − 512) / 2
    // = 384, and the second at 384 + 256 = 640.
    EXPECT_EQ(r.GetButton(IDC_RESERVE_RESERVE)->GetRect(), MakeRect(384, 427, 256, 85));
    EXPECT_EQ(r.GetButton(IDC_RESERVE_CANCEL)->GetRect(), MakeRect(640, 427, 256, 85));
    CDXUTDialog& q = sc.s_.queueItemPopup;
    // With three buttons gone, the one on top leaves its column for the middle of the popup: 3.5 ·
    // 115 = 402.
    for (int id : {IDC_QUEUE_BOTTOM, IDC_QUEUE_UP, IDC_QUEUE_DOWN}) EXPECT_FALSE(q.GetButton(id)->GetVisible());
    EXPECT_EQ(q.GetButton(IDC_QUEUE_TOP)->GetRect(), MakeRect(402, 216, 345, 102));
    EXPECT_EQ(sc.s_.settingsPopup.GetRadioButton(IDC_SETTINGS_LEFT)->GetText(), u"T1");
  }
}

// Each of the four rows must fill thirty units. The first has 13 keys of 2 units and a BackSpace
// of 4. The others are 3 + 12 · 2 + 3, 4 + 11 · 2 + 4 and 5 + 10 · 2 + 5.
TEST(ScreenLayout, KeyboardRowsOfThirtyUnits) {
  Screen sc(1920, 1080, false);
  CDXUTDialog& k = sc.s_.keyboard;
  // 1600 × 320: a unit is 53.33 pixels, a row 80.
  EXPECT_EQ(k.GetButton(IDC_KEY_FIRST)->GetRect(), MakeRect(0, 0, 106, 80));
  // BackSpace starts at unit 26, 26 · 53.33 = 1386.67 cut to 1386, and is 213.33 wide, cut to 213.
  // It ends at 1599, one pixel short of the edge.
  EXPECT_EQ(k.GetButton(IDC_KEY_BACKSPACE)->GetRect(), MakeRect(1386, 0, 213, 80));
  EXPECT_EQ(k.GetButton(IDC_KEY_ROW1_FIRST)->GetRect(), MakeRect(0, 80, 160, 80));
  EXPECT_EQ(k.GetButton(IDC_KEY_ROW1_LAST)->GetRect(), MakeRect(1440, 80, 160, 80));
  EXPECT_EQ(k.GetButton(IDC_KEY_CAPS)->GetRect(), MakeRect(0, 160, 213, 80));
  EXPECT_EQ(k.GetButton(IDC_KEY_ENTER)->GetRect(), MakeRect(1386, 160, 213, 80));
  EXPECT_EQ(k.GetButton(IDC_KEY_SHIFT)->GetRect(), MakeRect(0, 240, 266, 80));
  EXPECT_EQ(k.GetButton(IDC_KEY_SPACE)->GetRect(), MakeRect(1333, 240, 266, 80));
  // Creation captions, and every key in font 1.
  const std::pair<int, std::u16string> captions[] = {
      {190, u"`"},     {199, u"9"},     {200, u"0"}, {202, u"="},    {203, u"BackSpace"}, {204, u""},
      {205, u"Q"},     {216, u"]"},     {217, u"|"}, {218, u"Caps"}, {219, u"A"},         {229, u"'"},
      {230, u"Enter"}, {231, u"Shift"}, {232, u"Z"}, {241, u"/"},    {242, u"Space"}};
  for (const auto& [id, text] : captions) EXPECT_EQ(k.GetButton(id)->GetText(), text) << id;
  // 14 keys in each of the first two rows, then 13 and 12.
  EXPECT_EQ(k.Controls().size(), 53u);
  for (const auto& c : k.Controls()) {
    EXPECT_EQ(c->m_Elements[0].iFont, 1);
    EXPECT_EQ(c->m_Elements[1].iFont, 1);
  }
}

// A font's height is a share of the control it is for, cut to whole pixels. For the panels, font 2
// is seven tenths of two rows: 75 · 0.7 = 52.5, so 52.
TEST(ScreenLayout, FittedFontsAndPortraitCondensing) {
  {
    Screen sc(1920, 1080, false);
    // Tab height 78: 0.6 → 46. Panels: two rows 75 → 37, 52, 45, 30. Keyboard row 80 → 48.
    EXPECT_EQ(FontOf(sc.s_.tabBar, 1), (gfx::FontDesc{u"Arial", 0, 46, 400}));
    EXPECT_EQ(FontOf(sc.s_.transportBar, 1).height, 46);
    EXPECT_EQ(FontOf(sc.s_.transportBar, 2).height, 39);
    EXPECT_EQ(FontOf(sc.s_.listPanel, 1).height, 37);
    EXPECT_EQ(FontOf(sc.s_.listPanel, 2).height, 52);
    EXPECT_EQ(FontOf(sc.s_.listPanel, 3).height, 45);
    EXPECT_EQ(FontOf(sc.s_.listPanel, 4).height, 30);
    // Font 5 has a size of its own and does not follow the panel's rows.
    EXPECT_EQ(FontOf(sc.s_.listPanel, 5), (gfx::FontDesc{u"Courier New", 0, 16, 400}));
    EXPECT_EQ(FontOf(sc.s_.mixerPanel, 2).height, 52);
    EXPECT_EQ(FontOf(sc.s_.keyboard, 1).height, 48);
    // The popups' font 1 is half of the popup's own J: 90 gives 45, 67 gives 33, 81 gives 40 and
    // 108 gives 54.
    EXPECT_EQ(FontOf(sc.s_.reservePopup, 1).height, 45);
    EXPECT_EQ(FontOf(sc.s_.lockPopup, 1).height, 33);
    EXPECT_EQ(FontOf(sc.s_.settingsPopup, 1).height, 40);
    EXPECT_EQ(FontOf(sc.s_.queueItemPopup, 1).height, 54);
  }
  {
    // A target below 14 stays at the start height.
    Screen sc(640, 360, false);
    // At 360 high the centre has 300 pixels and two rows take 25. Four tenths of that is 10, which
    // is below the start height.
    EXPECT_EQ(FontOf(sc.s_.listPanel, 4).height, 14);
  }
  {
    // In portrait the fitted fonts get a set width of 8 instead of the natural 0, which draws them
    // narrower.
    Screen sc(1080, 1920, false);
    for (ScreenDialog d :
         {ScreenDialog::kTabBar, ScreenDialog::kTransportBar, ScreenDialog::kReservePopup, ScreenDialog::kLockPopup,
          ScreenDialog::kSettingsPopup, ScreenDialog::kQueueItemPopup, ScreenDialog::kKeyboard}) {
      EXPECT_EQ(FontOf(sc.s_.Get(d), 1).width, 8) << ScreenDialogName(d);
    }
    for (unsigned f = 1; f <= 4; ++f) {
      EXPECT_EQ(FontOf(sc.s_.listPanel, f).width, 8) << f;
      EXPECT_EQ(FontOf(sc.s_.mixerPanel, f).width, 8) << f;
    }
    EXPECT_EQ(FontOf(sc.s_.transportBar, 2).width, 8);
    // A Chinese interface: the bars and popups lose the condensing at the next
    // re-fit, start at 16 and take the language's face; the panels keep theirs.
    SetInterfaceLanguageIndex(kLanguageSimplifiedChinese);
    // Needed for the new language to reach the fonts here. The two panels are not part of this
    // refit, which is why the list panel below still has its old width and face.
    RefitBarsAndPopups(&sc.s_);
    EXPECT_EQ(FontOf(sc.s_.tabBar, 1).width, 0);
    EXPECT_EQ(FontOf(sc.s_.tabBar, 1).face, u"Noto Sans CJK SC Regular");
    EXPECT_EQ(FontOf(sc.s_.reservePopup, 1).width, 0);
    EXPECT_EQ(FontOf(sc.s_.listPanel, 1).width, 8);
    EXPECT_EQ(FontOf(sc.s_.listPanel, 1).face, u"Arial");
  }
}

TEST(ScreenLayout, ChineseVariantLayoutEndsWithTheLanguagesRefit) {
  // In portrait, with Traditional Chinese: the reset's caption refresh already
  // un-condenses the bars; the list panel takes the face at the layout.
  SetInterfaceLanguageIndex(kLanguageTraditionalChinese);
  // Made after the language is set, as the constructor's layout has to see it already.
  Screen sc(1080, 1920, true);
  EXPECT_EQ(FontOf(sc.s_.tabBar, 1).width, 0);
  EXPECT_EQ(FontOf(sc.s_.tabBar, 1).face, u"Noto Sans CJK TC Regular");
  // The list panel's face follows the language, yet its width of 8 stays, unlike the bars'.
  EXPECT_EQ(FontOf(sc.s_.listPanel, 1).width, 8);
  EXPECT_EQ(FontOf(sc.s_.listPanel, 1).face, u"Noto Sans CJK TC Regular");
  EXPECT_EQ(sc.s_.tabBar.GetButton(IDC_TAB_HOME)->GetText(), u"首頁");
}

// The expected heights are 6, 9⅓ and 12 hundredths of the screen's height, cut to whole pixels:
// 768 gives 46, 71 and 92. Where a width is set, it is 2, 2.5 and 3 hundredths of the screen's
// width: 1024 gives 20, 25 and 30.
TEST(ScreenLayout, OverlayFontsOnWideAndSquareScreens) {
  struct Case {
    int w, h;
    int widths[3], heights[3];
  } cases[] = {
      {1920, 1080, {0, 0, 0}, {64, 100, 129}},  // 16:9: natural widths
      {1024, 768, {20, 25, 30}, {46, 71, 92}},  // 4:3 (0.75): from both sizes
      {1080, 1920, {21, 27, 32}, {115, 179, 230}},
  };
  for (const Case& c : cases) {
    const auto fonts = OverlayFontDescs(c.w, c.h);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(fonts[std::size_t(i)], (gfx::FontDesc{u"Arial", c.widths[i], c.heights[i], 700}))
          << c.w << "x" << c.h << " font " << i;
    }
  }
}

TEST(ScreenLayout, LanguageBarButtonsAre128OnlyWithAMarginOf129) {
  // The bar stands in the margin right of the centre, a twelfth of the width. x is the margin's
  // left edge plus half the room left over: at 1920, 1760 + (160 − 128) / 2 = 1776, and at 1536,
  // 1408 + (128 − 64) / 2 = 1440.
  struct Case {
    int w, h;
    int size, x;
  } cases[] = {
      {1920, 1080, 128, 1776},  // margin 160
      {1548, 870, 128, 1419},   // margin 129
      {1536, 864, 64, 1440},    // margin 128: centred small buttons
      {1024, 768, 64, 949},     // margin 85
      {768, 1024, 64, 704},     // margin 64: no centring
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen sc(c.w, c.h, true);
    EXPECT_TRUE(sc.s_.languageBar.GetVisible());
    EXPECT_EQ(RectOf(sc.s_.languageBar).left, c.x);
    int y = 0;
    for (int id : {IDC_LANG_ENGLISH, IDC_LANG_SIMPLIFIED, IDC_LANG_TRADITIONAL}) {
      CDXUTButton* b = sc.s_.languageBar.GetButton(id);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetRect(), MakeRect(0, y, c.size, 64));
      // The wide buttons use the bar's font 1 and the narrow ones font 0. The height is 64 in both
      // cases.
      EXPECT_EQ(b->m_Elements[0].iFont, c.size == 128 ? 1 : 0);
      y += 64;
    }
  }
}

// Text and a pressed slider are set up by hand, then a layout with unchanged inputs must clear
// them: the reset does not depend on the size having changed.
TEST(ScreenLayout, EveryLayoutEmptiesTheFieldsAndEndsDrags) {
  Screen sc(1920, 1080, false);
  sc.s_.reservePopup.GetIMEEditBox(IDC_RESERVE_NAME)->SetText(u"Ann");
  sc.s_.lockPopup.GetEditBox(IDC_LOCK_PASSWORD)->SetText(u"1234");
  sc.s_.settingsPopup.GetEditBox(IDC_SETTINGS_ADDRESS)->SetText(u"10.0.0.7");
  sc.s_.listPanel.GetStatic(IDC_LIST_MESSAGE)->SetText(u"hello");
  // A finger down on the pitch slider of the open settings popup.
  CSongDXUTDialog& st = sc.s_.settingsPopup;
  st.SetVisible(true);
  CDXUTSlider* pitch = st.GetSlider(IDC_SETTINGS_PITCH);
  int x = 0, y = 0;
  st.GetLocation(&x, &y);
  const Rect r = pitch->GetRect();
  // Mouse events carry screen coordinates while a control's rectangle is relative to its dialog,
  // so the dialog's location is added. The 5 pixels bring the point inside the slider.
  st.MsgProc(gfx::MouseEvent(gfx::InputType::kMouseDown, gfx::MouseButton::kLeft, x + r.left + 5, y + r.top + 5));
  ASSERT_TRUE(pitch->IsPressed());
  sc.s_.listPanel.SetVisible(true);
  sc.s_.keyboard.SetVisible(true);

  sc.Relayout();
  EXPECT_EQ(sc.s_.reservePopup.GetIMEEditBox(IDC_RESERVE_NAME)->GetText(), u"");
  EXPECT_EQ(sc.s_.lockPopup.GetEditBox(IDC_LOCK_PASSWORD)->GetText(), u"");
  // The caret must go back with the text, or it would stand past the end of an empty field.
  EXPECT_EQ(sc.s_.lockPopup.GetEditBox(IDC_LOCK_PASSWORD)->GetCaret(), 0);
  EXPECT_EQ(sc.s_.settingsPopup.GetEditBox(IDC_SETTINGS_ADDRESS)->GetText(), u"");
  EXPECT_EQ(sc.s_.listPanel.GetStatic(IDC_LIST_MESSAGE)->GetText(), u"");
  EXPECT_FALSE(pitch->IsPressed());
  EXPECT_FALSE(st.GetVisible());
  EXPECT_FALSE(sc.s_.listPanel.GetVisible());
  EXPECT_FALSE(sc.s_.keyboard.GetVisible());
  EXPECT_TRUE(sc.s_.tabBar.GetVisible());
  // Emptying is for what was typed or reported; the fixed labels have their captions after the
  // layout.
  EXPECT_EQ(st.GetStatic(IDC_SETTINGS_TITLE)->GetText(), u"Control Setting");
  EXPECT_EQ(st.GetStatic(IDC_SETTINGS_ADDRESS_LABEL)->GetText(), u"IP Address");
}

TEST(ScreenLayout, OutlineAndRowLinesDrawnBeforeTheControls) {
  Screen sc(1920, 1080, false);
  CSongDXUTDialog& p = sc.s_.listPanel;
  // The points are in screen coordinates and form a single connected line, so the order of left
  // and right turns round from one row line to the next.
  const auto pts = p.RowLinePoints();
  ASSERT_EQ(pts.size(), 23u);
  // Centre at (160, 90), 1600 × 900: column 1 at 32, column 46 at 1472, row k at k · 37.5.
  const float l = 192, r = 1632;
  // Row lines run at grid rows 3, 5 and so on up to 23: row 3 is 90 + 112.5, cut to 202. Eleven
  // lines of two points make 22, and the last point is repeated as the 23rd.
  const std::pair<float, float> expected[] = {{l, 202}, {r, 202}, {r, 277}, {l, 277}, {l, 352}, {r, 352},
                                              {r, 427}, {l, 427}, {l, 502}, {r, 502}, {r, 577}, {l, 577},
                                              {l, 652}, {r, 652}, {r, 727}, {l, 727}, {l, 802}, {r, 802},
                                              {r, 877}, {l, 877}, {l, 952}, {r, 952}, {r, 952}};
  for (std::size_t i = 0; i < 23; ++i) {
    EXPECT_FLOAT_EQ(pts[i].x, expected[i].first) << i;
    EXPECT_FLOAT_EQ(pts[i].y, expected[i].second) << i;
  }
  p.SetVisible(true);
  // Drops whatever was recorded before, so that record 0 is the first thing this render draws.
  sc.device_.records().clear();
  p.OnRender(0.0f);
  auto& rec = sc.device_.records();
  ASSERT_GE(rec.size(), 3u);
  ASSERT_EQ(rec[0].kind, gfx::DrawRecord::Kind::kLine);
  // A closed rectangle takes five points, the last one back at the start. Point 2 is the corner
  // opposite the first: 160 + 1600 and 90 + 900.
  ASSERT_EQ(rec[0].points.size(), 5u);
  EXPECT_FLOAT_EQ(rec[0].points[2].x, 1760);
  EXPECT_FLOAT_EQ(rec[0].points[2].y, 990);
  EXPECT_EQ(rec[0].color, 0xFF628ACEu);
  ASSERT_EQ(rec[1].kind, gfx::DrawRecord::Kind::kLine);
  EXPECT_EQ(rec[1].points.size(), 23u);
  // The first record after the two lines must be of another kind, which shows that the lines lie
  // beneath the controls.
  EXPECT_NE(rec[2].kind, gfx::DrawRecord::Kind::kLine);
  // A popup draws neither.
  sc.s_.reservePopup.SetVisible(true);
  rec.clear();
  sc.s_.reservePopup.OnRender(0.0f);
  for (const auto& d : rec) EXPECT_NE(d.kind, gfx::DrawRecord::Kind::kLine);
}

TEST(ScreenLayout, DumpDescribesEveryDialogAndControl) {
  Screen sc(1920, 1080, false);
  const std::string json = DumpScreenJson(sc.s_, 1920, 1080, 0);
  // Looking backwards from position 0 matches at the very start or nowhere. The caption's numbers
  // come from the null device: four characters of half the height, 4 · 23 = 92, centred in the
  // tab: 49 + (214 − 92) / 2 = 110 across and 1 + (78 − 46) / 2 = 17 down.
  EXPECT_EQ(json.rfind("{\"size\":[1920,1080],\"language\":0,\"dialogs\":[{\"name\":\"tab-bar\",\"visible\":true,"
                       "\"rect\":[160,0,1600,80],\"controls\":[{\"id\":4,\"kind\":\"button\",\"caption\":\"Home\","
                       "\"visible\":true,\"enabled\":true,\"rect\":[49,1,214,78],\"value\":null,"
                       "\"text_color\":\"0xFFFFFFFF\",\"caption_rect\":[110,17,92,46],\"caption_height\":46,"
                       "\"caption_drawn\":\"Home\"}",
                       0),
            0u)
      << json.substr(0, 400);
  // Each search starts where the last name was found, so the dialogs must come in this order and
  // not merely be present.
  std::size_t at = 0;
  for (const char* name : {"tab-bar", "language-bar", "transport-bar", "list-panel", "mixer-panel", "reserve-popup",
                           "lock-popup", "settings-popup", "queue-item-popup", "keyboard"}) {
    const std::size_t next = json.find("{\"name\":\"" + std::string(name) + "\"", at);
    ASSERT_NE(next, std::string::npos) << name;
    at = next;
  }
  for (const char* kind : {"button", "static", "checkbox", "radio", "combobox", "slider", "editbox", "imeeditbox",
                           "scrollbar", "imagebutton"}) {
    EXPECT_NE(json.find("\"kind\":\"" + std::string(kind) + "\""), std::string::npos) << kind;
  }
  EXPECT_NE(json.find("{\"id\":31,\"kind\":\"slider\",\"caption\":null,\"visible\":true,\"enabled\":true,"
                      "\"rect\":[544,247,512,63],\"value\":6,"),
            std::string::npos);
  EXPECT_NE(json.find("{\"id\":157,\"kind\":\"combobox\",\"caption\":\"ALL\",\"visible\":true,\"enabled\":true,"
                      "\"rect\":[928,37,320,75],\"value\":0,"),
            std::string::npos);
  EXPECT_NE(json.find("{\"id\":50,\"kind\":\"radio\",\"caption\":\"Stereo\",\"visible\":true,\"enabled\":true,"),
            std::string::npos);
  EXPECT_NE(json.find("\"id\":27,\"kind\":\"static\",\"caption\":\"Title / Artist (00001)\","), std::string::npos);
  EXPECT_NE(json.find("\"text_color\":\"0xFFFFFF00\""), std::string::npos);
  EXPECT_NE(json.find("{\"id\":33,\"kind\":\"editbox\",\"caption\":null,"), std::string::npos);
  // The closing marks of the last control, its list, the last dialog, the dialogs' list and the
  // whole object.
  EXPECT_EQ(json.substr(json.size() - 5), "}]}]}");

  // A quote and a backslash, the two characters that would break the string if they were written
  // out as they are.
  sc.s_.lockPopup.GetEditBox(IDC_LOCK_PASSWORD)->SetText(u"a\"b\\c");
  const std::string escaped = DumpScreenJson(sc.s_, 1920, 1080, 0);
  EXPECT_NE(escaped.find("\"value\":\"a\\\"b\\\\c\""), std::string::npos);
  ScreenDialog which;
  EXPECT_TRUE(ScreenDialogFromName("queue-item-popup", &which));
  EXPECT_EQ(which, ScreenDialog::kQueueItemPopup);
  // Names must match exactly: an underscore in place of the hyphen is refused.
  EXPECT_FALSE(ScreenDialogFromName("queue_item_popup", &which));
}

}  // namespace

namespace {

// Every caption of every dialog, drawn as its control draws it: inside the
// control, at three sizes and in each interface language of the Chinese
// variant (the null device's fonts give CJK characters two cells).
TEST(ScreenLayout, NoCaptionRunsPastItsControlAtEverySizeAndLanguage) {
  // All three bits together with the Chinese variant put the most buttons on the bars, so their
  // slots are at their narrowest.
  const int bits = kFeatureMixer | kFeatureCall | kFeatureRecord;
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{1080, 1920}}) {
    Screen sc(w, h, true, bits);
    ASSERT_TRUE(sc.built_);
    for (int lang = 0; lang < kLanguageCount; ++lang) {
      // Switches the captions on the screen as it stands, without a new layout, so the same
      // controls must hold the text of each language in turn.
      SetInterfaceLanguage(&sc.s_, lang);
      // The lower ends of both ranges are used, as a minus sign and, for the tempo, two digits
      // give the longest labels.
      const std::u16string pitch = Translate(u"Pitch") + u" (-6)";
      sc.s_.settingsPopup.GetStatic(IDC_SETTINGS_PITCH_LABEL)->SetText(pitch);
      sc.s_.settingsPopup.GetStatic(IDC_SETTINGS_TEMPO_LABEL)->SetText(Translate(u"Tempo") + u" (-10)");
      int captions = 0, shrunk = 0;
      for (int i = 0; i < kScreenDialogCount; ++i) {
        const ScreenDialog which = static_cast<ScreenDialog>(i);
        for (const auto& owned : sc.s_.Get(which).Controls()) {
          const unsigned kind = owned->GetType();
          // Lets through just the kinds that can be cast to CDXUTStatic and carry a caption. The
          // combo box's list is measured separately below.
          if (kind != DXUT_CONTROL_BUTTON && kind != DXUT_CONTROL_STATIC && kind != DXUT_CONTROL_CHECKBOX &&
              kind != DXUT_CONTROL_RADIOBUTTON && kind != DXUT_CONTROL_IMAGEBUTTON) {
            continue;
          }
          auto* c = static_cast<CDXUTStatic*>(owned.get());
          // Some controls have no text, such as the key with an empty caption, and there is
          // nothing to fit for them.
          if (c->GetText().empty()) continue;
          SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " language " + std::to_string(lang) + " " +
                       std::string(ScreenDialogName(which)) + " " + std::to_string(c->GetID()));
          DXUTCaptionLayout fit;
          ASSERT_TRUE(c->GetCaptionLayout(&fit));
          ++captions;
          const Rect drawn = fit.drawn;
          EXPECT_TRUE(fit.fits);
          EXPECT_TRUE(RectInside(drawn, c->CaptionRect()))
              << drawn.left << "," << drawn.top << " " << drawn.Width() << "x" << drawn.Height() << " in "
              << c->CaptionRect().Width() << "x" << c->CaptionRect().Height();
          EXPECT_TRUE(RectInside(drawn, c->GetRect()));
          // What is drawn is measured with the font it is drawn in.
          ASSERT_NE(fit.font, nullptr);
          EXPECT_EQ(fit.font->Desc().height, fit.height);
          EXPECT_EQ(fit.font->CalcRect(fit.text, c->CaptionRect(), c->CaptionElement()->dwTextFormat), drawn);
          // Counts captions drawn smaller than their element's own font, for the portrait test
          // further down.
          if (fit.height < sc.s_.Get(which).GetElementFont(c->CaptionElement())->Desc().height) ++shrunk;
        }
      }
      // Keeps the loop honest: if the filter let hardly anything through, the checks inside would
      // pass without having looked at the captions.
      EXPECT_GT(captions, 100);
      // The language picker's open list: each name fits its row, shrunk
      // rather than cut while it can be.
      CDXUTComboBox* picker = sc.s_.listPanel.GetComboBox(IDC_LIST_LANGUAGE);
      ASSERT_NE(picker, nullptr);
      // The same combo box is used for each language, so the names of the turn before are removed
      // first.
      picker->RemoveAllItems();
      for (std::u16string_view name : {u"ALL", u"English", u"Chinese (Traditional)", u"Chinese (Simplified)",
                                       u"Japanese", u"Tagalog; Filipino", u"Sino-Tibetan languages"}) {
        picker->AddItem(name, 0);
      }
      for (unsigned i = 0; i < picker->GetNumItems(); ++i) {
        const std::u16string& name = picker->GetItem(i)->strText;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " language " + std::to_string(lang) + " item " +
                     std::string(name.begin(), name.end()));
        DXUTCaptionLayout fit;
        Rect box;
        ASSERT_TRUE(picker->GetItemCaptionLayout(i, &fit, &box));
        EXPECT_TRUE(fit.fits);
        EXPECT_TRUE(RectInside(fit.drawn, box)) << fit.drawn.Width() << " in " << box.Width();
        // Shrinking stops at this height. A name that is still too wide there may be cut, so whole
        // text is asked just of the two Chinese entries, which differ only near their ends.
        EXPECT_GE(fit.height, kCaptionFloorHeight);
        if (name.starts_with(u"Chinese")) {
          EXPECT_EQ(fit.text, name);
        }
      }
      // The values stay whole.
      DXUTCaptionLayout fit;
      ASSERT_TRUE(sc.s_.settingsPopup.GetStatic(IDC_SETTINGS_PITCH_LABEL)->GetCaptionLayout(&fit));
      // The number has to survive at the end of the label even if the words before it are
      // shortened.
      EXPECT_TRUE(fit.text.ends_with(u" (-6)")) << std::string(fit.text.begin(), fit.text.end());
      ASSERT_TRUE(sc.s_.settingsPopup.GetStatic(IDC_SETTINGS_TEMPO_LABEL)->GetCaptionLayout(&fit));
      EXPECT_TRUE(fit.text.ends_with(u" (-10)"));
      if (w == 1080 && lang != kLanguageEnglish) {
        // Portrait: the four-character tab shrinks, whole.
        ASSERT_TRUE(sc.s_.tabBar.GetButton(IDC_TAB_QUEUE)->GetCaptionLayout(&fit));
        // Equal text means that the caption was made smaller and not cut.
        EXPECT_EQ(fit.text, sc.s_.tabBar.GetButton(IDC_TAB_QUEUE)->GetText());
        EXPECT_GT(shrunk, 0);
      }
    }
  }
}

}  // namespace

namespace {

// Without a row picture the rows draw a dark face of their own; with one,
// the picture in its tint. The search text is drawn at the titles' size.
TEST(ScreenLayout, RowFacesAreDarkWithoutAPictureAndTheSearchTextIsTitleSized) {
  // Screen names a picture that does not exist, so this one shows the rows without a picture.
  Screen sc(1920, 1080, false);
  CDXUTImageButton* row = sc.s_.listPanel.GetImageButton(IDC_LIST_ROW_SELECT + 3);
  ASSERT_NE(row, nullptr);
  // The row's button has four elements, each with a face colour of its own that stays the same
  // while pressed. In the hidden state the colour is 0, fully transparent.
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(row->GetElement(i)->TextureColor.States[DXUT_STATE_NORMAL], kRowFaceColors[i]);
    EXPECT_EQ(row->GetElement(i)->TextureColor.States[DXUT_STATE_PRESSED], kRowFaceColors[i]);
    EXPECT_EQ(row->GetElement(i)->TextureColor.States[DXUT_STATE_HIDDEN], 0u);
  }
  CDXUTIMEEditBox* search = sc.s_.listPanel.GetIMEEditBox(IDC_LIST_SEARCH);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->GetElement(0)->iFont, 2);
  EXPECT_EQ(FontOf(sc.s_.listPanel, 2).height, sc.s_.listPanel.GetElementFont(search->GetElement(0))->Desc().height);

  // A picture the device loads keeps its tint.
  gfx::NullDevice device(1920, 1080);
  // A second set is built by hand because Screen has its picture path fixed. It goes through the
  // same steps: device, reset, build, layout.
  CDXUTDialogResourceManager manager;
  manager.OnD3D9CreateDevice(&device);
  manager.OnD3D9ResetDevice();
  test_support::TempDir tmp;
  const std::string picture = tmp.Join("ListSub.png");
  gfx::Picture pic;
  // Room for four states side by side, one for each of the four elements, in one plain colour. The
  // file must be written before the build that loads it.
  pic.width = 4 * kListRowPictureStateWidth;
  pic.height = 64;
  pic.pixels.assign(std::size_t(pic.width * pic.height), 0xFF3C64B4);
  ASSERT_TRUE(gfx::WritePng(picture, pic));
  CScreenDialogs s;
  ScreenBuildOptions o;
  o.listRowPicture = picture;
  ASSERT_TRUE(BuildScreenDialogs(&s, &manager, o));
  ScreenLayoutInputs in;
  in.width = 1920;
  in.height = 1080;
  LayoutScreen(&s, in);
  // The texture is kept in the dialog under the id of the first row's button. A non-null texture
  // proves that the picture was loaded, so the tint below is not that of a failed load.
  ASSERT_NE(s.listPanel.GetTexture(IDC_LIST_ROW_SELECT)->pTexture, nullptr);
  EXPECT_EQ(s.listPanel.GetImageButton(IDC_LIST_ROW_SELECT)->GetElement(0)->TextureColor.States[DXUT_STATE_NORMAL],
            kImageButtonTint);
  // There is no Screen destructor to do this for the hand-made dialogs, so focus is cleared before
  // they go out of scope.
  CDXUTDialog::ClearFocus();
}

}  // namespace
