// The mixer's web page over the touch screen.
//   - With a scripted helper (the fake process runner) inside the real
//     application object and frame, the view on the null device and the
//     features' parts: the commands the helper gets from the frame's size and
//     the tab bar's touches, a helper that dies, a helper that is missing.
//   - End to end on a private X display: the cuepad program with a local page
//     on 127.0.0.1 in "mixer.txt", the real cuepad-mixer-page helper, and
//     shots of the whole X screen that show the page's colour over the client
//     or not; the player's own mixer; killing the helper.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "features/feature_parts.h"
#include "features/helpers/mixer_page_window.h"
#include "features/lock/screen_lock.h"
#include "platform/env.h"
#include "platform/internet_state.h"
#include "platform/process.h"
#include "platform/process_fake.h"
#include "shell/songpick_app.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/null_screen_app.h"
#include "tests/support/playersim_process.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"
#include "ui/control_ids.h"
#include "ui/gfx/png_file.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/events.h"

// Last: Xlib's macros (None, Bool, Status) would reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using test_support::ShellSandbox;

constexpr char kAddress[] = "http://127.0.0.2:8765/mixer.html";

// --- the helper scripted -----------------------------------------------------

class MixerPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env()->CreateFolder(sandbox.dir().Join("data"));
    env()->CreateFolder(sandbox.dir().Join("run"));
    ASSERT_TRUE(env()->WriteFileAtomic(sandbox.dir().Join("data/mixer.txt"), std::string(kAddress) + "\r\n"));
  }
  void TearDown() override {
    if (app) app->ExitInstance();
    app.reset();
  }

  static platform::Env* env() { return platform::DefaultEnv(); }
  std::string Helper() const { return sandbox.program_folder() + "/cuepad-mixer-page"; }

  void Start() {
    AppServices services;
    services.internet_connected = [] { return true; };
    AddFeatureFrameServices(&services.frame);
    test_support::NullScreenApp started =
        test_support::StartNullScreenApp(sandbox.dir().Join("run"), std::move(services), MakeFeatureViewParts);
    ASSERT_NE(started.app, nullptr);
    app = std::move(started.app);
    view = started.view;
  }

  void Tap(int id) { view->parts().events->OnGuiEvent(*view, EVENT_BUTTON_CLICKED, id, nullptr); }
  IMixerDialog* Mixer() { return app->frame()->MixerDialog(); }
  std::string Input() {
    const std::vector<std::string> inputs = runner.inputs();
    return inputs.empty() ? std::string("(not started)") : inputs.back();
  }

  ShellSandbox sandbox;
  platform::FakeProcessRunner runner;
  platform::ScopedProcessRunner scoped_runner{&runner};
  std::unique_ptr<CSongpickApp> app;
  CSonglistView* view = nullptr;
};

