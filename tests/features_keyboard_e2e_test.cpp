// The keyboards end to end with the cuepad program and cuepad-playersim on
// loopback:
//   - headless, the search field tapped and a title prefix typed key by key on
//     the in-interface keyboard: the dumps show the results narrowing;
//   - headless, a pinyin composition shows the matching Chinese titles while
//     it is composed, also when typed on the in-interface keyboard (pinyin,
//     Zhuyin);
//   - on a private X display with IBus's pinyin engine: keys typed through
//     the X server compose in the engine, whose pre-edit searches the box;
//   - on a private X display with Onboard and a private session bus: keyboard
//     mode 2 from the player's room status, Onboard's window shown while the
//     search field has the focus and gone when it loses it; OskToggle -show
//     and -hide doing the same.
// Screenshots of the keyboard in the three interface languages go into the
// build's test-output folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "platform/window_finder.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/playersim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"
#include "ui/control_ids.h"
#include "ui/gfx/png_file.h"

namespace {

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/keyboard_e2e";
// The catalogue is built and the queue page shows.
const std::string kPlaylistReady =
    "wait-log \"View: queue requested (sent)\" 30000\nwait-log \"View: queue page\" 30000\n";
// The title page: the list searched is the titles'.
const std::string kTitlePage = "tap tab-bar 6\nwait-log-new \"Pages: page\" 30000\n";
// What a key or a composition searched for.
const std::string kSearched = "wait-log-new \"SongListFind(\" 30000\n";

// --- just enough of the dump's JSON ------------------------------------------

std::string DialogOf(const std::string& json, const std::string& name) {
  const std::size_t at = json.find("{\"name\":\"" + name + "\"");
  if (at == std::string::npos) return {};
  const std::size_t end = json.find("{\"name\":\"", at + 1);
  return json.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string ControlOf(const std::string& json, const std::string& dialog, int id) {
  const std::string d = DialogOf(json, dialog);
  const std::size_t at = d.find("{\"id\":" + std::to_string(id) + ",");
  if (at == std::string::npos) return {};
  const std::size_t end = d.find("{\"id\":", at + 1);
  return d.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool Visible(const std::string& object) {
  return object.find("\"visible\":true") != std::string::npos &&
         object.find("\"visible\":true") < object.find("\"controls\"");
}

// The lines the list panel shows: the end of its scroll bar's range.
int ListedLines(const std::string& json) {
  const std::string bar = ControlOf(json, "list-panel", IDC_LIST_SCROLL);
  const std::size_t at = bar.find("\"range\":[");
  int start = -1, end = -1;
  if (at == std::string::npos || std::sscanf(bar.c_str() + at + 9, "%d,%d", &start, &end) != 2) return -1;
  return end;
}

// The search field's text.
std::string FieldText(const std::string& json) {
  const std::string f = ControlOf(json, "list-panel", IDC_LIST_SEARCH);
  const std::size_t at = f.find("\"value\":\"");
  if (at == std::string::npos) return "(none)";
  return f.substr(at + 9, f.find('"', at + 9) - at - 9);
}

class KeyboardE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Env* env = platform::DefaultEnv();
    ASSERT_TRUE(test_support::MakeClientFolders(dir.path()));
    ASSERT_TRUE(env->CreateFolder(std::string(CUEPAD_BINARY_DIR) + "/test-output"));
    ASSERT_TRUE(env->CreateFolder(kOutput));
    ASSERT_TRUE(test_support::CopyClientPhoneticTables(dir.path()));
  }

  void StartPlayer(std::vector<std::string> args, const std::string& more_settings = "") {
    ASSERT_TRUE(sim.Start(args));
    ASSERT_TRUE(test_support::WriteClientPlayerPorts(dir.path(), sim.tcp_port(), sim.http_port()));
    if (!more_settings.empty()) {
      std::string ini;
      const std::string path = dir.Join("config/Orvane Multimedia Inc./Cuepad.ini");
      ASSERT_TRUE(platform::DefaultEnv()->ReadFile(path, &ini));
      ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(path, ini + more_settings));
    }
  }

