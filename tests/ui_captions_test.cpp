// Captions: the translation table and its lookup, the faces of the three
// interface languages, the settings popup's title rule, and a language change
// on a laid-out screen (null device): which captions change, which stay, the
// re-fit with the language's face and the list rows' redraw.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/gfx/null_device.h"
#include "ui/screen_layout.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/radio_button.h"
#include "ui/toolkit/static_text.h"

namespace {

// Checks captions at two levels. The lookup tests call the table, face and title functions
// directly, with no screen. The screen tests build the dialogs on a null device, lay them out,
// switch language and read texts and fonts back from the controls. Both levels share one global
// language index, which a layout takes as input and a switch changes, so a test has to choose its
// language before the step that reads it, and each test hands English on to the next.
class CaptionsTest : public ::testing::Test {
 protected:
  // The language index and the dialog focus are not members of the fixture, so they outlast a
  // test. googletest calls TearDown before it destroys the fixture, so the focus is dropped while
  // the screen's controls still exist.
  void TearDown() override {
    SetInterfaceLanguageIndex(kLanguageEnglish);
    CDXUTDialog::ClearFocus();
  }
};

TEST_F(CaptionsTest, TableHasItsSeventyRowsInOrder) {
  const auto table = TranslationTable();
  ASSERT_EQ(table.size(), 70u);
  EXPECT_EQ(table.front().key, u"Album");
  EXPECT_EQ(table[19].key, u"Home");
  EXPECT_EQ(table[19].traditional, u"首頁");
  EXPECT_EQ(table[62].key, u"Title");
  EXPECT_EQ(table[62].simplified, u"曲目");
  EXPECT_EQ(table.back().key, u"Prog");
  // A set drops duplicates, so 70 entries from 70 rows means no key occurs twice. The comparison
  // is exact: keys differing only in case would still count as two.
  std::set<std::u16string> keys;
  for (const auto& row : table) keys.insert(std::u16string(row.key));
  EXPECT_EQ(keys.size(), 70u);
}

TEST_F(CaptionsTest, TranslateLooksUpIgnoringCaseAndFallsBackToTheKey) {
  struct Case {
    std::u16string key;
    int language;
    std::u16string text;
  } cases[] = {
      {u"Home", kLanguageTraditionalChinese, u"首頁"},
      {u"Home", kLanguageSimplifiedChinese, u"主页"},
      {u"Home", kLanguageEnglish, u"Home"},
      {u"REGION", kLanguageSimplifiedChinese, u"地区"},  // any case of a to z
      {u"pgdn", kLanguageTraditionalChinese, u"下一頁"},
      {u"Record", kLanguageSimplifiedChinese, u"Record"},  // empty texts fall back
      {u"Record", kLanguageTraditionalChinese, u"Record"},
      {u"Music", kLanguageTraditionalChinese, u"Music"},
      {u"music", kLanguageTraditionalChinese, u"music"},  // the key as given
      {u"Traditional Chinese", kLanguageSimplifiedChinese, u"n/a"},
      {u"Traditional Chinese", kLanguageTraditionalChinese, u"繁體中文"},
      {u"Delete", kLanguageTraditionalChinese, u"删除"},
      {u"O.k", kLanguageSimplifiedChinese, u"O.k"},  // not a row: "O.k." is
      {u"Screen Keboard", kLanguageTraditionalChinese, u"Screen Keboard"},
      {u"", kLanguageSimplifiedChinese, u""},
      {u"Home", 7, u"Home"},
  };
  // The keys are plain ASCII, so narrowing them char by char for the failure message loses
  // nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateFor(c.key, c.language), c.text) << std::string(c.key.begin(), c.key.end()) << " " << c.language;
  }
  // Two lookups in a row keep their own texts.
  SetInterfaceLanguageIndex(kLanguageSimplifiedChinese);
  const std::u16string a = Translate(u"Play"), b = Translate(u"Pause");
  EXPECT_EQ(a, u"播放");
  EXPECT_EQ(b, u"暂停");
}

