// The cuepad program end to end, played by automation scripts:
//   - on a private X display, linked to cuepad-playersim on loopback: after
//     the build, the screen in each interface language through the language
//     bar, dumped and photographed (into the build's test-output folder), the
//     captions checked in the dumps and the CJK captions found drawn;
//   - headless, through `dump`, the layout at 1920x1080, 1024x768 and
//     1080x1920 (regions, tab and transport slots, the language bar);
//   - the exit codes of a script that fails a step or cannot be played;
//   - a guest's tour of the pages (Title, PgDn, Artist, a group, Back, Queue,
//     Home) headless against the player, the rows of each dump compared with
//     the index files the client wrote, and the same tour photographed on a
//     private display in each interface language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/song_record.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/chinese_variant.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/dump_json.h"
#include "tests/support/index_files_fixture.h"
#include "tests/support/playersim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"
#include "ui/control_ids.h"
#include "ui/gfx/png_file.h"

namespace {

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/ui_e2e";
constexpr int kExitAutomationFailedCode = 3;  // kExitAutomationFailed

using test_support::Box;
using test_support::CaptionOf;
using test_support::ControlOf;
using test_support::ControlsOf;
using test_support::DialogOf;
using test_support::RectOf;
using test_support::VisibleIn;

// --- running the program --------------------------------------------------------

class CuepadE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Env* env = platform::DefaultEnv();
    ASSERT_TRUE(test_support::MakeClientFolders(dir.path()));
    ASSERT_TRUE(env->CreateFolder(dir.Join("data/media")));
    ASSERT_TRUE(env->CreateFolder(std::string(CUEPAD_BINARY_DIR) + "/test-output"));
    ASSERT_TRUE(env->CreateFolder(kOutput));
    ASSERT_TRUE(test_support::CopyClientPhoneticTables(dir.path()));
  }

  void ChineseVariant() { ASSERT_TRUE(test_support::WriteChineseVariantPicture(dir.path())); }

  void PointAt(const test_support::PlayerSimProcess& sim) {
    ASSERT_TRUE(test_support::WriteClientPlayerPorts(dir.path(), sim.tcp_port(), sim.http_port()));
  }

  // The Chinese variant's client (three interface languages) pointed at sim
  // started with args, on display. The test is skipped without Xvfb; the
  // caller returns when IsSkipped() or HasFatalFailure().
  void StartRoom(test_support::XvfbDisplay& display, test_support::PlayerSimProcess& sim,
                 const std::vector<std::string>& args) {
    if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(display.ok()) << display.error();
    ChineseVariant();
    ASSERT_TRUE(sim.Start(args));
    PointAt(sim);
  }

  std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = dir.Join(name);
    EXPECT_TRUE(platform::DefaultEnv()->WriteFileAtomic(path, text));
    return path;
  }

  // The client with its folders in the TempDir, always on loopback; its exit
  // code once it ended (-1 when it did not within timeout_ms).
  int Run(std::vector<std::string> args, std::vector<std::string> vars, int timeout_ms, std::string* output) {
    return test_support::RunCuepadClient(dir.path(), args, vars, timeout_ms, output);
  }

  std::string Log() {
    std::string text;
    platform::DefaultEnv()->ReadFile(dir.Join("data/cuepad.log"), &text);
    return text;
  }

  std::string Read(const std::string& path) {
    std::string text;
    EXPECT_TRUE(platform::DefaultEnv()->ReadFile(path, &text)) << path;
    return text;
  }

  test_support::TempDir dir;
};

// The pixels of a control's box in a screenshot that stand out from the
// button's face: the caption's strokes (white text on the tinted face).
int BrightPixels(const gfx::Picture& p, const Box& b) {
  int n = 0;
  for (int y = b.y; y < b.y + b.h && y < p.height; ++y) {
    for (int x = b.x; x < b.x + b.w && x < p.width; ++x) {
      const gfx::Color c = p.pixels[static_cast<std::size_t>(y * p.width + x)];
      if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200) ++n;
    }
  }
  return n;
}

// Pixels that differ between two shots in a box.
int ChangedPixels(const gfx::Picture& a, const gfx::Picture& b, const Box& box) {
  int n = 0;
  for (int y = box.y; y < box.y + box.h && y < a.height && y < b.height; ++y) {
    for (int x = box.x; x < box.x + box.w && x < a.width && x < b.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * a.width + x);
      if (a.pixels[i] != b.pixels[static_cast<std::size_t>(y * b.width + x)]) ++n;
    }
  }
  return n;
}

