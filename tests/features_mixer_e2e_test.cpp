// The mixer page, the 31-level mixer panel and the screen lock end to end:
// `cuepad --headless --automation` against cuepad-playersim on loopback,
// checked in the player's record of what it received, in the screen dumps
// and in the settings file; the mixer page photographed in each interface
// language; and a framed window under a window manager that loses its
// caption and border on Lock and gets them back on Unlock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/chinese_variant.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/dump_json.h"
#include "tests/support/room_e2e_test.h"
#include "ui/control_ids.h"
#include "ui/gfx/png_file.h"

namespace {

using test_support::CaptionOf;
using test_support::ControlOf;
using test_support::TextColourOf;

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/features_mixer_e2e";
// The catalogue is built and the queue page shows.
#define PAGE_READY "wait-log \"View: queue requested (sent)\" 30000\nwait-log \"View: queue page\" 30000\n"
const char kPageReady[] = PAGE_READY;
// And the player's mixer is in.
const char kReady[] = PAGE_READY "wait-log \"Link: mixer levels\" 30000\n";
// A touch on the mixer that the player answers with its levels.
std::string MixerTap(const std::string& dialog, int id) {
  return "tap " + dialog + " " + std::to_string(id) + "\nwait-log-new \"Link: mixer levels\" 30000\n";
}
// Press-and-hold on Home: the lock popup opens and the room status it asks
// for is in.
const char kOpenLock[] =
    "hold tab-bar 4\nwait-log-new \"Lock popup open\" 30000\nwait-log-new \"Link: room status\" 30000\n";

class MixerE2eTest : public test_support::RoomE2eTest {
 protected:
  void SetUp() override {
    SetUpRoom(kOutput);
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(platform::DefaultEnv()->CreateFolder(dir.Join("data/media")));
  }

  bool StartPlayer(std::vector<std::string> args) {
    args.insert(args.end(), {"--songs", "30"});
    return RoomE2eTest::StartPlayer(std::move(args));
  }

