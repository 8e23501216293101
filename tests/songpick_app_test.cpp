// Start-up and the main frame, in process: the sandbox holds the folders and
// settings, the headless window and view stand for the screen, and the
// addresses are text only (the loop is turned only where a test says so, and
// never while a connect could reach anything but loopback).
#include "shell/songpick_app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/app_settings.h"
#include "platform/env.h"
#include "platform/local_message_endpoint.h"
#include "platform/process_fake.h"
#include "shell/frame_messages.h"
#include "shell/headless_view.h"
#include "shell/message_box.h"
#include "tests/support/shell_sandbox.h"

namespace {

using test_support::ShellSandbox;

// Each test gets a fresh sandbox, message box list and font list. Hooks made here capture the
// fixture, so an app must be gone before the fixture is; tests ensure that by holding it in a
// local unique_ptr.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageBoxForTests();
    // Boxes never block a test: the text is recorded and 0 is returned as the answer at once. The
    // hook is global and points into this fixture, so TearDown must reset it before the fixture
    // dies.
    SetMessageBoxShower(
        [this](const std::string&, const std::string& text, const std::vector<std::string>&, int, MessageBoxIcon) {
          boxes.push_back(text);
          return 0;
        });
    platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("data"));
    platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("run"));
  }
  void TearDown() override { ResetMessageBoxForTests(); }

  // Returns a new struct on each call, so a test can change fields before MakeApp without touching
  // another app. The lock folder is the same for every app of one test, which means two apps alive
  // together compete for it.
  AppServices Services() {
    AppServices s;
    s.log_listener_port = 0;
    s.instance_lock_folder = sandbox.dir().Join("run");
    s.internet_connected = [] { return true; };
    s.frame.message_socket_path = "-";
    s.register_font = [this](const std::string& path) {
      fonts.push_back(path);
      return true;
    };
    return s;
  }

  // Sets the headless option directly instead of parsing it from the arguments, so args needs only
  // the switches under test. InitInstance is left to the caller, because some tests expect it to
  // fail.
  std::unique_ptr<CSongpickApp> MakeApp(std::vector<std::u16string> args, AppServices services) {
    ProgramOptions options;
    options.headless = true;
    return std::make_unique<CSongpickApp>(CmdLineParser(std::move(args)), options, std::move(services));
  }

  // The name may hold a subfolder: "fonts/a.otf" becomes "data/fonts/a.otf", and cutting at the
  // last slash creates "data/fonts" before the write. A failed ASSERT_TRUE here leaves only this
  // helper; the calling test goes on.
  void WriteData(const std::string& name, const std::string& bytes) {
    const std::string path = sandbox.dir().Join("data/" + name);
    const std::size_t slash = path.rfind('/');
    platform::DefaultEnv()->CreateFolder(path.substr(0, slash));
    ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(path, bytes));
  }

  // The cast is unchecked and relies on MakeApp having asked for the headless view. The pointer is
  // borrowed, so don't use it after the app is gone.
  CHeadlessView* View(CSongpickApp& app) { return static_cast<CHeadlessView*>(app.view()); }

  ShellSandbox sandbox;
  std::vector<std::string> boxes;
  std::vector<std::string> fonts;
};

// Loopback, never reached: no test here turns the loop long enough to connect.
const std::u16string kQuietAddress = u"-IP:127.0.0.2";

TEST_F(AppTest, SecondInstanceIsRefusedWithoutWindowOrLogLine) {
  auto first = MakeApp({kQuietAddress}, Services());
  ASSERT_TRUE(first->InitInstance());
  // Taken after the first copy has started, so the later comparison isolates whatever the second
  // copy adds.
  const std::string log_before = sandbox.LogText();
  ASSERT_NE(log_before.find("InitInstance OK()"), std::string::npos);

  auto second = MakeApp({kQuietAddress}, Services());
  EXPECT_FALSE(second->InitInstance());
  EXPECT_EQ(second->window(), nullptr);
  EXPECT_EQ(second->frame(), nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "The program already is in the process of executing.");
  // Exit and destruction after a refused start are part of the check: the log is compared only
  // after both, so neither may write a line.
  second->ExitInstance();
  second.reset();
  EXPECT_EQ(sandbox.LogText(), log_before);

  // Once the first copy is gone the next start runs.
  first->ExitInstance();
  // The first copy must be both exited and destroyed before the third starts, since all three use
  // the same lock folder.
  first.reset();
  auto third = MakeApp({kQuietAddress}, Services());
  EXPECT_TRUE(third->InitInstance());
}