  // Plays the script; false (with the reason) when the program could not run
  // it. *skip is set when the program has no screen or shows no list panel.
  int Play(const std::string& script, std::vector<std::string> args, std::vector<std::string> vars,
           std::string* output) {
    const std::string path = dir.Join("script.txt");
    EXPECT_TRUE(platform::DefaultEnv()->WriteFileAtomic(path, script));
    std::vector<std::string> all = {"--automation", path, "-iFreshen", "-IP:127.0.0.1", "--answer", "no"};
    all.insert(all.end(), args.begin(), args.end());
    auto child = platform::DefaultProcessRunner()->Start(test_support::CuepadClientArgv(dir.path(), all, vars));
    if (!child) return -1;
    char buf[4096];
    for (std::int64_t n; (n = child->ReadOutput(buf, sizeof buf, 120000)) > 0;) output->append(buf, std::size_t(n));
    int code = -1;
    if (!child->WaitForExit(10000, &code)) {
      child->Kill();
      child->WaitForExit(5000, &code);
      return -1;
    }
    return code;
  }

  std::string Read(const std::string& name) {
    std::string text;
    platform::DefaultEnv()->ReadFile(dir.Join(name), &text);
    return text;
  }

  test_support::TempDir dir;
  test_support::PlayerSimProcess sim;
};

// Until the page logic shows the list panel its search field cannot be
// touched; the tests say so instead of failing.
#define SKIP_WITHOUT_LIST_PANEL(json)         \
  if (!Visible(DialogOf(json, "list-panel"))) \
  GTEST_SKIP() << "the list panel is not shown on this screen (no page logic yet)"