TEST_F(CuepadE2eTest, EachInterfaceLanguageOnAPrivateDisplayLinkedToThePlayer) {
  test_support::XvfbDisplay display;
  if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(display.ok()) << display.error();
  ChineseVariant();
  // The turning room would change what shows through the translucent tabs
  // from shot to shot: this data folder's own scene effect draws nothing, so
  // the same language draws the same pixels.
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(
      dir.Join("data/media/CustomUI.fx"),
      "#technique RenderScene\n#vertex\nvoid main() { gl_Position = vec4(0.0); }\n"
      "#fragment\nout vec4 c;\nvoid main() { discard; }\n"));
  test_support::PlayerSimProcess sim;
  // Bits 1 and 2: the staff-call and record buttons.
  ASSERT_TRUE(sim.Start({"--songs", "120", "--set", "features=6"}));
  PointAt(sim);

  const char* const kShots[] = {"english", "traditional", "simplified", "english-again"};
  const int kTaps[] = {0, IDC_LANG_TRADITIONAL, IDC_LANG_SIMPLIFIED, IDC_LANG_ENGLISH};
  const int kLanguages[] = {0, 2, 1, 0};
  // The link comes up at once: the queue is asked for right after the window
  // appears; once its answer is on the page, a second lets the just-enabled
  // tabs finish their colour blend (the client's own clock) before the first
  // shot.
  std::string script =
      "wait-log \"View: queue requested (sent)\" 30000\nwait-log \"View: queue page\" 30000\n"
      "wait-log \"Link: queue of\" 30000\nwait 1000\n";
  for (int i = 0; i < 4; ++i) {
    if (kTaps[i] != 0) script += "tap language-bar " + std::to_string(kTaps[i]) + "\nwait 300\n";
    script += "dump " + kOutput + "/" + kShots[i] + ".json\n";
    script += "screenshot " + kOutput + "/" + kShots[i] + ".png\n";
  }
  std::string output;
  const int code = Run({"--automation", WriteScript("languages.txt", script), "-iFreshen", "-IP:127.0.0.1", "--size",
                        "1920x1080", "--answer", "no"},
                       {}, 90000, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Log();
  ASSERT_EQ(code, 0) << output << log;
  EXPECT_NE(log.find("View: queue page, 120 songs in the catalogue"), std::string::npos) << log;
  EXPECT_NE(log.find("Automation: done, 18 steps, 0 failed"), std::string::npos) << log;

  std::string dumps[4];
  gfx::Picture shots[4];
  for (int i = 0; i < 4; ++i) {
    dumps[i] = Read(kOutput + "/" + kShots[i] + ".json");
    ASSERT_TRUE(gfx::ReadPicture(kOutput + "/" + kShots[i] + ".png", &shots[i])) << kShots[i];
    EXPECT_EQ(shots[i].width, 1920);
    EXPECT_EQ(shots[i].height, 1080);
    EXPECT_EQ(dumps[i].rfind("{\"size\":[1920,1080],\"language\":" + std::to_string(kLanguages[i]), 0), 0u)
        << dumps[i].substr(0, 60);
  }
  const std::string& en = dumps[0];
  const std::string& zht = dumps[1];
  const std::string& zhs = dumps[2];
  const std::string& en2 = dumps[3];

  struct Caption {
    const char* dialog;
    int id;
    const char* english;
    const char* traditional;
    const char* simplified;
  };
  const Caption kCaptions[] = {
      {"tab-bar", IDC_TAB_HOME, "Home", "首頁", "主页"},
      {"tab-bar", IDC_TAB_TITLE, "Title", "歌名", "曲目"},
      {"tab-bar", IDC_TAB_QUEUE, "Queue", "已選歌曲", "已选歌曲"},
      {"transport-bar", IDC_TRANSPORT_RECORD, "Record", "Record", "Record"},  // no translation
  };
  // Every caption is set again, shown or not (the transport bar waits for
  // the player controls to show it).
  auto caption = [](const std::string& json, const Caption& c) {
    const std::vector<std::string> found = ControlsOf(DialogOf(json, c.dialog), c.id);
    return found.empty() ? std::string("(none)") : CaptionOf(found.front());
  };
  for (const Caption& c : kCaptions) {
    SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.id));
    EXPECT_EQ(caption(en, c), c.english);
    EXPECT_EQ(caption(zht, c), c.traditional);
    EXPECT_EQ(caption(zhs, c), c.simplified);
    EXPECT_EQ(caption(en2, c), c.english);
  }
  // "Traditional Chinese" is no caption of this screen ("n/a" in Simplified
  // Chinese is the caption tests' case); the language bar keeps its literal
  // names in every language.
  EXPECT_EQ(zhs.find("n/a"), std::string::npos);
  EXPECT_EQ(CaptionOf(ControlOf(zhs, "language-bar", IDC_LANG_TRADITIONAL)), "繁體中文");
  EXPECT_EQ(CaptionOf(ControlOf(zht, "language-bar", IDC_LANG_SIMPLIFIED)), "简体中文");

  // The captions are drawn: the Home tab's box in the shot holds the text's
  // strokes in every language, and the CJK ones differ from the English.
  const Box bar = RectOf(DialogOf(en, "tab-bar"));
  Box home = RectOf(ControlOf(en, "tab-bar", IDC_TAB_HOME));
  home.x += bar.x;
  home.y += bar.y;
  ASSERT_GT(home.w, 0);
  for (int i = 0; i < 4; ++i) EXPECT_GT(BrightPixels(shots[i], home), home.w * home.h / 200) << kShots[i];
  EXPECT_GT(ChangedPixels(shots[0], shots[1], home), home.w * home.h / 100) << "首頁 looks like Home";
  EXPECT_GT(ChangedPixels(shots[1], shots[2], home), home.w * home.h / 100) << "主页 looks like 首頁";
  EXPECT_EQ(ChangedPixels(shots[0], shots[3], home), 0) << "English again is not English";
}