TEST(StartupSwitchesTest, CaseDoesNotMatterAndPositionsDoNot) {
  struct Case {
    std::vector<std::u16string> args;
    bool minimize, maximize, freshen;
    std::u16string model, ip;
  };
  // The rows also fix the limits of matching. The model comes back in capitals ("-zpl5" gives
  // "ZPL5"), "-minimized" does not count as "-minimize", and "-IP" without a colon and address
  // leaves the address empty. Unrelated words between the switches are ignored.
  const Case cases[] = {
      {{u"-MINIMIZE"}, true, false, false, u"", u""},
      {{u"-Maximize", u"-minimize"}, true, true, false, u"", u""},
      {{u"-zpl5", u"x", u"-IFRESHEN"}, false, false, true, u"ZPL5", u""},
      {{u"-ip:10.0.0.9", u"-qmr7"}, false, false, false, u"QMR7", u"10.0.0.9"},
      {{u"--headless", u"-iFreshen", u"--exit-after", u"3"}, false, false, true, u"", u""},
      {{u"-minimized", u"-IP"}, false, false, false, u"", u""},
  };
  for (const Case& c : cases) {
    const StartupSwitches s = ParseStartupSwitches(CmdLineParser(c.args));
    EXPECT_EQ(s.minimize, c.minimize) << platform::Utf16ToUtf8(c.args[0]);
    EXPECT_EQ(s.maximize, c.maximize) << platform::Utf16ToUtf8(c.args[0]);
    EXPECT_EQ(s.freshen, c.freshen) << platform::Utf16ToUtf8(c.args[0]);
    EXPECT_EQ(s.model, c.model);
    EXPECT_EQ(s.ip_address, c.ip);
  }
}

TEST(ProgramOptionsTest, OwnOptionsAndTheirErrors) {
  ProgramOptions o;
  std::string error;
  // "-IP:x" belongs to the start-up switches, not to these options, yet it must pass without an
  // error because both parsers read the same command line.
  ASSERT_TRUE(ParseProgramOptions(
      CmdLineParser({u"--headless", u"--exit-after", u"5", u"--answer", u"yes", u"--size", u"1024x768", u"-IP:x"}), &o,
      &error));
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.exit_after_seconds, 5);
  EXPECT_EQ(o.answer, std::optional<bool>(true));
  EXPECT_EQ(o.width, 1024);
  EXPECT_EQ(o.height, 768);
  // One row per kind of error: missing value, negative number, answer other than yes or no, size
  // without a height, word instead of a number, unknown option. The first row spells out its type
  // because the compiler cannot deduce the list's element type from bare braces.
  for (const std::vector<std::u16string>& bad : {std::vector<std::u16string>{u"--exit-after"},
                                                 {u"--exit-after", u"-1"},
                                                 {u"--answer", u"maybe"},
                                                 {u"--size", u"10x"},
                                                 {u"--send-language", u"two"},
                                                 {u"--fast"}}) {
    EXPECT_FALSE(ParseProgramOptions(CmdLineParser(bad), &o, &error)) << platform::Utf16ToUtf8(bad[0]);
    EXPECT_FALSE(error.empty());
  }
}

// With both switches given, minimise wins whatever their order of appearance here suggests:
// m_maximized stays 0. The state is checked after one turn of the loop.
TEST_F(AppTest, MinimizeInCapitalsMinimisesTheWindow) {
  auto app = MakeApp({kQuietAddress, u"-MINIMIZE", u"-maximize"}, Services());
  ASSERT_TRUE(app->InitInstance());
  app->loop().RunOnce();
  EXPECT_EQ(app->frame()->m_minimized, 1);
  EXPECT_EQ(app->frame()->m_maximized, 0);
  EXPECT_EQ(static_cast<CHeadlessWindow*>(app->window())->show(), FrameShow::kMinimized);
  EXPECT_NE(sandbox.LogText().find("WM_SYSCOMMAND -> SC_MINIMIZE"), std::string::npos);
}