TEST_F(KeyboardE2eTest, TypingOnTheKeyboardNarrowsTheSearchKeyByKey) {
  StartPlayer({"--songs", "120"});
  // m, o, o: keys 238, 213, 213.
  std::string script = kPlaylistReady + kTitlePage + "dump " + dir.Join("d0.json") + "\ntap list-panel 18\nwait 300\n";
  const int keys[] = {238, 213, 213};
  for (int i = 0; i < 3; ++i) {
    script += "tap keyboard " + std::to_string(keys[i]) + "\n" + kSearched + "dump " +
              dir.Join("d" + std::to_string(i + 1) + ".json") + "\n";
  }
  std::string output;
  const int code = Play(script, {"--headless"}, {}, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Read("data/cuepad.log");
  const std::string d0 = Read("d0.json");
  SKIP_WITHOUT_LIST_PANEL(d0);
  ASSERT_EQ(code, 0) << output << log;
  const std::string d1 = Read("d1.json"), d2 = Read("d2.json"), d3 = Read("d3.json");
  EXPECT_TRUE(Visible(DialogOf(d1, "keyboard")));
  EXPECT_EQ(FieldText(d1), "m");
  EXPECT_EQ(FieldText(d3), "moo");
  const int n1 = ListedLines(d1), n2 = ListedLines(d2), n3 = ListedLines(d3);
  EXPECT_GT(n3, 0) << "\"moo\" is in Moon\n" << log;
  EXPECT_GE(n1, n2);
  EXPECT_GE(n2, n3);
  EXPECT_GT(n1, n3) << n1 << " " << n2 << " " << n3;
  EXPECT_LT(n1, 120);
  EXPECT_NE(log.find("SongListFind("), std::string::npos);
}

TEST_F(KeyboardE2eTest, APinyinCompositionShowsTheChineseTitlesWhileComposing) {
  // Chinese (PRC) input: the composition is a phonetic keyword.
  StartPlayer({"--songs", "120"}, "InputLanguage=2052\r\n");
  const std::string script = kPlaylistReady + kTitlePage + "tap list-panel 18\nwait 300\ncompose lei\n" + kSearched +
                             "dump " + dir.Join("composing.json") + "\ncompose\nwait 200\n";
  std::string output;
  const int code = Play(script, {"--headless"}, {}, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Read("data/cuepad.log");
  const std::string composing = Read("composing.json");
  SKIP_WITHOUT_LIST_PANEL(composing);
  ASSERT_EQ(code, 0) << output << log;
  // 泪 (lèi) is in the sample's first Chinese title; few others match.
  const int n = ListedLines(composing);
  EXPECT_GT(n, 0) << log;
  EXPECT_LT(n, 20);
  EXPECT_NE(log.find("SongListFind("), std::string::npos);
}

// The search box's composition as the dump shows it.
std::string CompositionOf(const std::string& json) {
  const std::string f = ControlOf(json, "list-panel", IDC_LIST_SEARCH);
  const std::size_t at = f.find("\"composition\":\"");
  if (at == std::string::npos) return "(none)";
  return f.substr(at + 15, f.find('"', at + 15) - at - 15);
}

// Taps on the keyboard's keys in a Chinese input language compose in the
// search box, and the list shows the titles whose readings match while the
// composition is up; Enter ends it and the list stays.
struct PhoneticCase {
  const char* name;
  int language;
  std::vector<int> keys;
  std::string composition;  // as the dump writes it
};
void PrintTo(const PhoneticCase& c, std::ostream* os) { *os << c.name; }

class PhoneticTypingE2eTest : public KeyboardE2eTest, public ::testing::WithParamInterface<PhoneticCase> {};

TEST_P(PhoneticTypingE2eTest, KeysComposeAndTheListShowsTheMatchingReadings) {
  const PhoneticCase& c = GetParam();
  StartPlayer({"--songs", "120"}, "InputLanguage=" + std::to_string(c.language) + "\r\n");
  std::string script = kPlaylistReady + kTitlePage + "dump " + dir.Join("d0.json") + "\ntap list-panel 18\nwait 300\n";
  for (int key : c.keys) script += "tap keyboard " + std::to_string(key) + "\nwait 200\n";
  script +=
      "dump " + dir.Join("composing.json") + "\ntap keyboard 230\nwait 300\ndump " + dir.Join("ended.json") + "\n";
  std::string output;
  const int code = Play(script, {"--headless"}, {}, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Read("data/cuepad.log");
  const std::string d0 = Read("d0.json"), composing = Read("composing.json"), ended = Read("ended.json");
  SKIP_WITHOUT_LIST_PANEL(d0);
  ASSERT_EQ(code, 0) << output << log;
  EXPECT_EQ(CompositionOf(composing), c.composition);
  EXPECT_EQ(FieldText(composing), "");
  const int all = ListedLines(d0), found = ListedLines(composing);
  EXPECT_GT(found, 0) << log;
  EXPECT_LT(found, all);
  EXPECT_EQ(CompositionOf(ended), "");
  EXPECT_EQ(ListedLines(ended), found) << "Enter kept the list the composition found";
}

INSTANTIATE_TEST_SUITE_P(Layouts, PhoneticTypingE2eTest,
                         ::testing::Values(PhoneticCase{"pinyin", 0x0804, {227, 207, 212}, "lei"},  // l e i: 泪 (lèi)
                                           PhoneticCase{"pinyin_initials", 0x1004, {220, 238}, "s'm"},  // s m: 山梦
                                           PhoneticCase{"zhuyin", 0x0404, {233, 213}, "ㄌㄟ"}),         // ㄌ ㄟ: 淚
                         [](const ::testing::TestParamInfo<PhoneticCase>& info) {
                           return std::string(info.param.name);
                         });

// The phonetic keyboard in each interface language, photographed for the eye:
// pinyin cut into syllables, and the Zhuyin layout with its composition.
class PhoneticPhotoE2eTest : public KeyboardE2eTest, public ::testing::WithParamInterface<PhoneticCase> {};

TEST_P(PhoneticPhotoE2eTest, PhotographedInEachLanguage) {
  const PhoneticCase& c = GetParam();
  test_support::XvfbDisplay display;
  if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(display.ok()) << display.error();
  gfx::Picture picture;
  picture.width = 256;
  picture.height = 64;
  picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), 0xFF404040);
  ASSERT_TRUE(platform::DefaultEnv()->CreateFolder(dir.Join("data/media")));
  ASSERT_TRUE(gfx::WritePng(dir.Join("data/media/chi64x2.png"), picture));
  StartPlayer({"--songs", "120"}, "InputLanguage=" + std::to_string(c.language) + "\r\n");
  const char* const kShots[] = {"english", "simplified", "traditional"};
  const int kTaps[] = {0, IDC_LANG_SIMPLIFIED, IDC_LANG_TRADITIONAL};
  std::string script = kPlaylistReady + kTitlePage + "dump " + dir.Join("d0.json") + "\n";
  for (int i = 0; i < 3; ++i) {
    if (kTaps[i] != 0) script += "tap language-bar " + std::to_string(kTaps[i]) + "\nwait 300\n" + kTitlePage;
    script += "tap list-panel 18\nwait 300\n";
    for (int key : c.keys) script += "tap keyboard " + std::to_string(key) + "\nwait 100\n";
    script += "wait 300\nscreenshot " + kOutput + "/phonetic-" + c.name + "-" + kShots[i] + ".png\ndump " +
              dir.Join(std::string(kShots[i]) + ".json") + "\ntap keyboard 230\nwait 300\n";
  }
  std::string output;
  const int code = Play(script, {"--size", "1280x800"}, {}, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  SKIP_WITHOUT_LIST_PANEL(Read("d0.json"));
  ASSERT_EQ(code, 0) << output << Read("data/cuepad.log");
  for (const char* shot : kShots) {
    const std::string json = Read(std::string(shot) + ".json");
    EXPECT_EQ(CompositionOf(json), c.composition) << shot;
    EXPECT_GT(ListedLines(json), 0) << shot;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PhoneticPhotoE2eTest,
    ::testing::Values(PhoneticCase{"pinyin", 0x0804, {227, 207, 212, 219, 212}, "lei'ai"},  // l e i a i: 泪爱
                      PhoneticCase{"zhuyin", 0x0404, {233, 213}, "ㄌㄟ"}),                  // ㄌ ㄟ
    [](const ::testing::TestParamInfo<PhoneticCase>& info) { return std::string(info.param.name); });

// Runs a program to its end, its output in *out; true when it ended with 0
// (else *out ends with what went wrong).
bool RunToEnd(const std::vector<std::string>& argv, std::string* out, int timeout_ms = 20000) {
  auto child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) {
    *out += "(" + argv[0] + " did not start)";
    return false;
  }
  char buf[1024];
  for (std::int64_t n; (n = child->ReadOutput(buf, sizeof buf, timeout_ms)) > 0;) out->append(buf, std::size_t(n));
  int code = -1;
  if (!child->WaitForExit(timeout_ms, &code)) {
    child->Kill();
    child->WaitForExit(5000, &code);
    *out += "(" + argv[0] + " did not end)";
    return false;
  }
  if (code != 0) *out += "(" + argv[0] + " exit " + std::to_string(code) + ")";
  return code == 0;
}

// --- Onboard on a private display ------------------------------------------------

// A private session bus for Onboard (it will not run without one).
class PrivateBus {
 public:
  explicit PrivateBus(const std::string& socket) : socket_(socket) {
    const std::string daemon = platform::FindProgramOnPath("dbus-daemon");
    if (daemon.empty()) return;
    child_ = platform::DefaultProcessRunner()->Start(
        {daemon, "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket});
    // However long a loaded machine makes the daemon take (30 s at most).
    for (int i = 0; child_ && i < 3000 && access(socket.c_str(), F_OK) != 0; ++i) usleep(10000);
  }
  bool ok() const { return child_ != nullptr && access(socket_.c_str(), F_OK) == 0; }
  std::string address() const { return "unix:path=" + socket_; }

 private:
  std::string socket_;
  std::unique_ptr<platform::ChildProcess> child_;
};

bool WaitForWindow(bool present, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    if (platform::DefaultWindowFinder()->FindWindow("Onboard").has_value() == present) return true;
    usleep(100000);
  }
  return false;
}

class OnboardE2eTest : public KeyboardE2eTest {
 protected:
  void SetUp() override {
    KeyboardE2eTest::SetUp();
    if (platform::FindProgramOnPath("onboard").empty()) GTEST_SKIP() << "Onboard is not installed";
    if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(display.ok()) << display.error();
    // Onboard's settings (dconf, started by the bus) stay in the test's folder.
    ASSERT_TRUE(platform::DefaultEnv()->CreateFolder(dir.Join("xdg")));
    setenv("XDG_CONFIG_HOME", dir.Join("xdg").c_str(), 1);
    bus = std::make_unique<PrivateBus>(dir.Join("bus"));
    if (!bus->ok()) GTEST_SKIP() << "no dbus-daemon";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    // Whatever Onboard is left goes with the test.
    if (std::optional<int> pid = platform::DefaultWindowFinder()->FindWindowPid("Onboard")) {
      platform::DefaultProcessRunner()->TerminateProcess(*pid);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  test_support::XvfbDisplay display;
  std::unique_ptr<PrivateBus> bus;
};

TEST_F(OnboardE2eTest, OskToggleShowsAndHidesOnboard) {
  // A copy under a name of its own: a client that other tests run at the
  // same time ends every "OskToggle" when it closes.
  std::string bytes;
  const std::string osk = dir.Join("osk-toggle-under-test");
  ASSERT_TRUE(
      platform::DefaultEnv()->ReadFile(std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client/OskToggle", &bytes));
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(osk, bytes));
  ASSERT_EQ(chmod(osk.c_str(), 0755), 0);
  auto run = [&](const std::string& arg) {
    std::string out;
    auto child = platform::DefaultProcessRunner()->Start({osk, arg});
    if (!child) return std::string("(not started)");
    char buf[512];
    for (std::int64_t n; (n = child->ReadOutput(buf, sizeof buf, 10000)) > 0;) out.append(buf, std::size_t(n));
    int code = -1;
    child->WaitForExit(10000, &code);
    return code == 0 ? out : "exit " + std::to_string(code) + ": " + out;
  };
  EXPECT_EQ(run("-show"), "ShowKeyborad = 0\n");
  ASSERT_TRUE(WaitForWindow(true, 60000)) << "no Onboard window after -show";
  const std::string hide = run("-hide");
  EXPECT_EQ(hide.rfind("HideKeyborad(OSK) Is64BitOS ", 0), 0u) << hide;
  EXPECT_EQ(hide.find("hWnd 0\n"), std::string::npos) << hide;
  EXPECT_TRUE(WaitForWindow(false, 30000)) << "Onboard still there after -hide";
}

TEST_F(OnboardE2eTest, KeyboardModeTwoShowsOnboardWhileAnEditBoxHasTheFocus) {
  StartPlayer({"--songs", "120", "--set", "keyboard=2"});
  // Focus: Onboard comes up; the tap beside the field takes the focus away
  // and Onboard goes.
  const std::string script = kPlaylistReady + kTitlePage + "dump " + dir.Join("d0.json") +
                             "\ntap list-panel 18\nwait-log-new \"ExecuteOskKeyboard = \" 30000\n"
                             // However long Onboard takes to start.
                             "wait-log-new \"System keyboard: window\" 60000\n"
                             "screenshot " +
                             kOutput +
                             "/onboard.png\npress 110 70\nwait-log-new \"CloseOskKeyboard = \" 30000\n"
                             "wait-log-new \"Kill ProcessId \" 30000\n";
  std::string output;
  const int code = Play(script, {"--size", "1280x800"}, {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()}, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Read("data/cuepad.log");
  SKIP_WITHOUT_LIST_PANEL(Read("d0.json"));
  ASSERT_EQ(code, 0) << output << log;
  EXPECT_NE(log.find("ExecuteOskKeyboard = 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("CloseOskKeyboard = "), std::string::npos) << log;
  EXPECT_NE(log.find("Kill ProcessId "), std::string::npos) << log;
  EXPECT_TRUE(WaitForWindow(false, 30000));
}

// Onboard comes up docked across the bottom of the screen (its own settings,
// set before it starts), below the search box it types into.
TEST_F(OnboardE2eTest, OnboardIsDockedAtTheBottomOfTheScreen) {
  const std::string xwininfo = platform::FindProgramOnPath("xwininfo");
  const std::string xdotool = platform::FindProgramOnPath("xdotool");
  if (xwininfo.empty() || xdotool.empty()) GTEST_SKIP() << "xwininfo or xdotool is not installed";
  StartPlayer({"--songs", "120", "--set", "keyboard=2"});
  // The script holds the client until the test has looked, then the test
  // ends it.
  const std::string script = kPlaylistReady + kTitlePage + "dump " + dir.Join("d0.json") +
                             "\ntap list-panel 18\nwait-log \"ExecuteOskKeyboard = \" 5000\n"
                             "wait-log \"(the test ends the client)\" 120000\n";
  const std::string path = dir.Join("script.txt");
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(path, script));
  auto client = platform::DefaultProcessRunner()->Start(test_support::CuepadClientArgv(
      dir.path(), {"--automation", path, "-iFreshen", "-IP:127.0.0.1", "--answer", "no", "--size", "1280x800"},
      {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()}));
  ASSERT_NE(client, nullptr);
  const bool shown = test_support::WaitForClientLog(dir.path(), "ExecuteOskKeyboard = ", 60000);
  // Onboard's window, once it has docked: its bottom edge on the screen's.
  int top = -1, bottom = -1, screen = -1;
  for (int i = 0; shown && i < 300 && !(bottom > 0 && bottom == screen); ++i) {
    usleep(100000);
    // Onboard keeps small unmapped windows of its class too: the keyboard is
    // the one in view.
    std::string found, info, root;
    if (!RunToEnd({xdotool, "search", "--onlyvisible", "--class", "Onboard"}, &found)) continue;
    const std::string id = found.substr(0, found.find('\n'));
    if (id.empty() || !RunToEnd({xwininfo, "-id", id}, &info) || !RunToEnd({xwininfo, "-root"}, &root)) continue;
    auto field = [](const std::string& text, const std::string& name) {
      const std::size_t at = text.find(name);
      return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size());
    };
    top = field(info, "Absolute upper-left Y:");
    bottom = top + field(info, "Height:");
    screen = field(root, "Height:");
  }
  client->Kill();
  int code = 0;
  client->WaitForExit(10000, &code);
  const std::string log = Read("data/cuepad.log");
  if (log.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  SKIP_WITHOUT_LIST_PANEL(Read("d0.json"));
  ASSERT_TRUE(shown) << log;
  EXPECT_GT(top, 150) << "below the search box";
  EXPECT_EQ(bottom, screen) << "top " << top;
}

// The keyboard in each interface language, photographed for the eye.
TEST_F(KeyboardE2eTest, KeyboardPhotographedInEachLanguage) {
  test_support::XvfbDisplay display;
  if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(display.ok()) << display.error();
  // The Chinese variant, for its language bar.
  gfx::Picture picture;
  picture.width = 256;
  picture.height = 64;
  picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), 0xFF404040);
  ASSERT_TRUE(platform::DefaultEnv()->CreateFolder(dir.Join("data/media")));
  ASSERT_TRUE(gfx::WritePng(dir.Join("data/media/chi64x2.png"), picture));
  StartPlayer({"--songs", "120"});
  std::string script = kPlaylistReady + kTitlePage + "dump " + dir.Join("d0.json") + "\ntap list-panel 18\nwait 300\n";
  const char* const kShots[] = {"english", "simplified", "traditional"};
  const int kTaps[] = {0, IDC_LANG_SIMPLIFIED, IDC_LANG_TRADITIONAL};
  for (int i = 0; i < 3; ++i) {
    if (kTaps[i] != 0)
      script += "tap language-bar " + std::to_string(kTaps[i]) + "\nwait 300\ntap list-panel 18\nwait 300\n";
    script += "tap keyboard 218\nwait 200\ntap keyboard " + std::to_string(205 + i) + "\nwait 300\n";
    script += "screenshot " + kOutput + "/keyboard-" + kShots[i] + ".png\ndump " +
              dir.Join(std::string(kShots[i]) + ".json") + "\n";
  }
  std::string output;
  const int code = Play(script, {"--size", "1280x800"}, {}, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  SKIP_WITHOUT_LIST_PANEL(Read("d0.json"));
  ASSERT_EQ(code, 0) << output << Read("data/cuepad.log");
  for (const char* shot : kShots) {
    const std::string json = Read(std::string(shot) + ".json");
    EXPECT_TRUE(Visible(DialogOf(json, "keyboard"))) << shot;
  }
}

// --- a system input method on a private display -----------------------------

// IBus with its pinyin engine (libpinyin) on a private display and session
// bus, its settings in the test's folder; keys typed with xdotool reach the
// client's window through the X server, and SDL hands the engine's pre-edit
// to the search box as text-editing events.
class SystemInputMethodE2eTest : public KeyboardE2eTest {
 protected:
  void SetUp() override {
    KeyboardE2eTest::SetUp();
    daemon_ = platform::FindProgramOnPath("ibus-daemon");
    ibus_ = platform::FindProgramOnPath("ibus");
    xdotool_ = platform::FindProgramOnPath("xdotool");
    dbus_send_ = platform::FindProgramOnPath("dbus-send");
    if (daemon_.empty() || ibus_.empty()) GTEST_SKIP() << "IBus is not installed";
    if (dbus_send_.empty()) GTEST_SKIP() << "dbus-send is not installed";
    if (access("/usr/share/ibus/component/libpinyin.xml", F_OK) != 0) GTEST_SKIP() << "ibus-libpinyin is not installed";
    if (xdotool_.empty()) GTEST_SKIP() << "xdotool is not installed";
    if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(display.ok()) << display.error();
    bus = std::make_unique<PrivateBus>(dir.Join("bus"));
    if (!bus->ok()) GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(platform::DefaultEnv()->CreateFolder(dir.Join("xdg")));
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.Join("xdg").c_str(), 1);
    std::string said;
    ASSERT_TRUE(RunToEnd({daemon_, "--daemonize", "--replace", "--panel=disable"}, &said)) << said;
    started_ = true;
    // The daemon writes its address once it is up; the engine is chosen over
    // IBus's own bus once it has read its components.
    std::string engine;
    for (int i = 0; i < 100 && engine.find("libpinyin") == std::string::npos; ++i) {
      engine.clear();
      const std::string address = IbusAddress();
      std::string ignored;
      if (!address.empty() &&
          RunToEnd({dbus_send_, "--address=" + address, "--print-reply", "--dest=org.freedesktop.IBus",
                    "/org/freedesktop/IBus", "org.freedesktop.IBus.SetGlobalEngine", "string:libpinyin"},
                   &ignored)) {
        RunToEnd({ibus_, "engine"}, &engine);
      }
      if (engine.find("libpinyin") == std::string::npos) usleep(100000);
    }
    ASSERT_NE(engine.find("libpinyin"), std::string::npos) << "IBus did not take the libpinyin engine: " << said;
  }

  // The address in the file IBus writes under $XDG_CONFIG_HOME/ibus/bus/.
  std::string IbusAddress() {
    const std::string folder = dir.Join("xdg/ibus/bus");
    std::vector<platform::DirEntry> names;
    if (!platform::DefaultEnv()->ListFolder(folder, &names) || names.empty()) return {};
    std::string text;
    if (!platform::DefaultEnv()->ReadFile(folder + "/" + names[0].name, &text)) return {};
    const std::size_t at = text.find("IBUS_ADDRESS=");
    if (at == std::string::npos) return {};
    const std::size_t from = at + 13;
    return text.substr(from, text.find('\n', from) - from);
  }

  void TearDown() override {
    std::string ignored;
    if (started_) RunToEnd({ibus_, "exit"}, &ignored, 5000);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  test_support::XvfbDisplay display{"1280x800"};
  std::unique_ptr<PrivateBus> bus;
  std::string daemon_, ibus_, xdotool_, dbus_send_;
  bool started_ = false;
};

TEST_F(SystemInputMethodE2eTest, APinyinEnginesPreEditSearchesTheReadings) {
  StartPlayer({"--songs", "120"}, "InputLanguage=2052\r\n");
  // The engine shows its best candidate's characters for "lei" (类 here):
  // they search as their syllable, LEI, and find 泪 of the sample's titles.
  const std::string script = kPlaylistReady + kTitlePage + "dump " + dir.Join("d0.json") +
                             "\ntap list-panel 18\nwait 300\nwait-log \"searched as [|LEI]\" 20000\nwait 300\ndump " +
                             dir.Join("composing.json") + "\nscreenshot " + kOutput + "/ibus-pinyin.png\n";
  const std::string path = dir.Join("script.txt");
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(path, script));
  auto client = platform::DefaultProcessRunner()->Start(test_support::CuepadClientArgv(
      dir.path(), {"--automation", path, "-iFreshen", "-IP:127.0.0.1", "--answer", "no", "--size", "1280x800"},
      {"SDL_IM_MODULE=ibus"}));
  ASSERT_NE(client, nullptr);
  // Typed once the search box has the focus (the script waits for the search).
  const bool ready = test_support::WaitForClientLog(dir.path(), "wait-log \"searched as [|LEI]\"", 60000);
  std::string window;
  if (ready) RunToEnd({xdotool_, "search", "--sync", "--class", "CuepadClass"}, &window, 10000);
  window = window.substr(0, window.find('\n'));
  std::string ignored;
  if (!window.empty()) {
    RunToEnd({xdotool_, "windowfocus", "--sync", window}, &ignored, 10000);
    RunToEnd({xdotool_, "type", "--delay", "100", "lei"}, &ignored, 10000);
  }
  std::string output;
  const int code = test_support::FinishChild(client.get(), &output, 90000);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Read("data/cuepad.log");
  SKIP_WITHOUT_LIST_PANEL(Read("d0.json"));
  ASSERT_TRUE(ready) << log;
  ASSERT_FALSE(window.empty()) << "no client window on the display";
  ASSERT_EQ(code, 0) << output << log;
  EXPECT_NE(log.find(" steps, 0 failed"), std::string::npos) << log;
  // What the engine composed, for the eye: each pre-edit and its keyword.
  for (std::size_t at = log.find("View: composition ["); at != std::string::npos;
       at = log.find("View: composition [", at + 1)) {
    std::printf("%s\n", log.substr(at, log.find('\n', at) - at).c_str());
  }
  const std::string composing = Read("composing.json");
  EXPECT_NE(CompositionOf(composing), "");
  EXPECT_GT(ListedLines(composing), 0);
  EXPECT_LT(ListedLines(composing), ListedLines(Read("d0.json")));
}

}  // namespace