TEST_F(CaptionsTest, FacesTitlesAndTheLanguageIndex) {
  // Literal indices pin the numbering itself: 1 is Simplified and 2 is Traditional. Swapping them
  // would pair each script with the other's face.
  EXPECT_EQ(LanguageFace(0), u"Arial");
  EXPECT_EQ(LanguageFace(1), u"Noto Sans CJK SC Regular");
  EXPECT_EQ(LanguageFace(2), u"Noto Sans CJK TC Regular");
  EXPECT_EQ(InterfaceLanguage(), kLanguageEnglish);
  EXPECT_EQ(SettingsPopupTitle(), u"Control Setting");
  SetInterfaceLanguageIndex(kLanguageTraditionalChinese);
  EXPECT_EQ(SettingsPopupTitle(), u"控制台設定");
  EXPECT_EQ(InterfaceFace(), u"Noto Sans CJK TC Regular");
  // An index out of range leaves the previous language in force, here Traditional, and does not
  // reset to English. TranslateFor treats an unknown language differently: it returns the key.
  SetInterfaceLanguageIndex(5);  // ignored
  EXPECT_EQ(InterfaceLanguage(), kLanguageTraditionalChinese);
  // The label is translated first and the " (0)" appended after, so the lookup key is "Pitch"
  // alone.
  EXPECT_EQ(LabelWithZero(u"Pitch"), u"音調 (0)");
}

class ScreenCaptions : public CaptionsTest {
 protected:
  // The redraw and title callbacks are set before LayoutScreen, so a redraw requested by that
  // first layout is counted too. The layout reads the language index at this moment: a test that
  // sets it beforehand gets its first layout in that language.
  void Build(bool chinese, int w = 1920, int h = 1080) {
    manager_.OnD3D9CreateDevice(&device_);
    manager_.OnD3D9ResetDevice();
    ScreenBuildOptions o;
    o.chineseVariant = chinese;
    // No such picture exists; the build has to succeed without it.
    o.listRowPicture = "/nonexistent/ListSub.jpg";
    ASSERT_TRUE(BuildScreenDialogs(&s_, &manager_, o));
    s_.sources.forceRowRedraw = [this] { ++redraws_; };
    // Supplies the English key; the list's title button shows its translation, 已選歌曲 in Traditional
    // Chinese.
    s_.sources.pageTitle = [] { return std::u16string(u"Queue"); };
    ScreenLayoutInputs in;
    in.width = w;
    in.height = h;
    in.chineseVariant = chinese;
    in.featureBits = kFeatureMixer | kFeatureCall | kFeatureRecord;
    in.language = InterfaceLanguage();
    LayoutScreen(&s_, in);
  }
  std::u16string Tab(int id) { return s_.tabBar.GetButton(id)->GetText(); }

  // Members are destroyed in reverse order: the dialogs go before the manager they were built
  // with, and the manager before its device. Keep this order.
  gfx::NullDevice device_{1920, 1080};
  CDXUTDialogResourceManager manager_;
  CScreenDialogs s_;
  int redraws_ = 0;
};