TEST_F(AppTest, FreshenAnywhereSkipsTheUpdateChecks) {
  for (int position = 0; position < 3; ++position) {
    std::vector<std::u16string> args = {kQuietAddress, u"-QMR7"};
    // With two other arguments, positions 0, 1 and 2 put the switch before, between and after
    // them.
    args.insert(args.begin() + position, u"-IFreshen");
    // Declared before the app, because the hook holds a reference to it and must not outlive it.
    int checks = 0;
    AppServices s = Services();
    s.update_checks = [&checks](CSongpickApp&) {
      ++checks;
      return StartupUpdateResult::kContinue;
    };
    // The app dies at the end of each round, which frees the instance lock; otherwise the next
    // round's InitInstance would be refused.
    auto app = MakeApp(args, s);
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(checks, 0) << position;
    EXPECT_EQ(app->m_updateType, 0);
    EXPECT_NE(sandbox.LogText().find("strUpdateType = 0, update"), std::string::npos);
  }
  int checks = 0;
  AppServices s = Services();
  s.update_checks = [&checks](CSongpickApp&) {
    ++checks;
    return StartupUpdateResult::kTakeOver;
  };
  // The counterpart without the switch: the hook runs exactly once, and kTakeOver makes
  // InitInstance return false before a window exists.
  auto app = MakeApp({kQuietAddress}, s);
  EXPECT_FALSE(app->InitInstance());  // the updater took over
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(app->window(), nullptr);
}

TEST_F(AppTest, WithoutUpdateChecksStartupSaysSoAndClaimsNothing) {
  auto app = MakeApp({kQuietAddress}, Services());
  ASSERT_TRUE(app->InitInstance());
  const std::string log = sandbox.LogText();
  EXPECT_NE(log.find("Update checks: none is built in this client"), std::string::npos);
  EXPECT_EQ(log.find("AutoUpdate"), std::string::npos);
}

TEST_F(AppTest, MixerFileSecondHttpLineWins) {
  // Only lines starting with http count, in either case, so the comment and the ftp line are
  // passed over and the fourth line is the second match. Its capitals are kept in the result.
  WriteData("mixer.txt", "# mixer\r\nhttp://192.168.1.20/mixer \r\nftp://x\r\nHTTP://192.168.1.21/page\r\n");
  EXPECT_EQ(ReadMixerPageAddress(sandbox.dir().Join("data/mixer.txt")), u"HTTP://192.168.1.21/page");
  auto app = MakeApp({kQuietAddress}, Services());
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(app->m_mixerPageAddress, u"HTTP://192.168.1.21/page");
  EXPECT_NE(sandbox.LogText().find("no mixer dialog is built"), std::string::npos);

  AppServices offline = Services();
  offline.internet_connected = [] { return false; };
  // The old app goes first so that its instance lock is free. The mixer file is still there, so
  // the empty address below comes from being offline alone.
  app.reset();
  app = MakeApp({kQuietAddress}, offline);
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(app->m_mixerPageAddress, u"");
}

TEST_F(AppTest, FontsOnlyWithTheCjkPictures) {
  WriteData("fonts/NotoSansCJKsc-Regular.otf", "font");
  WriteData("fonts/NotoSansCJKtc-Regular.otf", "font");
  {
    // The inner scope ends this app before the picture is added and the second one starts in the
    // same lock folder.
    auto app = MakeApp({kQuietAddress}, Services());
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(app->m_cjkKeyboard, 0);
    EXPECT_TRUE(fonts.empty());
  }
  // This one picture moves m_cjkKeyboard from 0 to 2 and lets both fonts through. The file
  // contents are dummies, as the register_font hook only records paths.
  WriteData("media/twn64x2.png", "png");
  auto app = MakeApp({kQuietAddress}, Services());
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(app->m_cjkKeyboard, 2);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_NE(fonts[0].find("fonts/NotoSansCJKsc-Regular.otf"), std::string::npos);
  EXPECT_NE(fonts[1].find("fonts/NotoSansCJKtc-Regular.otf"), std::string::npos);
}

