// The in-interface keyboard on the null device inside the real application
// object and frame, with the keyboard part plugged in and every key reached
// the way a finger reaches it (a tap routed to the keyboard dialog, the GUI
// event, the key press; the typed keys through the view's input the next
// frame). Also: the caption tables, the US key strokes, the system keyboard's
// part on fakes, and the reading switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/search_keyword.h"
#include "features/gui_event_handler.h"
#include "features/keyboard/key_captions.h"
#include "features/keyboard/key_press.h"
#include "features/keyboard/key_strokes.h"
#include "features/keyboard/keyboard_parts.h"
#include "features/keyboard/phonetic_typing.h"
#include "features/keyboard/pinyin_syllables.h"
#include "features/keyboard/system_keyboard_part.h"
#include "features/pages/list_panel.h"
#include "features/pages/reading_switch.h"
#include "platform/env.h"
#include "platform/process_fake.h"
#include "platform/window_finder.h"
#include "shell/songpick_app.h"
#include "tests/support/phonetic_fixture.h"
#include "tests/support/shell_sandbox.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/ime_edit_box.h"

namespace {

using test_support::ShellSandbox;

TEST(KeyCaptionsTest, CapsTurnsLettersRoundAndShiftChoosesTheUpperSymbol) {
  struct Case {
    int caps, shift, key;
    char16_t c;
  };
  const Case kCases[] = {
      {0, 0, 190, u'`'},
      {0, 0, 191, u'1'},
      {0, 0, 205, u'q'},
      {0, 0, 217, u'\\'},
      {0, 0, 241, u'/'},
      {0, 1, 190, u'~'},
      {0, 1, 191, u'!'},
      {0, 1, 192, u'@'},
      {0, 1, 205, u'Q'},
      {0, 1, 229, u'"'},
      {1, 0, 191, u'1'},
      {1, 0, 205, u'Q'},
      {1, 0, 228, u';'},
      {1, 0, 232, u'Z'},
      {1, 0, 239, u','},
      // Caps and Shift both on: small letters, shifted symbols.
      {1, 1, 191, u'!'},
      {1, 1, 192, u'@'},
      {1, 1, 205, u'q'},
      {1, 1, 219, u'a'},
      {1, 1, 241, u'?'},
      // Keys without a character keep their captions.
      {0, 0, 203, 0},
      {1, 1, 204, 0},
      {0, 1, 218, 0},
      {0, 0, 230, 0},
      {1, 0, 231, 0},
      {0, 0, 242, 0},
      {0, 0, 189, 0},
      {0, 0, 243, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(KeyCharacter(c.key, c.caps, c.shift), c.c) << c.key << " caps " << c.caps << " shift " << c.shift;
  }
}

TEST(KeyStrokesTest, UpperCharactersAreTypedWithShiftHeld) {
  struct Case {
    char16_t c;
    int key;
    bool shift;
  };
  for (const Case& c : {Case{u'q', 'Q', false}, Case{u'Q', 'Q', true}, Case{u'1', '1', false}, Case{u'!', '1', true},
                        Case{u')', '0', true}, Case{u'"', 0xDE, true}, Case{u'\'', 0xDE, false}, Case{u'|', 0xDC, true},
                        Case{u' ', gfx::VK_SPACE, false}}) {
    int key = 0;
    bool shift = false;
    ASSERT_TRUE(KeyOfCharacter(c.c, &key, &shift)) << char(c.c);
    EXPECT_EQ(key, c.key) << char(c.c);
    EXPECT_EQ(shift, c.shift) << char(c.c);
  }
  int key = 0;
  bool shift = false;
  EXPECT_FALSE(KeyOfCharacter(u'中', &key, &shift));
  EXPECT_TRUE(CharacterStrokes(u'中').empty());

  const std::vector<gfx::InputEvent> bang = CharacterStrokes(u'!');
  ASSERT_EQ(bang.size(), 5u);
  EXPECT_EQ(bang[0].type, gfx::InputType::kKeyDown);
  EXPECT_EQ(bang[0].key, gfx::VK_SHIFT);
  EXPECT_EQ(bang[1].key, '1');
  EXPECT_EQ(bang[1].mods, gfx::kModShift);
  EXPECT_EQ(bang[2].type, gfx::InputType::kText);
  EXPECT_EQ(bang[2].text, u"!");
  EXPECT_EQ(bang[4].type, gfx::InputType::kKeyUp);
  EXPECT_EQ(bang[4].key, gfx::VK_SHIFT);
  EXPECT_EQ(CharacterStrokes(u'q').size(), 3u);
}

// --- the keyboard in the view ---------------------------------------------------

class KeyboardViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("data"));
    platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("run"));
    AppServices s;
    s.log_listener_port = 0;
    s.instance_lock_folder = sandbox.dir().Join("run");
    s.internet_connected = [] { return false; };
    s.frame.message_socket_path = "-";
    s.make_view = [this](CMainFrame* frame, int cjk) -> std::unique_ptr<IClientView> {
      auto surface = std::make_unique<CNullSurface>(320, 200, 1600, 900);
      surface->SetClientSize(1200, 900);
      ViewParts parts;
      parts.keyboard = std::make_unique<CKeyboardPart>();
      parts.events = std::make_unique<CGuiEventHandler>();
      auto v = std::make_unique<CSonglistView>(frame, surface.get(), cjk != 0, std::move(parts));
      v->AdoptSurface(std::move(surface));
      view = v.get();
      return v;
    };
    ProgramOptions options;
    options.headless = true;
    app = std::make_unique<CSongpickApp>(CmdLineParser({u"-IP:127.0.0.2"}), options, std::move(s));
    ASSERT_TRUE(app->InitInstance());
    view->m_keyboardMode = 1;
    view->m_screen.listPanel.SetVisible(true);
    field = view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH);
    ASSERT_NE(field, nullptr);
    view->m_screen.listPanel.RequestFocus(field);
    view->FrameRender();
    ASSERT_TRUE(view->m_screen.keyboard.GetVisible());
  }

  void TearDown() override {
    CDXUTDialog::ClearFocus();
    if (app) app->ExitInstance();
    app.reset();
  }

  // A finger's tap on a key, then a frame (the typed key reaches the field).
  void Tap(int key) {
    CDXUTDialog& k = view->m_screen.keyboard;
    CDXUTButton* b = k.GetButton(key);
    ASSERT_NE(b, nullptr) << key;
    int x = 0, y = 0;
    k.GetLocation(&x, &y);
    const gfx::Rect r = b->GetRect();
    const int cx = x + r.left + r.Width() / 2, cy = y + r.top + r.Height() / 2;
    view->MsgProc(gfx::MouseEvent(gfx::InputType::kMouseDown, gfx::MouseButton::kLeft, cx, cy));
    view->MsgProc(gfx::MouseEvent(gfx::InputType::kMouseUp, gfx::MouseButton::kLeft, cx, cy));
    view->FrameRender();
  }

  std::u16string Caption(int key) { return view->m_screen.keyboard.GetButton(key)->GetText(); }

  // The searches run so far (equal log lines are counted, not repeated, so
  // the view's count is read).
  int Searches() { return view->m_songSearches; }

  ShellSandbox sandbox;
  std::unique_ptr<CSongpickApp> app;
  CSonglistView* view = nullptr;
  CDXUTIMEEditBox* field = nullptr;
};

