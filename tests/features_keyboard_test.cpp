// The in-interface keyboard on the null device inside the real application
// object and frame, with the keyboard part plugged in and every key reached
// the way a finger reaches it (a tap routed to the keyboard dialog, the GUI
// event, the key press; the typed keys through the view's input the next
// frame). Also: the caption tables, the US key strokes, the system keyboard's
// part on fakes, and the reading switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/gui_event_handler.h"
#include "features/keyboard/key_captions.h"
#include "features/keyboard/key_press.h"
#include "features/keyboard/key_strokes.h"
#include "features/keyboard/keyboard_parts.h"
#include "features/keyboard/system_keyboard_part.h"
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

}  // namespace