TEST_F(AppTest, TitleCarriesCompanyAndAddress) {
  EXPECT_EQ(MakeFrameTitle(u"1.0.46.83", u" Hotel ", u"192.168.1.100"),
            u"Orvane Cuepad Client (v83) - Hotel - 192.168.1.100");
  EXPECT_EQ(MakeFrameTitle(u"1.0.46.83", u"   ", u""), u"Orvane Cuepad Client (v83)");

  WriteData("Company.txt", " Hotel \r\nsecond line\r\n");
  // The address is only text here: the loop is never turned, so nothing
  // connects to it.
  auto app = MakeApp({u"-IP:192.168.1.100"}, Services());
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(app->window()->Title(), u"Orvane Cuepad Client (v83) - Hotel - 192.168.1.100");

  // A new address (the settings popup) reaches the title at the next idle turn.
  app->frame()->link()->SetServerAddress(u"192.168.1.101");
  // OnIdle is called directly, so the title is refreshed without turning the loop and connecting.
  app->frame()->OnIdle();
  EXPECT_EQ(app->window()->Title(), u"Orvane Cuepad Client (v83) - Hotel - 192.168.1.101");
}

TEST_F(AppTest, CommandLineAddressWinsOverTheStoredOne) {
  WriteSetting(settings::kAddress, u"localhost");
  auto app = MakeApp({u"-IP:127.0.0.2"}, Services());
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(app->frame()->link()->server_address(), u"127.0.0.2");
  EXPECT_EQ(ReadSetting(settings::kAddress), u"localhost");  // not written back
}

TEST_F(AppTest, NoAddressRunsTheScanThroughTheInjectedAdapters) {
  AppServices s = Services();
  std::vector<std::string> probed;
  s.frame.scan_adapters = [](std::vector<platform::NetworkAdapter>* adapters) {
    adapters->clear();
    adapters->push_back(platform::NetworkAdapter{"lo", {}, "127.0.0.1"});
    adapters->push_back(platform::NetworkAdapter{"eth0", {1, 2, 3, 4, 5, 6}, "10.1.2.3"});
    return true;
  };
  s.frame.scan_connector = [&probed](const std::string& address, std::uint16_t, int) {
    probed.push_back(address);
    return address == "10.1.2.7";
  };
  auto app = MakeApp({}, s);
  ASSERT_TRUE(app->InitInstance());
  EXPECT_EQ(app->frame()->link()->server_address(), u"10.1.2.7");
  EXPECT_EQ(probed, (std::vector<std::string>{"10.1.2.1", "10.1.2.2", "10.1.2.4", "10.1.2.5", "10.1.2.6", "10.1.2.7"}));
  EXPECT_NE(app->window()->Title().find(u" - 10.1.2.7"), std::u16string::npos);
}

TEST_F(AppTest, SystemCommandsAndFrameMaximize) {
  WriteSetting(settings::kFrameMaximize, 1);
  auto app = MakeApp({kQuietAddress}, Services());
  ASSERT_TRUE(app->InitInstance());
  CMainFrame* frame = app->frame();
  EXPECT_EQ(frame->m_maximized, 1);
  EXPECT_NE(sandbox.LogText().find("WORKAREA=1920, 1080"), std::string::npos);
  EXPECT_EQ(static_cast<CHeadlessWindow*>(app->window())->show(), FrameShow::kMaximized);

  // Screen saver and hotkey commands are logged but must leave the setting alone. The screen saver
  // is tried with 1 stored and again with 0, so a handler writing either constant would be caught.
  frame->OnSysCommand(SC_SCREENSAVE);
  EXPECT_EQ(ReadSetting(settings::kFrameMaximize), 1);
  frame->OnSysCommand(SC_HOTKEY);
  EXPECT_EQ(ReadSetting(settings::kFrameMaximize), 1);
  frame->OnSysCommand(SC_RESTORE);
  EXPECT_EQ(ReadSetting(settings::kFrameMaximize), 0);
  frame->OnSysCommand(SC_SCREENSAVE);
  EXPECT_EQ(ReadSetting(settings::kFrameMaximize), 0);
  frame->OnSysCommand(SC_MAXIMIZE);
  EXPECT_EQ(ReadSetting(settings::kFrameMaximize), 1);
  EXPECT_EQ(frame->m_minimized, 0);
  const std::string log = sandbox.LogText();
  EXPECT_NE(log.find("WM_SYSCOMMAND -> SC_SCREENSAVE"), std::string::npos);
  EXPECT_NE(log.find("WM_SYSCOMMAND -> SC_HOTKEY"), std::string::npos);
}