TEST_F(MixerPageTest, HiddenAtStartPlacedOverTheViewAndToggledByTheTabs) {
  runner.AddProgram(Helper(), {"loaded http://127.0.0.2:8765/mixer.html\n", 0, true});
  Start();
  ASSERT_NE(Mixer(), nullptr);
  ASSERT_EQ(runner.started().front(), (std::vector<std::string>{Helper(), kAddress}));
  const FrameRect r = app->frame()->window()->WindowRect();
  const int h = r.Height();
  std::string expected = "hide\nplace " + std::to_string(r.left) + " " + std::to_string(r.top + h / 10) + " " +
                         std::to_string(r.Width()) + " " + std::to_string(h * 8 / 10) + "\n";
  EXPECT_EQ(Input(), expected);
  EXPECT_FALSE(Mixer()->IsShown());

  struct Step {
    int tab;
    bool shown;
    const char* sent;  // what the tap adds to the helper's input
  };
  const Step steps[] = {
      {IDC_TAB_MIXER, true, "show\n"},    {IDC_TAB_MIXER, false, "hide\n"}, {IDC_TAB_MIXER, true, "show\n"},
      {IDC_TAB_FAVORITE, true, ""},       {IDC_TAB_HOME, false, "hide\n"},  {IDC_TAB_HOME, false, ""},
      {IDC_TAB_MIXER, true, "show\n"},    {IDC_TAB_QUEUE, false, "hide\n"}, {IDC_TAB_MIXER, true, "show\n"},
      {IDC_TAB_CONTROL, false, "hide\n"}, {IDC_TAB_MIXER, true, "show\n"},  {IDC_TAB_TITLE, false, "hide\n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("tab " + std::to_string(s.tab));
    Tap(s.tab);
    expected += s.sent;
    EXPECT_EQ(Mixer()->IsShown(), s.shown);
    EXPECT_EQ(Input(), expected);
  }

  // The frame's size moves it; the player's own mixer takes the tab over.
  app->frame()->OnSize(1000, 500);
  expected += "place " + std::to_string(r.left) + " " + std::to_string(r.top + 50) + " 1000 400\n";
  app->frame()->link()->state().mixer.kind = 1;
  Tap(IDC_TAB_MIXER);
  EXPECT_FALSE(Mixer()->IsShown());
  EXPECT_EQ(Input(), expected);
  EXPECT_NE(sandbox.LogText().find("Mixer tab: the player reports a mixer (kind 1)"), std::string::npos);

  // Destroyed with the frame, after a quit.
  TearDown();
  EXPECT_EQ(runner.inputs().back(), expected + "quit\n");
  EXPECT_NE(sandbox.LogText().find("Mixer page: loaded http://127.0.0.2:8765/mixer.html"), std::string::npos);
}

// The lock popup is drawn in the client's window, under the page's window:
// the page is hidden while the popup is up and comes back when it goes.
TEST_F(MixerPageTest, TheLockPopupHidesThePageWhileItIsUp) {
  runner.AddProgram(Helper(), {"loaded http://127.0.0.2:8765/mixer.html\n", 0, true});
  Start();
  ASSERT_NE(Mixer(), nullptr);
  Tap(IDC_TAB_MIXER);
  ASSERT_TRUE(Mixer()->IsShown());
  OpenLockPopup(*view);
  view->OnFrameMove(0, 0);
  EXPECT_FALSE(Mixer()->IsShown());
  EXPECT_NE(sandbox.LogText().find("View: mixer page hidden under the lock popup"), std::string::npos);
  view->OnFrameMove(0, 0);
  EXPECT_FALSE(Mixer()->IsShown());
  CancelLockPopup(*view);
  view->OnFrameMove(0, 0);
  EXPECT_TRUE(Mixer()->IsShown());
  // Reset goes home from the popup: the page stays away.
  OpenLockPopup(*view);
  view->OnFrameMove(0, 0);
  ResetClient(*view);
  view->OnFrameMove(0, 0);
  EXPECT_FALSE(Mixer()->IsShown());
}

TEST_F(MixerPageTest, HelperThatDiesLeavesTheClientAsWithoutAnAddress) {
  runner.AddProgram(Helper(), {"", 0, true});
  Start();
  IMixerDialog* mixer = Mixer();
  ASSERT_NE(mixer, nullptr);
  Tap(IDC_TAB_MIXER);
  ASSERT_TRUE(mixer->IsShown());
  runner.EndPrograms(Helper());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (mixer->Alive() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(mixer->Alive());
  EXPECT_FALSE(mixer->IsShown());
  EXPECT_EQ(Mixer(), nullptr);
  const std::string sent = Input();
  Tap(IDC_TAB_MIXER);
  app->frame()->OnSize(800, 600);
  EXPECT_EQ(Input(), sent);  // nothing more goes to it
  const std::string log = sandbox.LogText();
  EXPECT_NE(
      log.find("Mixer page: the helper ended (exit code 137); the Mixer tab works as without a mixer page address"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("Mixer tab: no mixer and no mixer page: the write page's disc status"), std::string::npos);
}

TEST_F(MixerPageTest, MissingHelperGivesNoMixerPage) {
  Start();
  EXPECT_EQ(Mixer(), nullptr);
  const std::string log = sandbox.LogText();
  EXPECT_NE(log.find("Mixer page: " + Helper() + " cannot be started"), std::string::npos) << log;
  EXPECT_NE(log.find("no mixer dialog is built"), std::string::npos);
}

// --- end to end on a private display --------------------------------------------

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/mixer_page";
constexpr gfx::Color kPageColour = 0xFF00FF00;  // the page's background

// The whole X screen.
bool ShootScreen(gfx::Picture* out) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  const Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  XGetWindowAttributes(d, root, &a);
  XImage* image =
      XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    XCloseDisplay(d);
    return false;
  }
  out->width = a.width;
  out->height = a.height;
  out->pixels.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      out->pixels[static_cast<std::size_t>(y * a.width + x)] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
    }
  }
  XDestroyImage(image);
  XCloseDisplay(d);
  return true;
}