// The layout at three sizes through the program's dump, headless on the null
// device, with no player (no feature bits) in the Chinese variant.
TEST_F(CuepadE2eTest, HeadlessLayoutThroughTheDumpAtThreeSizes) {
  ChineseVariant();
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{1920, 1080}, Size{1024, 768}, Size{1080, 1920}}) {
    const std::string name = std::to_string(s.w) + "x" + std::to_string(s.h);
    SCOPED_TRACE(name);
    const std::string dump = kOutput + "/layout-" + name + ".json";
    std::string output;
    const int code = Run({"--headless", "--automation", WriteScript("layout.txt", "wait 200\ndump " + dump + "\n"),
                          "-iFreshen", "-IP:127.0.0.2", "--size", name, "--answer", "no"},
                         {"DISPLAY="}, 30000, &output);
    if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
    ASSERT_EQ(code, 0) << output << Log();
    const std::string json = Read(dump);
    ASSERT_EQ(json.rfind("{\"size\":[" + std::to_string(s.w) + "," + std::to_string(s.h) + "]", 0), 0u);
    const int W = s.w, H = s.h;

    // The regions.
    EXPECT_EQ(RectOf(DialogOf(json, "tab-bar")), (Box{W / 12, 0, W - 2 * (W / 12), H / 12 - 10}));
    EXPECT_EQ(RectOf(DialogOf(json, "list-panel")), (Box{W / 12, H / 12, W - 2 * (W / 12), 10 * (H / 12)}));
    EXPECT_EQ(RectOf(DialogOf(json, "transport-bar")),
              (Box{W / 12, 11 * (H / 12) + 10, W - 2 * (W / 12), H / 12 - 10}));

    // Six tabs in the Chinese variant, no mixer tab without feature bits.
    const int tab_w = W - 2 * (W / 12);
    const int L = (tab_w - tab_w * 6 / 100) / 6;
    const std::string tabs = DialogOf(json, "tab-bar");
    int visible_tabs = 0;
    for (int id : {IDC_TAB_HOME, IDC_TAB_INDEX, IDC_TAB_TITLE, IDC_TAB_ARTIST, IDC_TAB_QUEUE, IDC_TAB_FAVORITE,
                   IDC_TAB_MIXER, IDC_TAB_CONTROL}) {
      const std::string c = ControlOf(json, "tab-bar", id);
      if (c.empty()) continue;
      ++visible_tabs;
      EXPECT_EQ(RectOf(c).w, L) << "tab " << id;
    }
    EXPECT_EQ(visible_tabs, 6);
    EXPECT_TRUE(ControlOf(json, "tab-bar", IDC_TAB_MIXER).empty());

    // Five transport buttons: Call and Record hidden and without a slot.
    const int bar_w = W - 2 * (W / 12);
    const int F = (bar_w - bar_w * 15 / 1000) / 5;
    EXPECT_TRUE(ControlOf(json, "transport-bar", IDC_TRANSPORT_CALL).empty());
    EXPECT_TRUE(ControlOf(json, "transport-bar", IDC_TRANSPORT_RECORD).empty());
    const Box restart = RectOf(ControlOf(json, "transport-bar", IDC_TRANSPORT_RESTART));
    EXPECT_EQ(restart.x, bar_w * 15 / 1000 / 2 + 1);
    EXPECT_EQ(restart.w, F);

    // The language bar: 128-pixel buttons only with a margin of 129 or more.
    const int margin = W / 12;
    const int size = margin >= 129 ? 128 : 64;
    int y = 0;
    for (int id : {IDC_LANG_ENGLISH, IDC_LANG_SIMPLIFIED, IDC_LANG_TRADITIONAL}) {
      const std::string c = ControlOf(json, "language-bar", id);
      ASSERT_FALSE(c.empty()) << id;
      const Box b = RectOf(c);
      EXPECT_EQ(b.w, size) << id;
      EXPECT_EQ(b.h, 64) << id;
      EXPECT_EQ(b.y, y) << id;
      y += 64;
    }
  }
}