TEST_F(KeyboardViewTest, KeysTypeTheirCaptionsThroughTheWindowsInput) {
  // The captions follow the state from the first show: small letters.
  EXPECT_EQ(Caption(205), u"q");
  Tap(218);  // Caps
  EXPECT_EQ(view->m_capsLock, 1);
  EXPECT_EQ(Caption(205), u"Q");
  EXPECT_EQ(Caption(191), u"1");
  Tap(205);
  EXPECT_EQ(field->GetText(), u"Q");  // a capital, not q
  Tap(231);                           // Shift, with Caps on
  EXPECT_EQ(Caption(205), u"q");
  EXPECT_EQ(Caption(191), u"!");
  Tap(191);
  Tap(205);
  EXPECT_EQ(field->GetText(), u"Q!q");  // "!", not "1"; Shift stays on
  EXPECT_EQ(view->m_keyShift, 1);
  Tap(218);  // Caps off turns Shift off too
  EXPECT_EQ(view->m_capsLock, 0);
  EXPECT_EQ(view->m_keyShift, 0);
  EXPECT_EQ(Caption(191), u"1");
  Tap(242);  // Space
  Tap(204);  // nothing
  Tap(203);  // BackSpace
  Tap(203);
  EXPECT_EQ(field->GetText(), u"Q!");
  EXPECT_EQ(Caption(203), u"BackSpace");
  EXPECT_EQ(Caption(242), u"Space");
  EXPECT_TRUE(field->m_bHasFocus);
  EXPECT_TRUE(view->m_screen.keyboard.GetVisible());
}