TEST_F(ScreenCaptions, TraditionalChineseAndBackToEnglish) {
  Build(true);
  // Build's own layout may already have counted a redraw, so the switch is measured as a
  // difference.
  const int before = redraws_;
  SetInterfaceLanguage(&s_, kLanguageTraditionalChinese);
  EXPECT_EQ(Tab(IDC_TAB_HOME), u"首頁");
  EXPECT_EQ(Tab(IDC_TAB_TITLE), u"歌名");
  EXPECT_EQ(Tab(IDC_TAB_ARTIST), u"歌手");
  EXPECT_EQ(Tab(IDC_TAB_INDEX), u"索引");
  EXPECT_EQ(s_.transportBar.GetButton(IDC_TRANSPORT_RECORD)->GetText(), u"Record");
  EXPECT_EQ(s_.transportBar.GetButton(IDC_TRANSPORT_PLAY)->GetText(), u"播放");
  EXPECT_EQ(s_.reservePopup.GetStatic(IDC_RESERVE_PITCH_LABEL)->GetText(), u"音調 (0)");
  EXPECT_EQ(s_.settingsPopup.GetStatic(IDC_SETTINGS_TITLE)->GetText(), u"控制台設定");
  EXPECT_EQ(s_.settingsPopup.GetRadioButton(IDC_SETTINGS_LEFT)->GetText(), u"聲道1");
  EXPECT_EQ(s_.settingsPopup.GetStatic(IDC_SETTINGS_ADDRESS_LABEL)->GetText(), u"IP Address");
  EXPECT_EQ(s_.settingsPopup.GetButton(IDC_SETTINGS_OK)->GetText(), u"O.k");
  EXPECT_EQ(s_.lockPopup.GetButton(IDC_LOCK_LOCK)->GetText(), u"Lock");
  EXPECT_EQ(s_.listPanel.GetButton(IDC_LIST_TITLE)->GetText(), u"已選歌曲");
  EXPECT_EQ(s_.listPanel.GetStatic(IDC_LIST_REGION)->GetText(), u"地區");
  // The language bar keeps its own literal captions.
  EXPECT_EQ(s_.languageBar.GetButton(IDC_LANG_SIMPLIFIED)->GetText(), u"简体中文");
  EXPECT_EQ(redraws_, before + 1);
  // The bars and popups take the language's face at once; the panels at the next layout.
  EXPECT_EQ(s_.tabBar.GetFont(1)->desc.face, u"Noto Sans CJK TC Regular");
  EXPECT_EQ(s_.lockPopup.GetFont(1)->desc.face, u"Noto Sans CJK TC Regular");
  EXPECT_EQ(s_.listPanel.GetFont(1)->desc.face, u"Arial");

  // Going back works only if captions are looked up from their English keys; 首頁 read off the
  // button would not lead back to "Home".
  SetInterfaceLanguage(&s_, kLanguageEnglish);
  EXPECT_EQ(Tab(IDC_TAB_HOME), u"Home");
  EXPECT_EQ(Tab(IDC_TAB_TITLE), u"Title");
  EXPECT_EQ(s_.settingsPopup.GetStatic(IDC_SETTINGS_TITLE)->GetText(), u"Control Setting");
  EXPECT_EQ(s_.settingsPopup.GetRadioButton(IDC_SETTINGS_LEFT)->GetText(), u"T1");
  EXPECT_EQ(s_.tabBar.GetFont(1)->desc.face, u"Arial");
}

TEST_F(ScreenCaptions, SimplifiedChineseAndTheOrdinaryVariant) {
  Build(false);
  // The index build may have written its own caption on the index tab.
  s_.tabBar.GetButton(IDC_TAB_INDEX)->SetText(u"Number");
  SetInterfaceLanguage(&s_, kLanguageSimplifiedChinese);
  EXPECT_EQ(Tab(IDC_TAB_HOME), u"主页");
  EXPECT_EQ(Tab(IDC_TAB_TITLE), u"曲目");
  EXPECT_EQ(Tab(IDC_TAB_INDEX), u"索引");
  EXPECT_EQ(s_.settingsPopup.GetRadioButton(IDC_SETTINGS_LEFT)->GetText(), u"左声道");
  EXPECT_EQ(s_.transportBar.GetButton(IDC_TRANSPORT_CALL)->GetText(), u"服务铃");
  EXPECT_EQ(s_.transportBar.GetButton(IDC_TRANSPORT_RECORD)->GetText(), u"Record");
  EXPECT_EQ(TranslateFor(u"Traditional Chinese", InterfaceLanguage()), u"n/a");
  // A Chinese re-fit starts at 16 and never condenses.
  EXPECT_GE(s_.tabBar.GetFont(1)->desc.height, kFitStartHeightChinese);
}

TEST_F(ScreenCaptions, LayoutOfTheChineseVariantRefreshesEveryCaption) {
  // Only the index is set, with no screen to update yet, so the Chinese captions below have to
  // come from the layout inside Build.
  SetInterfaceLanguageIndex(kLanguageTraditionalChinese);
  Build(true);
  EXPECT_EQ(Tab(IDC_TAB_HOME), u"首頁");
  EXPECT_EQ(s_.queueItemPopup.GetButton(IDC_QUEUE_DELETE)->GetText(), u"删除");
  EXPECT_EQ(redraws_, 1);
}

}  // namespace