// The share of the screen's middle band (where the page sits) in its colour.
double PageShare(const gfx::Picture& p) {
  int n = 0, of = 0;
  for (int y = p.height * 2 / 10; y < p.height * 8 / 10; y += 4) {
    for (int x = 0; x < p.width; x += 4) {
      ++of;
      if (p.pixels[static_cast<std::size_t>(y * p.width + x)] == kPageColour) ++n;
    }
  }
  return of == 0 ? 0 : static_cast<double>(n) / of;
}

class MixerPageScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::InternetConnected()) GTEST_SKIP() << "no default route: the client reads no mixer.txt";
    ASSERT_TRUE(test_support::MakeClientFolders(dir.path()));
    env()->CreateFolder(std::string(CUEPAD_BINARY_DIR) + "/test-output");
    env()->CreateFolder(kOutput);
    env()->CreateFolder(dir.Join("www"));
    ASSERT_TRUE(env()->WriteFileAtomic(dir.Join("www/mixer.html"),
                                       "<html><body style=\"margin:0;background:#00ff00\">"
                                       "<h1 style=\"color:#00ff00\">Room mixer</h1></body></html>"));
  }
  static platform::Env* env() { return platform::DefaultEnv(); }

  std::string Log() {
    std::string text;
    env()->ReadFile(dir.Join("data/cuepad.log"), &text);
    return text;
  }
  // The lines of the log that hold text; the automation's own lines, which
  // quote the script, only when asked for.
  int CountInLog(const std::string& text, bool automation_lines = false) {
    const std::string log = Log();
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
      const std::size_t line_end = log.rfind('\n', at);
      const std::size_t start = line_end == std::string::npos ? 0 : line_end + 1;
      const bool automation = log.substr(start, at - start).find("Automation: line ") != std::string::npos;
      if (automation_lines || !automation) ++n;
    }
    return n;
  }
  // Waits until the log holds text count times.
  bool WaitForLog(const std::string& text, int count, int timeout_ms, bool automation_lines = false) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      if (CountInLog(text, automation_lines) >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // A shot once the screen settled, kept as a PNG to look at.
  // The share of the screen in the page's colour once it shows (want_page)
  // or is gone; the helper maps and unmaps its window a while after the
  // client asks, so the screen is looked at until it agrees or 60 s passed.
  double Shot(const std::string& name, bool want_page) {
    double share = want_page ? 0 : 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      gfx::Picture p;
      if (!ShootScreen(&p)) continue;
      share = PageShare(p);
      if ((want_page && share > 0.9) || (!want_page && share < 0.01)) {
        EXPECT_TRUE(gfx::WritePng(kOutput + "/" + name + ".png", p)) << name;
        break;
      }
    } while (std::chrono::steady_clock::now() < deadline);
    return share;
  }
  // The script's step that waits for this test to have looked at the screen
  // (script.txt holds "wait-file" of it): the test waits until the script is
  // there, looks, then lets the script go on.
  std::string LookedStep(const std::string& name) { return "wait-file " + dir.Join(name) + " 120000\n"; }
  bool WaitForLookedStep(const std::string& name) { return WaitForLog("wait-file " + dir.Join(name), 1, 120000, true); }
  void GoOn(const std::string& name) { EXPECT_TRUE(env()->WriteFileAtomic(dir.Join(name), "")); }

  int HelperPid() {
    std::vector<platform::ProcessInfo> processes;
    platform::DefaultProcessRunner()->ListProcesses(&processes);
    for (const platform::ProcessInfo& p : processes) {
      if (p.name == "cuepad-mixer-page" && p.cmdline.size() == 2 && p.cmdline[1] == address) return p.pid;
    }
    return 0;
  }

  // The client on the display with the player, playing script; its exit code.
  std::unique_ptr<platform::ChildProcess> StartClient(const std::vector<std::string>& player_args,
                                                      const std::string& script) {
    EXPECT_TRUE(sim.Start(player_args));
    EXPECT_TRUE(test_support::WriteClientPlayerPorts(dir.path(), sim.tcp_port(), sim.http_port()));
    address = "http://127.0.0.1:" + std::to_string(sim.http_port()) + "/mixer.html";
    EXPECT_TRUE(env()->WriteFileAtomic(dir.Join("data/mixer.txt"), address + "\r\n"));
    EXPECT_TRUE(env()->WriteFileAtomic(dir.Join("script.txt"), script));
    return platform::DefaultProcessRunner()->Start(
        test_support::CuepadClientArgv(dir.path(), {"--automation", dir.Join("script.txt"), "-iFreshen",
                                                    "-IP:127.0.0.1", "--size", "1920x1080", "--answer", "no"}));
  }
  int Finish(platform::ChildProcess* client) {
    std::string output;
    char buf[4096];
    for (std::int64_t n; (n = client->ReadOutput(buf, sizeof buf, 60000)) > 0;)
      output.append(buf, static_cast<std::size_t>(n));
    int code = -1;
    if (!client->WaitForExit(60000, &code)) client->Kill();
    return code;
  }

  test_support::TempDir dir;
  test_support::PlayerSimProcess sim;
  std::string address;
};