  // Runs a script; false (with the reason in *why) unless it passed.
  bool Play(const std::string& name, const std::string& script, std::vector<std::string> extra, std::string* why) {
    const std::string path = dir.Join(name + ".txt");
    platform::DefaultEnv()->WriteFileAtomic(path, script);
    std::vector<std::string> args = {"--automation", path,        "-iFreshen", "-IP:127.0.0.1",
                                     "--size",       "1920x1080", "--answer",  "no"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string output;
    const int code = test_support::RunCuepadClient(dir.path(), args, {}, 90000, &output);
    return Ended(code, output, why);
  }

  std::string Settings() { return Read(dir.Join("config/Orvane Multimedia Inc./Cuepad.ini")); }

  // ASSERT_TRUE needs a function that returns void. A failure here ends this helper and marks the
  // test failed, but the calling test carries on.
  void ChineseVariant() { ASSERT_TRUE(test_support::WriteChineseVariantPicture(dir.path())); }

  // The player commands in the record, "command/argument" in decimal.
  std::vector<std::string> PlayerCommands() {
    std::vector<std::string> out;
    const std::string record = Read(Record());
    for (std::size_t at = record.find("\"name\":\"PKT_PLAYER_CMD\""); at != std::string::npos;
         at = record.find("\"name\":\"PKT_PLAYER_CMD\"", at + 1)) {
      const std::size_t c = record.find("\"command\":", at), a = record.find("\"argument\":", at);
      out.push_back(std::to_string(std::stoi(record.substr(c + 10))) + "/" +
                    std::to_string(std::stoi(record.substr(a + 11))));
    }
    return out;
  }
  // Waits (10 s at most) until the player's record holds text count times.
  bool WaitForRecord(const std::string& text, int count) {
    for (int i = 0; i < 200 && Count(text) < count; ++i) platform::DefaultEnv()->SleepMs(50);
    return Count(text) >= count;
  }
  int Count(const std::string& text) {
    const std::string record = Read(Record());
    int n = 0;
    for (std::size_t at = record.find(text); at != std::string::npos; at = record.find(text, at + 1)) ++n;
    return n;
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    // Without a further newline find gives npos, which min turns into the text's size, so an
    // unfinished last line is kept. A final newline adds no empty entry: "a\nb\n" gives "a" and
    // "b".
    const std::size_t end = std::min(text.find('\n', at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string Caption(const std::string& dump, const char* dialog, int id) {
  return CaptionOf(ControlOf(dump, dialog, id));
}

TEST_F(MixerE2eTest, NineteenChannelPageMutesStepsResetsAndSwitchesTheSource) {
  ASSERT_TRUE(StartPlayer({"--set", "mixer-kind=1", "--set", "features=1"}));
  std::string script = kReady;
  auto step = [&](const std::string& what, const std::string& dump) {
    script += what + "dump " + dir.Join(dump + ".json") + "\n";
  };
  step("tap tab-bar 22\nwait-log-new \"Pages: mixer\" 30000\n", "page");
  step(MixerTap("list-panel", 60), "muted");     // Master 0 -> Mute
  step(MixerTap("list-panel", 60), "unmuted");   // and back
  step(MixerTap("list-panel", 141), "stepped");  // Balance "+"
  step(MixerTap("list-panel", 155), "source");   // BGM -> IN1
  // RESET: defaults and home.
  step("tap list-panel 17\nwait-log-new \"Pages: home\" 30000\nwait-log-new \"Link: mixer levels\" 30000\n", "reset");
  std::string why;
  if (!Play("mixer19", script, {"--headless"}, &why) && why == "no screen") GTEST_SKIP() << "no screen library";
  ASSERT_EQ(why.substr(0, 6), "exit 0") << why;

  // Every channel of the table (the player offers all 19), at its default.
  const std::string page = Dump("page");
  EXPECT_EQ(Caption(page, "list-panel", IDC_LIST_ROW_INDEX + 0), "Master");
  EXPECT_EQ(Caption(page, "list-panel", IDC_LIST_ROW_TITLE + 0), "+0.0dB");
  EXPECT_EQ(Caption(page, "list-panel", IDC_LIST_ROW_INDEX + 1), "Balance");
  EXPECT_EQ(Caption(page, "list-panel", IDC_LIST_ROW_TITLE + 1), "LR100%");
  EXPECT_EQ(Caption(page, "list-panel", IDC_LIST_ROW_TITLE + 2), "-15.0dB");  // Music -30
  EXPECT_EQ(Caption(page, "list-panel", IDC_LIST_TITLE), "RESET");
  EXPECT_EQ(Caption(page, "list-panel", IDC_LIST_SAVE), "BGM");
  // The rows follow the player's mixer message after each change.
  EXPECT_EQ(Caption(Dump("muted"), "list-panel", IDC_LIST_ROW_TITLE + 0), "Mute");
  EXPECT_EQ(Caption(Dump("unmuted"), "list-panel", IDC_LIST_ROW_TITLE + 0), "+0.0dB");
  EXPECT_EQ(Caption(Dump("stepped"), "list-panel", IDC_LIST_ROW_TITLE + 1), "L 5%");
  EXPECT_EQ(Caption(Dump("source"), "list-panel", IDC_LIST_SAVE), "IN1");
  EXPECT_FALSE(test_support::VisibleIn(test_support::DialogOf(Dump("reset"), "list-panel")));

  EXPECT_EQ(PlayerCommands(), (std::vector<std::string>{"528/61", "529/61", "581/0", "584/0", "625/0"}));
}

TEST_F(MixerE2eTest, ThirtyOneLevelPanelPresetsRecordCallAndTheLock) {
  ASSERT_TRUE(StartPlayer(
      {"--status-length", "54", "--set", "lock=4321", "--set", "features=1", "--set", "mixer-value=0x3F111"}));
  std::string script = kReady;
  script += "tap tab-bar 22\nwait-log-new \"Pages: mixer\" 30000\ndump " + dir.Join("panel.json") + "\n";
  // Each touch waits for the player's answer: the record and call buttons
  // send the opposite of the level the player last reported.
  script += MixerTap("mixer-panel", 62) + MixerTap("mixer-panel", 166) + MixerTap("mixer-panel", 167);
  script += "dump " + dir.Join("marked.json") + "\nscreenshot " + kOutput + "/mixer31-english.png\n";
  script += MixerTap("mixer-panel", 65) + MixerTap("mixer-panel", 167) + "dump " + dir.Join("off.json") + "\n";
  // The lock: a letter, three digits, then the code.
  const std::string refused = "wait-log-new \"Lock popup: Lock refused\" 30000\n";
  script += std::string(kOpenLock) + "tap lock-popup 33\ntype 12a4\ndump " + dir.Join("typed.json") + "\n";
  script += "tap lock-popup 38\n" + refused + "dump " + dir.Join("letter.json") + "\n";
  script += "tap lock-popup 33\ntype 432\ntap lock-popup 38\n" + refused + "dump " + dir.Join("short.json") + "\n";
  script += "tap lock-popup 33\ntype 4321\ntap lock-popup 38\nwait-log-new \"Lock = 1\" 30000\ndump " +
            dir.Join("locked.json") + "\n";
  std::string why;
  if (!Play("mixer31", script, {"--headless"}, &why) && why == "no screen") GTEST_SKIP() << "no screen library";
  ASSERT_EQ(why.substr(0, 6), "exit 0") << why;

  const std::string panel = Dump("panel");
  EXPECT_TRUE(test_support::VisibleIn(test_support::DialogOf(panel, "mixer-panel")));
  EXPECT_FALSE(test_support::VisibleIn(test_support::DialogOf(panel, "list-panel")));
  EXPECT_EQ(Caption(panel, "mixer-panel", IDC_MIXER_ROW_NAME + 0), "Volume");
  EXPECT_EQ(Caption(panel, "mixer-panel", IDC_MIXER_ROW_LEVEL + 0), "100 %");
  EXPECT_EQ(Caption(panel, "mixer-panel", IDC_MIXER_ROW_NAME + 5), "Mic #5");
  EXPECT_EQ(TextColourOf(ControlOf(panel, "mixer-panel", IDC_MIXER_ROW_BUTTON + 5)), "0xFFFF0000");  // OFF
  EXPECT_EQ(TextColourOf(ControlOf(panel, "mixer-panel", IDC_MIXER_CALL)), "0xFFFFFF00");
  const std::string marked = Dump("marked");
  EXPECT_EQ(TextColourOf(ControlOf(marked, "mixer-panel", IDC_MIXER_ROW_BUTTON + 2)), "0xFFFF0000");
  EXPECT_EQ(TextColourOf(ControlOf(marked, "mixer-panel", IDC_MIXER_ROW_BUTTON + 5)), "0xFFFFFFFF");
  EXPECT_EQ(TextColourOf(ControlOf(marked, "mixer-panel", IDC_MIXER_RECORD)), "0xFFFF0000");
  EXPECT_EQ(TextColourOf(ControlOf(marked, "mixer-panel", IDC_MIXER_CALL)), "0xFFFF0000");
  const std::string off = Dump("off");
  EXPECT_EQ(TextColourOf(ControlOf(off, "mixer-panel", IDC_MIXER_ROW_BUTTON + 5)), "0xFFFF0000");
  EXPECT_EQ(TextColourOf(ControlOf(off, "mixer-panel", IDC_MIXER_CALL)), "0xFFFFFF00");
  EXPECT_EQ(PlayerCommands(), (std::vector<std::string>{"667/2", "668/1", "670/1", "667/0", "670/0"}));

  EXPECT_EQ(Caption(Dump("typed"), "lock-popup", IDC_LOCK_PASSWORD_LABEL), "Password");
  EXPECT_NE(ControlOf(Dump("typed"), "lock-popup", IDC_LOCK_PASSWORD).find("\"value\":\"****\""), std::string::npos);
  EXPECT_EQ(Caption(Dump("letter"), "lock-popup", IDC_LOCK_MESSAGE), "Not a numeric character !!!");
  EXPECT_EQ(Caption(Dump("short"), "lock-popup", IDC_LOCK_MESSAGE), "Invalid Password !!!");
  EXPECT_FALSE(test_support::VisibleIn(test_support::DialogOf(Dump("locked"), "lock-popup")));
  const std::string settings = Settings();
  EXPECT_NE(settings.find("Lock=1"), std::string::npos) << settings;
  EXPECT_NE(settings.find("WindowedStyle=1"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("4321"), std::string::npos);
  // Only the script's own lines (the automation logs what it types) hold the code.
  for (const std::string& line : Lines(Read(dir.Join("data/cuepad.log")))) {
    if (line.find("4321") != std::string::npos) {
      EXPECT_NE(line.find("Automation: line"), std::string::npos) << line;
    }
  }
  // The press-and-hold asked for a fresh status: one at the link's start, one
  // for the popup.
  EXPECT_EQ(Count("\"name\":\"PKT_STATUS\""), 2);

  // The next run: Unlock with the code, then Reset (which, with a code
  // from the player, asks for it too).
  script = kReady;
  script +=
      std::string(kOpenLock) + "tap lock-popup 33\ntype 4321\ntap lock-popup 36\nwait-log-new \"Lock = 0\" 30000\n";
  // Reset asks for the room's code as Lock and Unlock do.
  script += std::string(kOpenLock) +
            "tap lock-popup 33\ntype 4321\ntap lock-popup 170\nwait-log-new \"ORVANE Reset\" 30000\ndump " +
            dir.Join("after-reset.json") + "\n";
  ASSERT_TRUE(Play("unlock", script, {"--headless"}, &why)) << why;
  // The player takes the emptied queue in its own time.
  EXPECT_TRUE(WaitForRecord("\"name\":\"PKT_QUEUE_EDIT\"", 1));
  EXPECT_NE(Settings().find("Lock=0"), std::string::npos) << Settings();
  EXPECT_NE(Settings().find("WindowedStyle=0"), std::string::npos) << Settings();
  EXPECT_NE(Read(Record()).find("\"name\":\"PKT_QUEUE_EDIT\",\"length\":52,\"parameter\":0,\"song\":-1,\"position\":-1,"
                                "\"operation\":-1"),
            std::string::npos)
      << Read(Record());
  const std::string after = Dump("after-reset");
  EXPECT_FALSE(test_support::VisibleIn(test_support::DialogOf(after, "lock-popup")));
  EXPECT_EQ(after.rfind("{\"size\":[1920,1080],\"language\":0", 0), 0u);
}

TEST_F(MixerE2eTest, MixerPageInEachInterfaceLanguage) {
  ChineseVariant();
  ASSERT_TRUE(StartPlayer({"--set", "mixer-kind=1", "--set", "features=1", "--set", "mixer-value=0x300f"}));
  const char* const kShots[] = {"mixer-english", "mixer-traditional", "mixer-simplified"};
  const int kTaps[] = {0, IDC_LANG_TRADITIONAL, IDC_LANG_SIMPLIFIED};
  std::string script =
      std::string(kReady) + "tap tab-bar 22\nwait-log-new \"Pages: mixer\" 30000\n" + MixerTap("list-panel", 62);
  for (int i = 0; i < 3; ++i) {
    // The captions change with the touch; the frames after it draw them.
    if (kTaps[i] != 0) script += "tap language-bar " + std::to_string(kTaps[i]) + "\n";
    script += "dump " + kOutput + "/" + kShots[i] + ".json\nscreenshot " + kOutput + "/" + kShots[i] + ".png\n";
  }
  std::string why;
  if (!Play("languages", script, {"--headless"}, &why) && why == "no screen") GTEST_SKIP() << "no screen library";
  ASSERT_EQ(why.substr(0, 6), "exit 0") << why;
  const char* const kMixerTab[] = {"Mixer", "混音器", "混音器"};
  for (int i = 0; i < 3; ++i) {
    const std::string dump = Read(kOutput + "/" + kShots[i] + ".json");
    gfx::Picture shot;
    ASSERT_TRUE(gfx::ReadPicture(kOutput + "/" + kShots[i] + ".png", &shot)) << kShots[i];
    EXPECT_EQ(shot.width, 1920);
    // Channel names and level texts are the same in every language; MIC is
    // muted by the tap (its row button's pressed text red).
    EXPECT_EQ(Caption(dump, "list-panel", IDC_LIST_ROW_INDEX + 0), "Master") << kShots[i];
    EXPECT_EQ(Caption(dump, "list-panel", IDC_LIST_ROW_TITLE + 2), "Mute") << kShots[i];
    EXPECT_EQ(Caption(dump, "list-panel", IDC_LIST_ROW_INDEX + 5), "Reverb") << kShots[i];
    EXPECT_EQ(Caption(dump, "tab-bar", IDC_TAB_MIXER), kMixerTab[i]) << kShots[i];
  }
}

// What the window manager puts round the client's window: "framed" while it
// has a title bar, "borderless" when not, "" when the window is not there.
std::string Output(const std::vector<std::string>& argv) {
  auto child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) return {};
  std::string out;
  char buf[4096];
  // Output may arrive in pieces, so it is gathered until a read gives zero or less.
  for (std::int64_t n; (n = child->ReadOutput(buf, sizeof buf, 3000)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  int code = 0;
  child->WaitForExit(3000, &code);
  return out;
}

std::string Decoration() {
  const std::string tree = Output({"/usr/bin/xwininfo", "-root", "-tree"});
  const std::size_t name = tree.find("\"Orvane Cuepad Client");
  if (name == std::string::npos) return {};
  // xwininfo prints a window's id before its title, so the nearest "0x" going backwards from the
  // title starts the id, which ends at the next space.
  const std::size_t id = tree.rfind("0x", name);
  const std::string window = tree.substr(id, tree.find(' ', id) - id);
  const std::string extents = Output({"/usr/bin/xprop", "-id", window, "_NET_FRAME_EXTENTS"});
  int left = 0, right = 0, top = 0, bottom = 0;
  const std::size_t eq = extents.find('=');
  // xprop prints the value after an equals sign, in the order left, right, top, bottom. If the
  // property is not set there is no such sign, and the window counts as not there yet.
  if (eq == std::string::npos ||
      std::sscanf(extents.c_str() + eq + 1, "%d, %d, %d, %d", &left, &right, &top, &bottom) != 4) {
    return {};
  }
  // Extents of 1, 1, 20, 5 are "framed" and four zeros "borderless". A title bar alone, as in 0,
  // 0, 20, 0, is "partly", which the expected sequence does not contain.
  return top > 0 && left + right + bottom > 0 ? "framed" : left + right + top + bottom == 0 ? "borderless" : "partly";
}

TEST_F(MixerE2eTest, LockTakesTheCaptionAndBorderAwayAndUnlockGivesThemBack) {
  if (!platform::DefaultEnv()->Exists("/usr/bin/openbox")) GTEST_SKIP() << "openbox is not installed";
  if (!platform::DefaultEnv()->Exists("/usr/bin/xprop")) GTEST_SKIP() << "xprop is not installed";
  // A window manager that frames windows and honours the borderless request.
  auto wm = platform::DefaultProcessRunner()->Start({"/usr/bin/openbox"});
  ASSERT_TRUE(wm);
  // The client starts once the manager has taken the screen, however long a
  // loaded machine makes that take.
  auto managed = [] {
    return Output({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
  };
  const auto wm_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  int wm_exit = -1;
  bool wm_ended = false;
  while (!managed() && std::chrono::steady_clock::now() < wm_deadline) {
    if ((wm_ended = wm->WaitForExit(100, &wm_exit))) break;
  }
  if (!managed()) {
    std::string wm_output;
    if (!wm_ended) wm->Kill();
    test_support::FinishChild(wm.get(), &wm_output, 5000);
    FAIL() << "openbox did not take the screen" << (wm_ended ? " (ended, exit " + std::to_string(wm_exit) + ")" : "")
           << ":\n"
           << wm_output;
  }
  ASSERT_TRUE(StartPlayer({}));
  // The script goes on from each look only once this test has seen the frame
  // it left (the file seen-N: N looks seen), however long the manager takes.
  auto seen_file = [&](int n) { return dir.Join("seen-" + std::to_string(n)); };
  const std::string script = dir.Join("window.txt");
  platform::DefaultEnv()->WriteFileAtomic(
      script, std::string(kPageReady) + "wait-file " + seen_file(1) + " 60000\n" + kOpenLock +
                  "tap lock-popup 38\nwait-log-new \"Lock = 1\" 30000\nwait-file " + seen_file(2) + " 60000\n" +
                  kOpenLock + "tap lock-popup 36\nwait-log-new \"Lock = 0\" 30000\nwait-file " + seen_file(3) +
                  " 60000\n");
  auto client = platform::DefaultProcessRunner()->Start(test_support::CuepadClientArgv(
      dir.path(), {"--automation", script, "-iFreshen", "-IP:127.0.0.1", "--answer", "no"}));
  ASSERT_TRUE(client);
  std::vector<std::string> seen;
  int code = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  while (!client->WaitForExit(100, &code) && std::chrono::steady_clock::now() < deadline) {
    const std::string now = Decoration();
    // The frame as the script left it: a look that ended after the script
    // could have seen the manager let go of the window as the client ends.
    if (Read(dir.Join("data/cuepad.log")).find("Automation: done") != std::string::npos) break;
    if (!now.empty() && (seen.empty() || seen.back() != now)) {
      seen.push_back(now);
      platform::DefaultEnv()->WriteFileAtomic(seen_file(static_cast<int>(seen.size())), now);
    }
  }
  if (code == -1 && !client->WaitForExit(60000, &code)) {  // -1: still running
    client->Kill();
    client->WaitForExit(5000, nullptr);
  }
  wm->Kill();
  int wm_code = 0;
  wm->WaitForExit(5000, &wm_code);
  const std::string log = Read(dir.Join("data/cuepad.log"));
  if (log.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  ASSERT_EQ(code, 0) << log;
  EXPECT_EQ(seen, (std::vector<std::string>{"framed", "borderless", "framed"})) << log;
  EXPECT_NE(log.find("SongListEnableClose = 1"), std::string::npos);
  EXPECT_NE(log.find("SongListEnableClose = 0, (f0000 -> cf0000)"), std::string::npos) << log;
}

}  // namespace