TEST_F(AppTest, WindowStyleSwitchAndCopyDataAndLooks) {
  auto app = MakeApp({kQuietAddress}, Services());
  ASSERT_TRUE(app->InitInstance());
  CMainFrame* frame = app->frame();
  frame->SongListEnableClose(1);
  EXPECT_EQ(app->window()->Style() & WS_CAPTION, 0u);
  EXPECT_EQ(ReadSetting(settings::kWindowedStyle), 1);
  frame->SongListEnableClose(0);
  EXPECT_EQ(app->window()->Style() & WS_CAPTION, WS_CAPTION);
  // 0xcf0000 without the caption bits 0xc00000 leaves 0xf0000, the two values in the log line.
  EXPECT_NE(sandbox.LogText().find("SongListEnableClose = 1, (cf0000 -> f0000)"), std::string::npos);

  const std::u16string title = app->window()->Title();
  const int maximized = frame->m_maximized;
  // The lparam 1234 is no valid pointer, so the handler must not read through it; title and window
  // state stay as they were.
  frame->OnMessage(platform::WindowMessage{WM_COPYDATA, 0, 1234});
  EXPECT_EQ(app->window()->Title(), title);
  EXPECT_EQ(frame->m_maximized, maximized);

  EXPECT_EQ(frame->m_applicationLook, 216);
  frame->OnLookCommand(213);
  EXPECT_EQ(ReadSetting(settings::kApplicationLook), 213);
  // Unlike 213, look 219 is not stored, so the earlier choice remains.
  frame->OnLookCommand(219);
  EXPECT_EQ(ReadSetting(settings::kApplicationLook), 213);
}

TEST_F(AppTest, ShutdownEndsARunningOskToggle) {
  platform::FakeProcessRunner runner;
  // Declared before the app so that the fake runner is still installed while the app shuts down
  // and is destroyed.
  platform::ScopedProcessRunner scoped(&runner);
  runner.SetProcesses({{100, "bash", {"bash"}}, {4242, "OskToggle", {"/opt/OskToggle"}}});
  auto app = MakeApp({kQuietAddress}, Services());
  ASSERT_TRUE(app->InitInstance());
  EXPECT_TRUE(runner.terminated().empty());
  // Posted before Run, so the loop finds the close waiting and returns. Only process 4242 may be
  // ended; bash is there to show that others are spared.
  app->loop().PostMessage(WM_CLOSE, 0, 0);
  app->Run();  // ends at the close
  EXPECT_TRUE(app->frame()->destroyed());
  EXPECT_EQ(runner.terminated(), std::vector<int>{4242});
  EXPECT_FALSE(app->loop().TimerRunning(2));
}

TEST_F(AppTest, SetLanguageFromAnotherProgramOfTheSameUser) {
  AppServices s = Services();
  const std::string socket_path = sandbox.dir().Join("run/CuepadClass.sock");
  s.frame.message_socket_path = socket_path;
  auto app = MakeApp({kQuietAddress}, s);
  ASSERT_TRUE(app->InitInstance());
  platform::LocalMessage m;
  m.message = WM_SET_LANGUAGE;
  m.lparam = 3;
  ASSERT_TRUE(platform::SendLocalMessage(socket_path, m));
  CHeadlessView* view = View(*app);
  // Sending succeeds before the app has handled anything; the language changes only once the loop
  // runs. The wait is bounded, so the value is checked again afterwards in case it ran out.
  app->loop().RunUntil([&] { return view->Catalogue().m_selectedLanguage == 3; }, 3000);
  EXPECT_EQ(view->Catalogue().m_selectedLanguage, 3);
  EXPECT_EQ(view->PageMode(), -1);
  EXPECT_NE(sandbox.LogText().find("WM_SET_LANGUAGE 3"), std::string::npos);
}

}  // namespace