constexpr char kReady[] =
    "wait-log \"View: queue requested (sent)\" 30000\n"
    "wait-log \"Mixer page: loaded\" 60000\n";

TEST_F(MixerPageScreenTest, TabsShowAndHideThePageOverTheClientAndItsDeathLeavesTheClientRunning) {
  test_support::XvfbDisplay display;
  if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(display.ok()) << display.error();
  // Each look holds the script until the screen has been shot: the helper
  // maps and unmaps its window in its own time.
  const std::string script = std::string(kReady) + LookedStep("start-hidden") +
                             "tap tab-bar 22\nwait-log-new \"Mixer page: shown\" 30000\n" + LookedStep("shown") +
                             "tap tab-bar 22\nwait-log-new \"Mixer page: hidden\" 30000\n" + LookedStep("hidden") +
                             "tap tab-bar 22\nwait-log-new \"Mixer page: shown\" 30000\n"
                             "tap tab-bar 24\nwait-log-new \"Pages: favourites\" 30000\n" +  // still shown
                             LookedStep("favorite-leaves-it") +
                             "tap tab-bar 4\nwait-log-new \"Mixer page: hidden\" 30000\n" +  // Home: hidden
                             LookedStep("home-hides-it") +
                             "tap tab-bar 22\nwait-log-new \"Mixer page: shown\" 30000\n"
                             "wait-log \"Mixer page: the helper ended\" 120000\n"
                             // Off now: the touch is taken in the frames after it.
                             "tap tab-bar 22\n";
  auto client = StartClient({"--songs", "40", "--www", dir.Join("www")}, script);
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(WaitForLog("Mixer page: loaded", 1, 120000)) << Log();
  if (Log().find("built without WebKitGTK") != std::string::npos) GTEST_SKIP() << "helper without WebKitGTK";
  struct Look {
    const char* name;
    bool page;
  };
  for (const Look& look : {Look{"start-hidden", false}, Look{"shown", true}, Look{"hidden", false},
                           Look{"favorite-leaves-it", true}, Look{"home-hides-it", false}}) {
    ASSERT_TRUE(WaitForLookedStep(look.name)) << look.name << "\n" << Log();
    const double share = Shot(look.name, look.page);
    if (look.page) {
      EXPECT_GT(share, 0.9) << look.name;
    } else {
      EXPECT_LT(share, 0.01) << look.name;
    }
    GoOn(look.name);
  }
  ASSERT_TRUE(WaitForLog("Mixer page: shown", 3, 120000)) << Log();
  const int pid = HelperPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);

  EXPECT_EQ(Finish(client.get()), 0) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("Mixer page: the helper ended (exit code 137)"), std::string::npos) << log;
  // The tab then works as without an address: with no mixer and no recorder
  // behind it, it is off, and the page never shows again.
  EXPECT_EQ(CountInLog("Mixer page: shown"), 3) << log;
  EXPECT_NE(log.find("Automation: done"), std::string::npos);
  EXPECT_NE(log.find(" 0 failed"), std::string::npos);
}