TEST_F(KeyboardViewTest, BackSpaceOnAnEmptyFieldSendsNothing) {
  ASSERT_EQ(field->GetText(), u"");
  KeyPressed(*view, IDC_KEY_BACKSPACE);
  EXPECT_EQ(view->PendingInput(), 0u);
  field->SetText(u"AB");
  KeyPressed(*view, IDC_KEY_BACKSPACE);
  EXPECT_EQ(view->PendingInput(), 2u);  // press and release
  view->FrameRender();
  EXPECT_EQ(field->GetText(), u"A");
}

TEST_F(KeyboardViewTest, AKeyTakesTheFocusBackAndKeepsTheKeyboardUp) {
  CDXUTDialog::ClearFocus();
  view->FrameRender();  // the hide is due 200 ms later
  KeyPressed(*view, 232);
  EXPECT_TRUE(field->m_bHasFocus);
  platform::CurrentEnv()->SleepMs(kKeyboardHideMs + 50);
  view->FrameRender();
  EXPECT_TRUE(view->m_screen.keyboard.GetVisible());
  EXPECT_EQ(field->GetText(), u"z");
}

TEST_F(KeyboardViewTest, EnterDropsTheFocusAndTheKeyboardHides) {
  Tap(205);
  Tap(230);
  EXPECT_FALSE(field->m_bHasFocus);
  EXPECT_FALSE(CDXUTEditBox::IsTextEntryActive());
  EXPECT_EQ(field->GetText(), u"q");
  platform::CurrentEnv()->SleepMs(kKeyboardHideMs + 50);
  view->FrameRender();
  EXPECT_FALSE(view->m_screen.keyboard.GetVisible());
}

TEST_F(KeyboardViewTest, TypingSearchesLocallyThenOnTheFieldsChange) {
  const int before = Searches();
  Tap(219);  // "a": a LOCAL search at once, the field's change search a frame later
  const std::string log = sandbox.LogText();
  EXPECT_EQ(Searches(), before + 2) << log;
  // A search that runs drops both.
  view->m_searchBusy = 1;
  Tap(220);
  EXPECT_EQ(Searches(), before + 2);
  view->m_searchBusy = 0;
  EXPECT_EQ(field->GetText(), u"as");
  // On the queue page a key searches only through the field's change.
  view->Catalogue().ActiveListState().m_pageMode = kPageQueue;
  Tap(221);
  EXPECT_EQ(Searches(), before + 3);
  // And on the favourites page not at all.
  view->Catalogue().ActiveListState().m_pageMode = kPageFavourites;
  Tap(222);
  EXPECT_EQ(Searches(), before + 3);
}

TEST_F(KeyboardViewTest, ReadingSwitchFlipsItsCaptionAndDropsTheSelection) {
  CDXUTButton* m = view->m_screen.listPanel.GetButton(IDC_LIST_M);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetText(), u" M ");
  CListState& state = view->Catalogue().ActiveListState();
  state.m_selectedRow = 3;
  state.m_lastDrawn = 5;
  FlipReadingSwitch(*view);
  EXPECT_TRUE(view->m_readingAnnotation);
  EXPECT_EQ(m->GetText(), u"M(m)");
  EXPECT_EQ(state.m_selectedRow, -1);
  EXPECT_EQ(state.m_lastDrawn, -1);
  FlipReadingSwitch(*view);
  EXPECT_FALSE(view->m_readingAnnotation);
  EXPECT_EQ(m->GetText(), u" M ");
  FlipReadingSwitch(*view);
  view->TurnReadingsOff();  // a reloaded catalogue
  EXPECT_FALSE(view->m_readingAnnotation);
  EXPECT_EQ(m->GetText(), u" M ");
}