TEST_F(CuepadE2eTest, AFailedStepOrAScriptThatCannotBePlayedIsAFailedRun) {
  std::string output;
  int code = Run({"--headless", "--automation", WriteScript("bad-step.txt", "wait 100\ntap tab-bar 999\n"), "-iFreshen",
                  "-IP:127.0.0.2", "--size", "640x480", "--answer", "no"},
                 {"DISPLAY="}, 30000, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  EXPECT_EQ(code, kExitAutomationFailedCode) << output;
  EXPECT_NE(Log().find("failed, exit code 3"), std::string::npos) << Log();

  for (const std::string& script : {dir.Join("missing.txt"), WriteScript("malformed.txt", "tap tab-bar\n")}) {
    SCOPED_TRACE(script);
    platform::DefaultEnv()->DeleteFile(dir.Join("data/cuepad.log"));
    output.clear();
    code = Run({"--headless", "--automation", script, "-iFreshen", "-IP:127.0.0.2", "--answer", "no"}, {"DISPLAY="},
               30000, &output);
    EXPECT_EQ(code, 1) << output;
    const std::string log = Log();
    EXPECT_NE(log.find("not played"), std::string::npos) << log;
    EXPECT_EQ(log.find("InitInstance OK()"), std::string::npos) << log;
  }
}

// --- the tour of the pages ----------------------------------------------------

// The steps of a guest's tour: a tap and the name its dump gets.
struct TourStep {
  const char* dialog;
  int id;
  const char* name;
};
constexpr TourStep kTour[] = {{"tab-bar", IDC_TAB_TITLE, "title"},
                              {"list-panel", IDC_LIST_PAGE_DOWN, "title-pgdn"},
                              {"tab-bar", IDC_TAB_ARTIST, "artist"},
                              {"list-panel", IDC_LIST_ROW_INDEX, "artist-songs"},
                              {"list-panel", IDC_LIST_TITLE, "artist-back"},
                              {"tab-bar", IDC_TAB_QUEUE, "queue"},
                              {"tab-bar", IDC_TAB_HOME, "home"}};

// The tour once the build's hand-over showed the queue page; each step dumped
// (and photographed when shots) as PREFIX-NAME.
std::string TourScript(const std::string& prefix, bool shots, int language_tap = 0) {
  std::string script;
  if (language_tap != 0) script += "tap language-bar " + std::to_string(language_tap) + "\nwait 300\n";
  for (const TourStep& step : kTour) {
    script += "tap " + std::string(step.dialog) + " " + std::to_string(step.id) + "\nwait 300\n";
    script += "dump " + kOutput + "/" + prefix + step.name + ".json\n";
    if (shots) script += "screenshot " + kOutput + "/" + prefix + step.name + ".png\n";
  }
  if (shots) {
    // Further down the title list (by language in the list of all): the
    // Korean titles of the 300-song sample from line 130, the Chinese from 220.
    script += "tap tab-bar " + std::to_string(IDC_TAB_TITLE) + "\nwait 200\n";
    for (const auto& [pages, name] : {std::pair<int, const char*>{14, "korean"}, {8, "chinese"}}) {
      for (int i = 0; i < pages; ++i) script += "tap list-panel " + std::to_string(IDC_LIST_PAGE_DOWN) + "\nwait 30\n";
      script += "wait 300\nscreenshot " + kOutput + "/" + prefix + "title-" + name + ".png\n";
    }
  }
  return script;
}

constexpr char kAfterHandOver[] = "wait-log \"View: queue page, \" 30000\nwait 300\n";

// The "view" object's number for key.
int ViewNumber(const std::string& json, const std::string& key) {
  const std::size_t view = json.find("\"view\":{");
  if (view == std::string::npos) return -99;
  const std::size_t at = json.find("\"" + key + "\":", view);
  if (at == std::string::npos) return -99;
  return std::atoi(json.c_str() + at + key.size() + 3);
}

std::string RowCaption(const std::string& json, int base, int row) {
  const std::vector<std::string> found = ControlsOf(DialogOf(json, "list-panel"), base + row);
  return found.empty() ? std::string("(none)") : CaptionOf(found.front());
}

// Rows 0 to 9 of the dump against lines first.. of an index file: the number
// button shows field 0, the title its field 1 without its tag.
void ExpectRows(const std::string& json, const std::vector<std::u16string>& lines, std::size_t first,
                const char* what) {
  for (int r = 0; r < 10; ++r) {
    SCOPED_TRACE(std::string(what) + " row " + std::to_string(r));
    const std::size_t i = first + static_cast<std::size_t>(r);
    if (i >= lines.size()) {
      EXPECT_EQ(RowCaption(json, IDC_LIST_ROW_INDEX, r), "");
      continue;
    }
    const std::u16string_view line = lines[i];
    EXPECT_EQ(RowCaption(json, IDC_LIST_ROW_INDEX, r), platform::Utf16ToUtf8(song_record::Field(line, 0)));
    EXPECT_EQ(RowCaption(json, IDC_LIST_ROW_TITLE, r),
              platform::Utf16ToUtf8(song_record::StripSortPrefix(song_record::Field(line, 1))));
  }
}

TEST_F(CuepadE2eTest, TourOfThePagesShowsTheRowsOfTheIndexFiles) {
  test_support::PlayerSimProcess sim;
  ASSERT_TRUE(sim.Start({"--songs", "300"}));
  PointAt(sim);
  std::string output;
  const int code =
      Run({"--headless", "--automation", WriteScript("tour.txt", kAfterHandOver + TourScript("tour-", false)),
           "-iFreshen", "-IP:127.0.0.1", "--size", "1920x1080", "--answer", "no"},
          {"DISPLAY="}, 90000, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Log();
  ASSERT_EQ(code, 0) << output << log;
  ASSERT_NE(log.find("Automation: done, 23 steps, 0 failed"), std::string::npos) << log;

  const std::string temp = dir.Join("data/temp/");
  const std::vector<std::u16string> titles = test_support::ReadIndexFile(temp + "all_title.txt");
  const std::vector<std::u16string> artists = test_support::ReadIndexFile(temp + "all_artist_tit.txt");
  const std::vector<std::u16string> by_artist = test_support::ReadIndexFile(temp + "all_artist.txt");
  ASSERT_EQ(titles.size(), 300u);
  ASSERT_GT(artists.size(), 1u);

  auto dump = [&](const char* name) { return Read(kOutput + "/tour-" + name + ".json"); };
  const std::string title = dump("title"), pgdn = dump("title-pgdn"), artist = dump("artist");
  const std::string songs = dump("artist-songs"), back = dump("artist-back"), queue = dump("queue");
  const std::string home = dump("home");

  EXPECT_EQ(ViewNumber(title, "page_mode"), 1);
  EXPECT_EQ(ViewNumber(title, "line_count"), 300);
  ExpectRows(title, titles, 0, "title");
  EXPECT_EQ(ViewNumber(pgdn, "scroll"), 10);
  ExpectRows(pgdn, titles, 10, "title page 2");

  EXPECT_EQ(ViewNumber(artist, "page_mode"), 3);
  ExpectRows(artist, artists, 0, "artist");
  // The first artist's songs: its count and first line from its group line.
  const std::u16string_view group = artists[0];
  const int count = std::atoi(platform::Utf16ToUtf8(group.substr(1)).c_str());
  const int first = std::atoi(platform::Utf16ToUtf8(song_record::Field(group, 2)).c_str());
  EXPECT_EQ(ViewNumber(songs, "page_mode"), 2);
  EXPECT_EQ(ViewNumber(songs, "line_count"), count);
  EXPECT_EQ(ViewNumber(songs, "base_offset"), first);
  EXPECT_EQ(ViewNumber(songs, "history_depth"), 1);
  EXPECT_NE(songs.find("\"title_text\":\"Back\""), std::string::npos);
  const std::vector<std::u16string> slice(by_artist.begin() + first, by_artist.begin() + first + count);
  ExpectRows(songs, slice, 0, "artist songs");

  EXPECT_EQ(ViewNumber(back, "page_mode"), 3);
  EXPECT_EQ(ViewNumber(back, "history_depth"), 0);
  EXPECT_NE(back.find("\"title_text\":\"Artist\""), std::string::npos);
  ExpectRows(back, artists, 0, "artist again");

  EXPECT_EQ(ViewNumber(queue, "page_mode"), 6);
  EXPECT_TRUE(VisibleIn(DialogOf(queue, "transport-bar")));  // the player's switch
  EXPECT_EQ(ViewNumber(home, "page_mode"), -1);
  EXPECT_FALSE(VisibleIn(DialogOf(home, "list-panel")));
  EXPECT_NE(log.find("View: queue requested (sent)"), std::string::npos);
}

TEST_F(CuepadE2eTest, TourOfThePagesPhotographedInEachLanguage) {
  test_support::XvfbDisplay display;
  test_support::PlayerSimProcess sim;
  StartRoom(display, sim, {"--songs", "300"});
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string script = kAfterHandOver + TourScript("tour-english-", true) +
                             TourScript("tour-simplified-", true, IDC_LANG_SIMPLIFIED) +
                             TourScript("tour-traditional-", true, IDC_LANG_TRADITIONAL);
  std::string output;
  const int code = Run({"--headless", "--automation", WriteScript("tour-shots.txt", script), "-iFreshen",
                        "-IP:127.0.0.1", "--size", "1920x1080", "--answer", "no"},
                       {}, 120000, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Log();
  ASSERT_EQ(code, 0) << output << log;
  ASSERT_NE(log.find("0 failed"), std::string::npos) << log;
  for (const char* language : {"english", "simplified", "traditional"}) {
    for (const TourStep& step : kTour) {
      gfx::Picture shot;
      const std::string name = std::string("tour-") + language + "-" + step.name;
      ASSERT_TRUE(gfx::ReadPicture(kOutput + "/" + name + ".png", &shot)) << name;
      EXPECT_EQ(shot.width, 1920) << name;
    }
  }
  // The title button reads "Back" in each language on an artist's songs.
  EXPECT_EQ(CaptionOf(ControlOf(Read(kOutput + "/tour-simplified-artist-songs.json"), "list-panel", IDC_LIST_TITLE)),
            "返回");
  EXPECT_EQ(CaptionOf(ControlOf(Read(kOutput + "/tour-english-title.json"), "list-panel", IDC_LIST_TITLE)), "Title");
}

// The guest's message line in each interface language, photographed: a
// search that found nothing, then a song reserved.
TEST_F(CuepadE2eTest, GuestLinesPhotographedInEachLanguage) {
  test_support::XvfbDisplay display;
  test_support::PlayerSimProcess sim;
  StartRoom(display, sim, {"--songs", "300"});
  if (IsSkipped() || HasFatalFailure()) return;
  const char* const kNames[] = {"english", "simplified", "traditional"};
  const int kTaps[] = {0, IDC_LANG_SIMPLIFIED, IDC_LANG_TRADITIONAL};
  std::string script = kAfterHandOver;
  for (int i = 0; i < 3; ++i) {
    const std::string n = kNames[i];
    if (kTaps[i] != 0) script += "tap language-bar " + std::to_string(kTaps[i]) + "\nwait 300\n";
    script += "tap tab-bar " + std::to_string(IDC_TAB_TITLE) + "\nwait 300\ntap list-panel " +
              std::to_string(IDC_LIST_SEARCH) + "\nwait 200\ntype qqqzzz\nwait 300\ndump " + kOutput + "/guest-" + n +
              "-nothing.json\nscreenshot " + kOutput + "/guest-" + n + "-nothing.png\n";
    script += "tap tab-bar " + std::to_string(IDC_TAB_TITLE) + "\nwait 300\ntap list-panel " +
              std::to_string(IDC_LIST_ROW_INDEX) + "\nwait 300\ntap reserve-popup " +
              std::to_string(IDC_RESERVE_RESERVE) + "\nwait 300\ndump " + kOutput + "/guest-" + n +
              "-reserved.json\nscreenshot " + kOutput + "/guest-" + n + "-reserved.png\n";
    // The language picker lists language names, many in view.
    script += "tap tab-bar " + std::to_string(IDC_TAB_TITLE) + "\nwait 300\ntap list-panel " +
              std::to_string(IDC_LIST_LANGUAGE) + "\nwait 300\nscreenshot " + kOutput + "/guest-" + n +
              "-languages.png\ntap list-panel " + std::to_string(IDC_LIST_LANGUAGE) + "\nwait 300\n";
    // The queue item popup names its song.
    script += "tap tab-bar " + std::to_string(IDC_TAB_QUEUE) + "\nwait 500\ntap list-panel " +
              std::to_string(IDC_LIST_ROW_INDEX) + "\nwait 300\ndump " + kOutput + "/guest-" + n +
              "-queue-item.json\nscreenshot " + kOutput + "/guest-" + n + "-queue-item.png\ntap queue-item-popup " +
              std::to_string(IDC_QUEUE_CANCEL) + "\nwait 200\n";
  }
  std::string output;
  const int code = Run({"--automation", WriteScript("guest.txt", script), "-iFreshen", "-IP:127.0.0.1", "--size",
                        "1280x800", "--answer", "no"},
                       {}, 120000, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Log();
  ASSERT_EQ(code, 0) << output << log;
  ASSERT_NE(log.find("0 failed"), std::string::npos) << log;
  const std::string kNothing[] = {"No songs found", "没有找到歌曲", "沒有找到歌曲"};
  const std::string kReserved[] = {"Reserved: ", "已预约： ", "已預約： "};
  // A fresh data folder got its language names.
  EXPECT_NE(log.find("Language names: ISO 639-2 codes.txt made from "), std::string::npos) << log;
  for (int i = 0; i < 3; ++i) {
    const std::string n = kNames[i];
    EXPECT_EQ(CaptionOf(ControlOf(Read(kOutput + "/guest-" + n + "-nothing.json"), "list-panel", IDC_LIST_MESSAGE)),
              kNothing[i]);
    EXPECT_EQ(CaptionOf(ControlOf(Read(kOutput + "/guest-" + n + "-reserved.json"), "list-panel", IDC_LIST_MESSAGE))
                  .rfind(kReserved[i], 0),
              0u)
        << n;
    EXPECT_NE(
        CaptionOf(ControlOf(Read(kOutput + "/guest-" + n + "-queue-item.json"), "queue-item-popup", IDC_QUEUE_TITLE)),
        "")
        << n;
  }
}

TEST_F(CuepadE2eTest, WaitWindowWhileTheSongListComesOverTheLink) {
  test_support::XvfbDisplay display;
  test_support::PlayerSimProcess sim;
  // The HTTP copy is one song short, so the list comes over the link, and
  // slowly: about 5 kB a second.
  StartRoom(display, sim,
            {"--songs", "300", "--fault", "short-catalogue", "--fault", "slow-drip", "--drip-bytes", "50", "--drip-ms",
             "10"});
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string script =
      // The wait window shows from the transfer's start: a frame drawn after it.
      "wait-log \"comes over the link\" 60000\nwait 50\n"
      "dump " +
      kOutput + "/wait-english.json\nscreenshot " + kOutput +
      "/wait-english.png\n"
      "tap language-bar " +
      std::to_string(IDC_LANG_TRADITIONAL) +
      "\nwait 300\n"
      "dump " +
      kOutput + "/wait-traditional.json\nscreenshot " + kOutput + "/wait-traditional.png\n";
  std::string output;
  const int code = Run({"--headless", "--automation", WriteScript("wait.txt", script), "-iFreshen", "-IP:127.0.0.1",
                        "--size", "1920x1080", "--answer", "no"},
                       {}, 60000, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  ASSERT_EQ(code, 0) << output << Log();
  const std::string en = Read(kOutput + "/wait-english.json");
  const std::string zht = Read(kOutput + "/wait-traditional.json");
  EXPECT_TRUE(VisibleIn(DialogOf(en, "wait"))) << DialogOf(en, "wait");
  const std::string en_text = CaptionOf(DialogOf(en, "wait")), zht_text = CaptionOf(DialogOf(zht, "wait"));
  EXPECT_EQ(en_text.rfind("Receiving songs ", 0), 0u) << en_text;
  EXPECT_NE(en_text.find(" / 300"), std::string::npos) << en_text;
  EXPECT_EQ(zht_text.rfind("正在接收歌曲 ", 0), 0u) << zht_text;
  EXPECT_GT(RectOf(DialogOf(en, "wait")).w, 0);
}

}  // namespace

namespace {

// The control's "caption_rect" (relative to its dialog); w -1 when absent.
Box CaptionRectOf(const std::string& object) {
  Box b{0, 0, -1, 0};
  const std::size_t at = object.find("\"caption_rect\":[");
  if (at == std::string::npos) return b;
  std::sscanf(object.c_str() + at + 16, "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h);
  return b;
}

// WCAG relative luminance of an sRGB colour, and the contrast of two.
double Luminance(gfx::Color c) {
  auto channel = [](unsigned v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((c >> 16) & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel(c & 0xFF);
}
double Contrast(gfx::Color a, gfx::Color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool Inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Where a row's texts stand: on its picture button, or (on a page that
// hides the pictures) over the whole of its labels' rectangles.
enum class RowAreaFrom { kPictures, kLabels };

// The faces the dump says the list panel lays under its rows.
std::size_t LaidFacesIn(const std::string& panel) {
  const std::string key = "\"row_faces\":[";
  const std::size_t at = panel.find(key);
  if (at == std::string::npos) return 0;
  const std::size_t end = panel.find("]]", at);
  if (end == std::string::npos) return 0;
  return std::size_t(
      std::count(panel.begin() + std::ptrdiff_t(at + key.size()), panel.begin() + std::ptrdiff_t(end), '['));
}

// The rows' texts against what is around them in the shot (SHOT.json and
// SHOT.png): every pixel of a row's area outside its texts stands off each
// of the texts' colours by 4.5:1 at least. Gives the rows that hold text.
int RowsStandingOut(const std::string& shot, int width, RowAreaFrom from, const std::vector<int>& labels) {
  std::string json;
  EXPECT_TRUE(platform::DefaultEnv()->ReadFile(shot + ".json", &json)) << shot;
  gfx::Picture pic;
  EXPECT_TRUE(gfx::ReadPicture(shot + ".png", &pic)) << shot;
  EXPECT_EQ(pic.width, width);
  if (pic.width != width) return 0;
  const std::string panel_json = DialogOf(json, "list-panel");
  const Box panel = RectOf(panel_json);
  int rows = 0;
  for (int r = 0; r < 10; ++r) {
    Box area;
    if (from == RowAreaFrom::kLabels) {
      int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
      for (int base : labels) {
        const Box b = RectOf(ControlOf(json, "list-panel", base + r));
        left = std::min(left, b.x);
        top = std::min(top, b.y);
        right = std::max(right, b.x + b.w);
        bottom = std::max(bottom, b.y + b.h);
      }
      area = {left, top, right - left, bottom - top};
    } else {
      const std::string face = ControlOf(json, "list-panel", IDC_LIST_ROW_SELECT + r);
      if (face.empty()) continue;
      area = RectOf(face);
    }
    area.x += panel.x + 3;
    area.y += panel.y + 3;
    area.w -= 6;
    area.h -= 6;
    std::vector<Box> texts;
    std::vector<gfx::Color> colours;
    for (int base : labels) {
      const std::string t = ControlOf(json, "list-panel", base + r);
      Box b = CaptionRectOf(t);
      if (t.empty() || b.w <= 0) continue;
      b.x += panel.x - 2;
      b.y += panel.y - 2;
      b.w += 4;
      b.h += 4;
      texts.push_back(b);
      colours.push_back(static_cast<gfx::Color>(std::stoul(test_support::TextColourOf(t), nullptr, 16)));
    }
    if (texts.empty()) continue;
    ++rows;
    double worst = 100;
    int samples = 0;
    for (int y = area.y; y < area.y + area.h && y < pic.height; ++y) {
      for (int x = area.x; x < area.x + area.w && x < pic.width; ++x) {
        bool in_text = false;
        for (const Box& b : texts) in_text |= x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
        if (in_text) continue;
        const gfx::Color behind = pic.pixels[static_cast<std::size_t>(y * pic.width + x)];
        for (gfx::Color c : colours) worst = std::min(worst, Contrast(c, behind));
        ++samples;
      }
    }
    EXPECT_GT(samples, 100) << shot << " row " << r;
    EXPECT_GE(worst, 4.5) << shot << " row " << r;
  }
  return rows;
}

}  // namespace

// The client at each size with the room turning behind, in each interface
// language: the title page and the settings popup photographed (for eyes,
// in test-output/ui_e2e/fit-WxH-LANGUAGE-*.png); every caption the real fonts
// draw lies inside its control; the title and artist texts of the rows stand
// out from what is behind them by at least 4.5:1.
class FitE2eTest : public CuepadE2eTest {
 protected:
  void CheckInEachLanguage(int w, int h);

  static constexpr const char* kLanguages[] = {"english", "simplified", "traditional"};
  static constexpr int kTaps[] = {IDC_LANG_ENGLISH, IDC_LANG_SIMPLIFIED, IDC_LANG_TRADITIONAL};
};

void FitE2eTest::CheckInEachLanguage(int w, int h) {
  test_support::XvfbDisplay display;
  test_support::PlayerSimProcess sim;
  StartRoom(display, sim, {"--songs", "300", "--set", "features=7"});
  if (IsSkipped() || HasFatalFailure()) return;
  {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(size);
    std::string script = kAfterHandOver;
    for (int lang = 0; lang < 3; ++lang) {
      const std::string shot = kOutput + "/fit-" + size + "-" + kLanguages[lang];
      if (lang > 0) script += "tap language-bar " + std::to_string(kTaps[lang]) + "\nwait 300\n";
      script += "tap tab-bar " + std::to_string(IDC_TAB_TITLE) + "\nwait 600\n";
      script += "dump " + shot + "-title.json\nscreenshot " + shot + "-title.png\n";
      script += "tap tab-bar " + std::to_string(IDC_TAB_CONTROL) + "\nwait 600\n";
      script += "dump " + shot + "-settings.json\nscreenshot " + shot + "-settings.png\n";
      script += "tap settings-popup " + std::to_string(IDC_SETTINGS_CANCEL) + "\nwait 300\n";
    }
    std::string output;
    const int code = Run({"--headless", "--automation", WriteScript("fit-" + size + ".txt", script), "-iFreshen",
                          "-IP:127.0.0.1", "--size", size, "--answer", "no"},
                         {}, 120000, &output);
    if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
    const std::string log = Log();
    ASSERT_EQ(code, 0) << output << log;
    ASSERT_NE(log.find(" 0 failed"), std::string::npos) << log;

    for (int lang = 0; lang < 3; ++lang) {
      SCOPED_TRACE(kLanguages[lang]);
      const std::string shot = kOutput + "/fit-" + size + "-" + kLanguages[lang];
      for (const char* view : {"-title", "-settings"}) {
        const std::string json = Read(shot + view + ".json");
        int captions = 0;
        for (const char* dialog : {"tab-bar", "transport-bar", "list-panel", "settings-popup", "language-bar"}) {
          const std::string d = DialogOf(json, dialog);
          if (!VisibleIn(d)) continue;
          for (int id = 0; id < 260; ++id) {
            for (const std::string& c : ControlsOf(d, id)) {
              const Box caption = CaptionRectOf(c);
              if (!VisibleIn(c) || caption.w < 0) continue;
              ++captions;
              const Box control = RectOf(c);
              EXPECT_TRUE(Inside(caption, control))
                  << dialog << " " << id << " \"" << CaptionOf(c) << "\" drawn " << caption << " in " << control;
            }
          }
        }
        EXPECT_GT(captions, 10) << view;
      }

      EXPECT_EQ(RowsStandingOut(shot + "-title", w, RowAreaFrom::kPictures, {IDC_LIST_ROW_TITLE, IDC_LIST_ROW_ARTIST}),
                10);
    }
  }
}

TEST_F(FitE2eTest, WideScreenInEachLanguage) { CheckInEachLanguage(1920, 1080); }

// Three songs reserved, then the queue page at 1920x1080 in each interface
// language: the queue rows' titles, names and artists stand out from the face
// laid under them by at least 4.5:1, with the room turning behind
// (test-output/ui_e2e/queue-1920x1080-LANGUAGE.png).
TEST_F(FitE2eTest, QueueRowsReadOverTheRoomInEachLanguage) {
  test_support::XvfbDisplay display;
  test_support::PlayerSimProcess sim;
  StartRoom(display, sim, {"--songs", "300", "--set", "features=7"});
  if (IsSkipped() || HasFatalFailure()) return;
  const char* const kGuests[] = {"Ann", "Bo", "Chen"};
  std::string script = kAfterHandOver;
  script += "tap tab-bar " + std::to_string(IDC_TAB_TITLE) + "\nwait 600\n";
  for (int r = 0; r < 3; ++r) {
    script += "tap list-panel " + std::to_string(IDC_LIST_ROW_INDEX + 2 * r) + "\nwait 300\n";
    script += "tap reserve-popup " + std::to_string(IDC_RESERVE_NAME) + "\ntype " + kGuests[r] + "\n";
    script += "tap reserve-popup " + std::to_string(IDC_RESERVE_RESERVE) + "\n";
    script += "wait-log-new \"Link: queue of " + std::to_string(r + 1) + " songs taken in\" 15000\nwait 300\n";
  }
  for (int lang = 0; lang < 3; ++lang) {
    const std::string shot = kOutput + "/queue-1920x1080-" + kLanguages[lang];
    if (lang > 0) script += "tap language-bar " + std::to_string(kTaps[lang]) + "\nwait 300\n";
    script += "tap tab-bar " + std::to_string(IDC_TAB_QUEUE) + "\n";
    script += "wait-log-new \"Link: queue of 3 songs taken in\" 15000\nwait 600\n";
    script += "dump " + shot + ".json\nscreenshot " + shot + ".png\n";
  }
  std::string output;
  const int code = Run({"--headless", "--automation", WriteScript("queue-rows.txt", script), "-iFreshen",
                        "-IP:127.0.0.1", "--size", "1920x1080", "--answer", "no"},
                       {}, 120000, &output);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Log();
  ASSERT_EQ(code, 0) << output << log;
  ASSERT_NE(log.find(" 0 failed"), std::string::npos) << log;
  for (int lang = 0; lang < 3; ++lang) {
    SCOPED_TRACE(kLanguages[lang]);
    const std::string shot = kOutput + "/queue-1920x1080-" + kLanguages[lang];
    EXPECT_EQ(ViewNumber(Read(shot + ".json"), "page_mode"), 6);
    EXPECT_EQ(LaidFacesIn(DialogOf(Read(shot + ".json"), "list-panel")), 10u);
    EXPECT_EQ(RowsStandingOut(shot, 1920, RowAreaFrom::kLabels,
                              {IDC_LIST_ROW_TITLE, IDC_LIST_ROW_CUSTOMER, IDC_LIST_ROW_ARTIST}),
              3);
  }
}
TEST_F(FitE2eTest, SquareScreenInEachLanguage) { CheckInEachLanguage(1024, 768); }
TEST_F(FitE2eTest, PortraitScreenInEachLanguage) { CheckInEachLanguage(1080, 1920); }