// The lock popup is drawn in the client's window, under the page's: the page
// goes while the popup is up, so the popup is in view, and comes back after.
TEST_F(MixerPageScreenTest, TheLockPopupIsInViewOverThePage) {
  test_support::XvfbDisplay display;
  if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(display.ok()) << display.error();
  const std::string script = std::string(kReady) +
                             "tap tab-bar 22\nwait 7000\n"  // shown
                             "hold tab-bar 4\nwait 7000\n"  // the lock popup: the page goes
                             "tap lock-popup " +
                             std::to_string(IDC_LOCK_CANCEL) + "\nwait 7000\n";  // back
  auto client = StartClient({"--songs", "40", "--www", dir.Join("www")}, script);
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(WaitForLog("Mixer page: loaded", 1, 60000)) << Log();
  if (Log().find("built without WebKitGTK") != std::string::npos) GTEST_SKIP() << "helper without WebKitGTK";
  ASSERT_TRUE(WaitForLog("Mixer page: shown", 1, 20000)) << Log();
  EXPECT_GT(Shot("lock-before", true), 0.9);
  ASSERT_TRUE(WaitForLog("View: mixer page hidden under the lock popup", 1, 20000)) << Log();
  EXPECT_LT(Shot("lock-popup-in-view", false), 0.01);
  ASSERT_TRUE(WaitForLog("Mixer page: shown", 2, 20000)) << Log();
  EXPECT_GT(Shot("lock-closed", true), 0.9);
  EXPECT_EQ(Finish(client.get()), 0) << Log();
  EXPECT_NE(Log().find(" 0 failed"), std::string::npos) << Log();
}

TEST_F(MixerPageScreenTest, PlayersOwnMixerTakesTheTab) {
  test_support::XvfbDisplay display;
  if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(display.ok()) << display.error();
  auto client = StartClient({"--songs", "40", "--www", dir.Join("www"), "--set", "mixer-kind=1"},
                            std::string(kReady) +
                                "tap tab-bar 22\nwait-log-new \"Mixer tab: the player reports a mixer (kind 1)\" "
                                "30000\n" +
                                LookedStep("player-mixer"));
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(WaitForLookedStep("player-mixer")) << Log();
  EXPECT_LT(Shot("player-mixer", false), 0.01);
  GoOn("player-mixer");
  EXPECT_EQ(Finish(client.get()), 0) << Log();
  EXPECT_EQ(CountInLog("Mixer page: shown"), 0) << Log();
}

}  // namespace