// --- phonetic typing ---------------------------------------------------------------

TEST(PinyinSyllablesTest, LettersAreCutAsAPinyinInputMethodShowsThem) {
  struct Case {
    std::u16string_view letters, shown;
  };
  const Case kCases[] = {
      {u"nf", u"n'f"},            // initials standing for syllables
      {u"nianfei", u"nian'fei"},  // whole syllables
      {u"xian", u"xian"},         // one syllable rather than xi'an
      {u"xianguo", u"xian'guo"},  // not xiang'uo: uo starts no syllable
      {u"fangan", u"fang'an"},    // the longer first syllable on a tie
      {u"zhongg", u"zhong'g"},    // an initial being typed
      {u"zhon", u"zhon"},         // a syllable being typed
      {u"zhsh", u"zh'sh"},        // two-letter initials
      {u"lei", u"lei"},
      {u"xi'an", u"xi'an"},  // the guest's own cut stays
      {u"nian'", u"nian'"},
      {u"ilove", u"i'lo'v'e"},  // letters that start no syllable stand alone
      {u"", u""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(SplitPinyinSyllables(c.letters), c.shown) << std::string(c.letters.begin(), c.letters.end());
  }
}

TEST(KeyCaptionsTest, TheZhuyinLayoutIsTheStandardOneWithoutCapsAndShift) {
  struct Case {
    int key;
    char16_t c;
  };
  const Case kCases[] = {
      {190, u'`'},  {191, u'ㄅ'}, {192, u'ㄉ'}, {193, u'ˇ'},  {194, u'ˋ'},  {195, u'ㄓ'}, {196, u'ˊ'},
      {197, u'˙'},  {198, u'ㄚ'}, {200, u'ㄢ'}, {201, u'ㄦ'}, {202, u'='},  {205, u'ㄆ'}, {211, u'ㄧ'},
      {214, u'ㄣ'}, {215, u'['},  {217, u'\\'}, {219, u'ㄇ'}, {225, u'ㄨ'}, {228, u'ㄤ'}, {229, u'\''},
      {232, u'ㄈ'}, {233, u'ㄌ'}, {238, u'ㄩ'}, {239, u'ㄝ'}, {241, u'ㄥ'}, {203, 0},     {242, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(KeyCharacter(c.key, 0, 0, KeyLayout::kZhuyin), c.c) << c.key;
  // Caps and Shift give the Latin keys.
  EXPECT_EQ(KeyCharacter(191, 0, 1, KeyLayout::kZhuyin), u'!');
  EXPECT_EQ(KeyCharacter(205, 1, 0, KeyLayout::kZhuyin), u'Q');
  EXPECT_EQ(KeyCharacter(205, 1, 1, KeyLayout::kZhuyin), u'q');
}

TEST(PhoneticTypingTest, OnlyTheSearchBoxComposesAndOnlyInChinese) {
  EXPECT_EQ(PhoneticInputFor(0x0804, IDC_LIST_SEARCH), PhoneticInput::kPinyin);
  EXPECT_EQ(PhoneticInputFor(0x1004, IDC_LIST_SEARCH), PhoneticInput::kPinyin);
  EXPECT_EQ(PhoneticInputFor(0x0404, IDC_LIST_SEARCH), PhoneticInput::kZhuyin);
  EXPECT_EQ(PhoneticInputFor(0x0409, IDC_LIST_SEARCH), PhoneticInput::kNone);
  EXPECT_EQ(PhoneticInputFor(0x0412, IDC_LIST_SEARCH), PhoneticInput::kNone);
  EXPECT_EQ(PhoneticInputFor(0x0804, IDC_RESERVE_NAME), PhoneticInput::kNone);
  EXPECT_EQ(PhoneticInputFor(0x0404, IDC_LOCK_PASSWORD), PhoneticInput::kNone);
}

// The pages' "not built" form, but a search that ends ends as the list
// panel ends it.
class EndingSearchPages : public IViewPages {
 public:
  void ArrangePage(CSonglistView& v) override { rest_->ArrangePage(v); }
  void ReapplyPageState(CSonglistView& v) override { rest_->ReapplyPageState(v); }
  void FillRows(CSonglistView& v, int panel) override { rest_->FillRows(v, panel); }
  void OpenLockPopup(CSonglistView& v) override { rest_->OpenLockPopup(v); }
  void EndSearch(CSonglistView& v, std::u16string_view text) override { EndListSearch(v, text); }
  void ShowHome(CSonglistView& v) override { rest_->ShowHome(v); }
  void ShowQueueAfterBuild(CSonglistView& v) override { rest_->ShowQueueAfterBuild(v); }
  void RefreshQueuePage(CSonglistView& v) override { rest_->RefreshQueuePage(v); }
  void RefreshFavouritesPage(CSonglistView& v) override { rest_->RefreshFavouritesPage(v); }
  void ShowSharedFavourites(CSonglistView& v) override { rest_->ShowSharedFavourites(v); }
  void DrawWaitWindow(CSonglistView& v) override { rest_->DrawWaitWindow(v); }

 private:
  std::unique_ptr<IViewPages> rest_ = MakeNotBuiltPages();
};

class PhoneticKeyboardTest : public KeyboardViewTest {
 protected:
  void SetUp() override {
    KeyboardViewTest::SetUp();
    if (view != nullptr) view->parts().pages = std::make_unique<EndingSearchPages>();
  }
  void TearDown() override {
    CDXUTIMEEditBox::SetInputLanguage(kLangIdEnglishUs);
    KeyboardViewTest::TearDown();
  }
  void UseInputLanguage(unsigned language) {
    CDXUTIMEEditBox::SetInputLanguage(language);
    view->parts().keyboard->RefreshKeyCaptions(*view);
  }
  const std::u16string& Composition() { return CDXUTIMEEditBox::GetCompositionString(); }
};

TEST_F(PhoneticKeyboardTest, PinyinLettersComposeInSyllablesAndSearchWhileComposing) {
  UseInputLanguage(kLangIdChineseChina);
  const int runs = view->m_searchRuns;
  Tap(237);  // n
  Tap(222);  // f
  EXPECT_EQ(Composition(), u"n'f");
  EXPECT_EQ(field->GetText(), u"");
  EXPECT_EQ(view->m_searchRuns, runs + 2);  // the frame's search as you type, per letter
  EXPECT_EQ(view->Catalogue().m_activeListState, 1);
  Tap(203);  // BackSpace edits the composition
  EXPECT_EQ(Composition(), u"n");
  for (int key : {212, 219, 237, 222, 207, 212}) Tap(key);  // i a n f e i
  EXPECT_EQ(Composition(), u"nian'fei");
  EXPECT_TRUE(CDXUTIMEEditBox::IsComposing());
  // Space and the digits have nothing to choose: the composition stays.
  Tap(242);
  Tap(191);
  EXPECT_EQ(Composition(), u"nian'fei");
  EXPECT_EQ(field->GetText(), u"");
  // Caps types Latin capitals into the box, as an input method's Caps does,
  // but not into a composition that is up.
  Tap(218);
  Tap(219);
  EXPECT_EQ(Composition(), u"nian'fei");
  Tap(218);
  // Enter ends it: the results it found stay, the box keeps its text.
  Tap(230);
  EXPECT_EQ(Composition(), u"");
  EXPECT_EQ(view->m_keyComposition, u"");
  EXPECT_EQ(field->GetText(), u"");
  EXPECT_EQ(view->Catalogue().m_activeListState, 1) << "Enter ended the search";
}

TEST_F(PhoneticKeyboardTest, BackSpaceThroughTheLastLetterSearchesWithTheBoxAgain) {
  UseInputLanguage(kLangIdChineseChina);
  Tap(237);
  ASSERT_EQ(view->Catalogue().m_activeListState, 1);
  Tap(203);
  EXPECT_EQ(Composition(), u"");
  EXPECT_FALSE(CDXUTIMEEditBox::IsComposing());
  // The empty box ends the search.
  EXPECT_EQ(view->Catalogue().m_activeListState, 0);
  // With nothing composed BackSpace and the capitals reach the box.
  Tap(218);
  Tap(237);
  Tap(218);
  EXPECT_EQ(field->GetText(), u"N");
  EXPECT_EQ(Composition(), u"");
}

TEST_F(PhoneticKeyboardTest, ZhuyinKeysShowTheLayoutAndComposeBopomofo) {
  UseInputLanguage(kLangIdChineseTaiwan);
  EXPECT_EQ(Caption(191), u"ㄅ");
  EXPECT_EQ(Caption(205), u"ㄆ");
  Tap(191);  // ㄅ
  Tap(196);  // ˊ: a tone types nothing
  Tap(198);  // ㄚ
  EXPECT_EQ(Composition(), u"ㄅㄚ");
  EXPECT_EQ(field->GetText(), u"");
  EXPECT_EQ(view->Catalogue().m_activeListState, 1);
  Tap(231);  // Shift: the Latin symbols
  EXPECT_EQ(Caption(191), u"!");
  Tap(231);
  EXPECT_EQ(Caption(191), u"ㄅ");
  Tap(203);
  EXPECT_EQ(Composition(), u"ㄅ");
}

TEST_F(PhoneticKeyboardTest, OtherBoxesTakeTheKeysAsTyped) {
  UseInputLanguage(kLangIdChineseTaiwan);
  view->m_focusedEditId = IDC_RESERVE_NAME;
  view->FrameRender();  // the captions follow the box
  EXPECT_EQ(Caption(191), u"1");
  view->m_focusedEditId = IDC_LIST_SEARCH;
  view->FrameRender();
  EXPECT_EQ(Caption(191), u"ㄅ");
}

TEST_F(PhoneticKeyboardTest, ARowTapEndsTheComposition) {
  UseInputLanguage(kLangIdChineseChina);
  Tap(237);
  ASSERT_EQ(view->m_keyComposition, u"n");
  EndListSearch(*view, u"");
  EXPECT_EQ(view->m_keyComposition, u"");
  EXPECT_EQ(Composition(), u"");
}

TEST(ReadingAnnotationTest, PinyinForSimplifiedZhuyinForTraditionalNothingElse) {
  test_support::TempDir dir;
  CPhoneticTables tables, empty;
  ASSERT_TRUE(test_support::LoadFixtureTables(dir, tables));
  EXPECT_EQ(AnnotatedForLanguage(tables, u"chi", u"A中国"), u"A中(zh\u014Dng)国(gu\u00F3)");
  EXPECT_EQ(AnnotatedForLanguage(tables, u"zhs", u"人"), u"人(r\u00E9n)");
  EXPECT_EQ(AnnotatedForLanguage(tables, u"zht", u"中!"), u"中(ㄓㄨㄥ)!");
  EXPECT_EQ(AnnotatedForLanguage(tables, u"kor", u"中"), u"中");
  EXPECT_EQ(AnnotatedForLanguage(tables, u"chi", u"LOVE"), u"LOVE");  // no character index, no reading
  EXPECT_EQ(AnnotatedForLanguage(empty, u"zht", u"中国"), u"中国");
}

// --- the system keyboard's part -------------------------------------------------

class SystemKeyboardPartTest : public ::testing::Test {
 protected:
  SystemKeyboardPartTest() {
    platform::SetCurrentWindowFinder(&windows_);
    runner_.AddProgram("/usr/bin/onboard", {});
  }
  ~SystemKeyboardPartTest() override { platform::SetCurrentWindowFinder(nullptr); }

  SystemKeyboardChoice Classic() {
    SystemKeyboardChoice c;
    c.program = "/usr/bin/onboard";
    return c;
  }

  ShellSandbox sandbox_;
  platform::FakeProcessRunner runner_;
  platform::ScopedProcessRunner scoped_runner_{&runner_};
  platform::FakeWindowFinder windows_;
};

TEST_F(SystemKeyboardPartTest, ShowStartsOnboardOnceAndCloseEndsTheWindowsOwner) {
  CViewSystemKeyboard osk(Classic());
  EXPECT_FALSE(osk.WindowOpen());  // the first look, at once
  osk.Show();
  osk.WaitIdle();
  ASSERT_EQ(runner_.started().size(), 1u);
  EXPECT_NE(sandbox_.LogText().find("ExecuteOskKeyboard = 0\n"), std::string::npos);
  // Onboard has not opened its window yet: still counted as open.
  EXPECT_TRUE(osk.WindowOpen());
  osk.WaitIdle();
  EXPECT_TRUE(osk.WindowOpen());

  std::vector<platform::ProcessInfo> processes;
  runner_.ListProcesses(&processes);
  ASSERT_EQ(processes.size(), 1u);
  windows_.SetWindow("Onboard", processes[0].pid, 0x2200007);
  osk.WindowOpen();
  osk.WaitIdle();
  EXPECT_TRUE(osk.WindowOpen());
  osk.Show();  // shown already: not started again
  osk.WaitIdle();
  EXPECT_EQ(runner_.started().size(), 1u);
  EXPECT_NE(sandbox_.LogText().find("ExecuteOskKeyboard = 2200007\n"), std::string::npos);

  // The customer closed it: seen at the next look.
  windows_.RemoveWindow("Onboard");
  osk.WindowOpen();
  osk.WaitIdle();
  EXPECT_FALSE(osk.WindowOpen());
  // That check queued the next look: it is done before the window comes back,
  // or it could see the window after the Close below.
  osk.WaitIdle();

  windows_.SetWindow("Onboard", processes[0].pid, 0x2200007);
  osk.Close();
  EXPECT_FALSE(osk.WindowOpen());
  osk.WaitIdle();
  EXPECT_EQ(runner_.terminated(), std::vector<int>{processes[0].pid});
  EXPECT_NE(sandbox_.LogText().find("CloseOskKeyboard = 2200007,  0\n"), std::string::npos);
}

TEST_F(SystemKeyboardPartTest, AStartedProgramIsAwaitedForAsLongAsItRuns) {
  sandbox_.env.time_ms = 1000;
  CViewSystemKeyboard osk(Classic());
  EXPECT_FALSE(osk.WindowOpen());
  osk.Show();
  osk.WaitIdle();
  // Long past the start's grace time, a loaded machine still starting Onboard.
  sandbox_.env.time_ms = 1000 + kKeyboardStartGraceMs * 10;
  EXPECT_TRUE(osk.WindowOpen());
  osk.WaitIdle();
  EXPECT_TRUE(osk.WindowOpen());
  osk.WaitIdle();
  // Ended without a window: no longer counted as open.
  std::vector<platform::ProcessInfo> processes;
  runner_.ListProcesses(&processes);
  ASSERT_EQ(processes.size(), 1u);
  ASSERT_TRUE(runner_.TerminateProcess(processes[0].pid));
  osk.WindowOpen();  // the look that sees it gone
  osk.WaitIdle();
  EXPECT_FALSE(osk.WindowOpen());
  EXPECT_NE(sandbox_.LogText().find("System keyboard: process " + std::to_string(processes[0].pid) +
                                    " ended without a window"),
            std::string::npos);

  // Shown again and its window seen: logged once.
  osk.Show();
  osk.WaitIdle();
  runner_.ListProcesses(&processes);
  ASSERT_EQ(processes.size(), 1u);
  windows_.SetWindow("Onboard", processes[0].pid, 0x2200009);
  osk.WindowOpen();
  osk.WaitIdle();
  EXPECT_TRUE(osk.WindowOpen());
  osk.WaitIdle();
  const std::string log = sandbox_.LogText();
  EXPECT_NE(log.find("System keyboard: window 2200009 open\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("System keyboard: window"), log.rfind("System keyboard: window"));
}

TEST_F(SystemKeyboardPartTest, CloseWithoutAWindowAndAMissingProgramDoNothing) {
  {
    CViewSystemKeyboard osk(SystemKeyboardChoice{});  // Onboard not installed
    osk.Show();
    osk.Close();
  }  // the queued jobs finish before it goes
  EXPECT_TRUE(runner_.started().empty());
  EXPECT_TRUE(runner_.terminated().empty());
  EXPECT_NE(sandbox_.LogText().find("ExecuteOskKeyboard = 0\n"), std::string::npos);
  EXPECT_EQ(sandbox_.LogText().find("CloseOskKeyboard"), std::string::npos);
}

TEST_F(SystemKeyboardPartTest, OnboardIsDockedAtTheBottomBeforeItStarts) {
  runner_.AddProgram("/usr/bin/gsettings", {});
  SystemKeyboardChoice c = Classic();
  c.settings_program = "/usr/bin/gsettings";
  CSystemKeyboard keyboard(c);
  EXPECT_NE(keyboard.Start(), 0);
  const std::vector<std::vector<std::string>> started = runner_.started();
  const std::vector<std::vector<std::string>> want = {
      {"/usr/bin/gsettings", "set", "org.onboard.window", "docking-enabled", "true"},
      {"/usr/bin/gsettings", "set", "org.onboard.window", "docking-edge", "bottom"},
      {"/usr/bin/gsettings", "set", "org.onboard.window.landscape", "dock-expand", "true"},
      {"/usr/bin/gsettings", "set", "org.onboard.window.portrait", "dock-expand", "true"},
      {"/usr/bin/onboard"},
  };
  EXPECT_EQ(started, want);
}

TEST(SystemKeyboardTest, WhyTheClassicKeyboardCannotBeShown) {
  EXPECT_EQ(ClassicKeyboardProblem("", "unix:path=/run/bus", true), "onboard is not installed");
  EXPECT_NE(ClassicKeyboardProblem("/usr/bin/onboard", "", false).find("no session bus"), std::string::npos);
  EXPECT_EQ(ClassicKeyboardProblem("/usr/bin/onboard", "unix:path=/run/bus", false), "");
  EXPECT_EQ(ClassicKeyboardProblem("/usr/bin/onboard", "", true), "");
}

// A system keyboard that cannot be shown gives way to the client's own.
class SystemKeyboardFallbackTest : public KeyboardViewTest {
 protected:
  struct StubKeyboard : IViewWindowsKeyboard {
    std::string why;
    int shows = 0;
    bool WindowOpen() override { return shows > 0; }
    void Show() override { ++shows; }
    void Close() override {}
    std::string Unavailable() override { return why; }
  };

  // The search field takes the focus again with keyboard mode 2 and this
  // system keyboard.
  StubKeyboard* FocusWithModeTwo(std::string why) {
    auto stub = std::make_unique<StubKeyboard>();
    stub->why = std::move(why);
    StubKeyboard* s = stub.get();
    view->parts().windows_keyboard = std::move(stub);
    CDXUTDialog::ClearFocus();
    view->FrameRender();
    view->m_screen.keyboard.SetVisible(false);
    view->m_keyboardMode = 2;
    view->m_screen.listPanel.RequestFocus(field);
    view->FrameRender();
    return s;
  }
};

TEST_F(SystemKeyboardFallbackTest, TheSystemKeyboardShowsWhenItCan) {
  StubKeyboard* osk = FocusWithModeTwo("");
  EXPECT_EQ(osk->shows, 1);
  EXPECT_FALSE(view->m_screen.keyboard.GetVisible());
  EXPECT_EQ(sandbox.LogText().find("System keyboard: "), std::string::npos);
}

TEST_F(SystemKeyboardFallbackTest, OneThatCannotStartGivesWayAndTheLogSaysWhy) {
  StubKeyboard* osk = FocusWithModeTwo("no session bus");
  EXPECT_EQ(osk->shows, 0);
  EXPECT_TRUE(view->m_screen.keyboard.GetVisible());
  EXPECT_NE(sandbox.LogText().find("System keyboard: no session bus: the client's own keyboard is used\n"),
            std::string::npos);
  // Its keys type as ever.
  Tap(205);
  EXPECT_EQ(field->GetText(), u"q");
  EXPECT_EQ(view->m_keyboardMode, 2);  // the setting stays as it is
}

// Onboard's program not starting is found on its worker and said the same way.
TEST_F(SystemKeyboardPartTest, AProgramThatDoesNotStartIsUnavailable) {
  SystemKeyboardChoice c = Classic();
  c.program = "/usr/bin/no-such-onboard";
  CViewSystemKeyboard osk(c);
  EXPECT_EQ(osk.Unavailable(), "");
  osk.Show();
  osk.WaitIdle();
  EXPECT_EQ(osk.Unavailable(), "onboard did not start");
  SystemKeyboardChoice missing;
  missing.unavailable = "onboard is not installed";
  EXPECT_EQ(CViewSystemKeyboard(missing).Unavailable(), "onboard is not installed");
}

}  // namespace
