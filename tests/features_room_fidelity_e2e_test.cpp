// What a guest and the room meet at once, end to end: `cuepad --headless
// --automation` against cuepad-playersim on loopback, checked in the
// player's record and the screen dumps. One run with the room's index mode,
// keyboard mode, lock code, staff-call button and 19-channel mixer; one run
// of the Chinese variant with the player's shared favourites file and a disc
// recorder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/chinese_variant.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/dump_json.h"
#include "tests/support/player_record.h"
#include "tests/support/room_e2e_test.h"
#include "ui/control_ids.h"

namespace {

using test_support::CaptionOf;
using test_support::ControlOf;
using test_support::ControlsOf;
using test_support::DialogOf;
using test_support::TextColourOf;
using test_support::VisibleIn;

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/features_room_fidelity_e2e";
const char kReady[] = "wait-log \"View: queue requested (sent)\" 30000\nwait 500\n";

std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

class RoomFidelityE2eTest : public test_support::RoomE2eTest {
 protected:
  void SetUp() override {
    SetUpRoom(kOutput);
    if (IsSkipped() || HasFatalFailure()) return;
    // The sample catalogue: Latin, Korean, Chinese ... titles.
    ASSERT_TRUE(test_support::WriteSampleCatalogue(dir.Join("playlist.txt"), 300));
  }

  bool StartPlayer(std::vector<std::string> args) {
    args.insert(args.end(), {"--catalogue", dir.Join("playlist.txt")});
    return RoomE2eTest::StartPlayer(std::move(args));
  }

  // Runs a script; false (with the reason in *why) unless it passed.
  bool Play(const std::string& script, const std::vector<std::string>& vars, std::string* why) {
    const std::string path = dir.Join("script.txt");
    platform::DefaultEnv()->WriteFileAtomic(path, script);
    std::string output;
    const int code = test_support::RunCuepadClient(
        dir.path(),
        {"--headless", "--size", "1920x1080", "--automation", path, "-iFreshen", "-IP:127.0.0.1", "--answer", "no"},
        vars, 120000, &output);
    return Ended(code, output, why);
  }

  std::string DumpStep(const std::string& name) { return "dump " + dir.Join(name + ".json") + "\n"; }

  // The record's lines of one request.
  std::vector<std::string> Requests(const std::string& name) { return test_support::RecordedRequests(Record(), name); }
  static long long Field(const std::string& line, const std::string& key) {
    return test_support::RecordNumber(line, key);
  }
  // The view object's number for key in a dump.
  static long long ViewNumber(const std::string& dump, const std::string& key) {
    const std::size_t view = dump.find("\"view\":");
    return view == std::string::npos ? -99999 : Field(dump.substr(view), key);
  }
};

// Index mode 6, keyboard mode 0, lock code 1234, the staff-call button and a
// 19-channel mixer: the Index tab opens the album page, the search box takes
// text without a keyboard, a queued song keeps its name when the guest picks
// another language, PgDn on the mixer page sends nothing and shows no stale
// row, Call switches the staff call, and Reset waits for the code.
TEST_F(RoomFidelityE2eTest, TheRoomsModesCallMixerPagingAndResetWithTheCode) {
  ASSERT_TRUE(StartPlayer({"--set", "index-mode=6", "--set", "keyboard=0", "--set", "lock=1234", "--set", "features=3",
                           "--set", "mixer-kind=1"}));
  std::string script = kReady;
  // 2: the Index tab after the rebuild the index mode started.
  script += "tap tab-bar 5\nwait 500\n" + DumpStep("index");
  // 3: no keyboard comes for the search box.
  script += "tap list-panel 18\nwait 600\n" + DumpStep("typing");
  // 4: the first title reserved (an English song), the catalogue switched to
  // Korean (the picker's second language), then the queue.
  script += "tap tab-bar 6\nwait 400\ntap list-panel 60\nwait 300\ntap reserve-popup 34\nwait 500\n";
  script += "tap list-panel 157\nwait 200\nkey Down\nwait 300\nkey Down\nwait 500\nkey Escape\nwait 300\n";
  script += "tap tab-bar 8\nwait 800\n" + DumpStep("queue");
  // 5: the mixer page paged down.
  script += "tap tab-bar 22\nwait 600\n" + DumpStep("mixer0");
  script += "tap list-panel 21\nwait 600\n" + DumpStep("mixer1") + "screenshot " + kOutput + "/mixer-page-2.png\n";
  // 7: Call twice, from the queue page's transport bar.
  script += "tap tab-bar 8\nwait 500\ntap transport-bar 26\nwait 500\n" + DumpStep("called");
  script += "screenshot " + kOutput + "/call-on.png\ntap transport-bar 26\nwait 500\n" + DumpStep("uncalled");
  // 8: Reset without the code, then with it.
  script += "hold tab-bar 4\nwait 900\ntap lock-popup 170\nwait 400\n" + DumpStep("reset-refused");
  script += "screenshot " + kOutput + "/reset-refused.png\n";
  script += "tap lock-popup 33\ntype 1234\nwait 300\ntap lock-popup 170\nwait 600\n" + DumpStep("reset-done");
  std::string why;
  if (!Play(script, {}, &why) && why == "no screen") GTEST_SKIP() << "no screen library";
  ASSERT_EQ(why.substr(0, 6), "exit 0") << why;

  // 2: the album page (mode 5) with the index caption of mode 6.
  const std::string index = Dump("index");
  EXPECT_EQ(ViewNumber(index, "page_mode"), 5);
  EXPECT_NE(index.find("\"title_text\":\"Album\""), std::string::npos);
  EXPECT_EQ(CaptionOf(ControlOf(index, "tab-bar", IDC_TAB_INDEX)), "Album");

  // 3
  const std::string typing = Dump("typing");
  EXPECT_EQ(ViewNumber(typing, "keyboard_mode"), 0);
  EXPECT_FALSE(VisibleIn(DialogOf(typing, "keyboard")));

  // 4: the row names its song although the list shows Korean songs only.
  const std::vector<std::string> reserved = Requests("PKT_RESERVE");
  ASSERT_EQ(reserved.size(), 1u);
  const std::string queue = Dump("queue");
  EXPECT_EQ(ViewNumber(queue, "page_mode"), 6);
  const std::string row_title = CaptionOf(ControlOf(queue, "list-panel", IDC_LIST_ROW_TITLE));
  EXPECT_NE(row_title, "\"\"") << queue;
  EXPECT_NE(CaptionOf(ControlOf(queue, "list-panel", IDC_LIST_ROW_ARTIST)), "\" - \"");

  // 5: 19 channels, rows 10 to 18 on the second page and nothing in row 9;
  // no channel command reached the player.
  const std::string mixer1 = Dump("mixer1");
  EXPECT_EQ(ViewNumber(mixer1, "page_mode"), 10);
  EXPECT_EQ(ViewNumber(mixer1, "scroll"), 10);
  EXPECT_EQ(CaptionOf(ControlOf(mixer1, "list-panel", IDC_LIST_ROW_INDEX)), "MIC 4");
  EXPECT_EQ(CaptionOf(ControlsOf(DialogOf(mixer1, "list-panel"), IDC_LIST_ROW_INDEX + 9).at(0)), "");
  EXPECT_FALSE(VisibleIn(ControlsOf(DialogOf(mixer1, "list-panel"), IDC_LIST_ROW_SLIDER + 9).at(0)));
  // 7: and the only player commands are the two calls.
  std::vector<std::string> commands;
  for (const std::string& line : Requests("PKT_PLAYER_CMD")) {
    commands.push_back(std::to_string(Field(line, "command")) + "/" + std::to_string(Field(line, "argument")));
  }
  EXPECT_EQ(commands, (std::vector<std::string>{"670/1", "670/0"}));
  EXPECT_EQ(TextColourOf(ControlOf(Dump("called"), "transport-bar", IDC_TRANSPORT_CALL)), "0xFFFF0000");
  EXPECT_EQ(TextColourOf(ControlOf(Dump("uncalled"), "transport-bar", IDC_TRANSPORT_CALL)), "0xFFFFFFFF");

  // 8: refused without the code (the popup stays, the queue is untouched),
  // done with it.
  const std::string refused = Dump("reset-refused");
  EXPECT_TRUE(VisibleIn(DialogOf(refused, "lock-popup")));
  EXPECT_EQ(CaptionOf(ControlOf(refused, "lock-popup", IDC_LOCK_MESSAGE)), "Invalid Password !!!");
  const std::vector<std::string> edits = Requests("PKT_QUEUE_EDIT");
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(Field(edits[0], "song"), -1);
  const std::string done = Dump("reset-done");
  EXPECT_FALSE(VisibleIn(DialogOf(done, "lock-popup")));
  EXPECT_EQ(ViewNumber(done, "page_mode"), -1);
}

// The Chinese variant's Favorite tab with the player's gfavorite.txt, the
// language filter of that page, and the write page through tab 22 with a
// recorder listed, coming from the Queue page.
TEST_F(RoomFidelityE2eTest, SharedFavouritesFromThePlayerAndTheWritePageWithARecorder) {
  platform::Env* env = platform::DefaultEnv();
  ASSERT_TRUE(test_support::WriteChineseVariantPicture(dir.path()));
  ASSERT_TRUE(env->CreateFolder(dir.Join("www")));
  ASSERT_TRUE(env->WriteFileAtomic(dir.Join("www/gfavorite.txt"),
                                   Utf16(u"eng|1|Highway River Rose Island|Elton Brooks|HighwayRiverRose.wma\r\n"
                                         u"KOR|2|사랑 뷫뜫욒섢|조윇쵏|S000525.avi;staff pick\r\n"
                                         u"ita|3|Cuore Felicità Città Sarà|Niccolò Rossi|CuoreFelicitàCit.avi\r\n"
                                         u"eng|4|No Such|Song|none.wma\r\n")));
  // The program folder of the build, with a recorder tool that lists one
  // recorder without a disc.
  const std::string programs = std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client";
  const std::string mine = dir.Join("program");
  ASSERT_TRUE(env->CreateFolder(mine));
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(env->ListFolder(programs, &entries));
  for (const platform::DirEntry& entry : entries) {
    const std::string& name = entry.name;
    if (name == "cuepad-recorder") continue;
    ASSERT_EQ(symlink((programs + "/" + name).c_str(), (mine + "/" + name).c_str()), 0) << name;
  }
  ASSERT_TRUE(
      env->WriteFileAtomic(mine + "/cuepad-recorder",
                           "#!/bin/sh\n[ \"$1\" = -list ] && echo 'Recorder 0: Room Writer, [sr0] empty'\nexit 0\n"));
  ASSERT_EQ(chmod((mine + "/cuepad-recorder").c_str(), 0755), 0);
  ASSERT_TRUE(StartPlayer({"--www", dir.Join("www")}));

  std::string script = kReady;
  script += "tap tab-bar 24\nwait-log \"Pages: shared favourites, \" 20000\nwait 500\n" + DumpStep("fav-all");
  script += "screenshot " + kOutput + "/shared-favourites.png\n";
  script += "tap list-panel 157\nwait 200\nkey Down\nwait 300\nkey Down\nwait 500\nkey Escape\nwait 300\n";
  script += DumpStep("fav-kor");
  script += "tap tab-bar 8\nwait 500\ntap tab-bar 22\nwait 600\n" + DumpStep("write");
  script += "screenshot " + kOutput + "/write-page.png\n";
  std::string why;
  if (!Play(script, {"CUEPAD_PROGRAM_DIR=" + mine}, &why) && why == "no screen") GTEST_SKIP() << "no screen library";
  ASSERT_EQ(why.substr(0, 6), "exit 0") << why;

  // The three songs found in the catalogue, in the file's order.
  const std::string all = Dump("fav-all");
  EXPECT_EQ(ViewNumber(all, "page_mode"), 9);
  EXPECT_EQ(ViewNumber(all, "line_count"), 3);
  EXPECT_EQ(CaptionOf(ControlOf(all, "list-panel", IDC_LIST_ROW_TITLE)), "Highway River Rose Island");
  EXPECT_EQ(CaptionOf(ControlOf(all, "list-panel", IDC_LIST_ROW_INDEX + 1)), "000525");
  EXPECT_FALSE(Read(dir.Join("data/favorite.txt")).empty());  // the player's file, downloaded
  // Korean only.
  const std::string kor = Dump("fav-kor");
  EXPECT_EQ(ViewNumber(kor, "line_count"), 1);
  EXPECT_EQ(CaptionOf(ControlOf(kor, "list-panel", IDC_LIST_ROW_INDEX)), "000525");

  // The write page: tab 22 has its slot, the search box shows the status.
  const std::string write = Dump("write");
  EXPECT_TRUE(VisibleIn(ControlOf(write, "tab-bar", IDC_TAB_MIXER)));
  const std::string box = ControlOf(write, "list-panel", IDC_LIST_SEARCH);
  EXPECT_TRUE(VisibleIn(box)) << write;
  EXPECT_NE(box.find("Room Writer - No Disc"), std::string::npos) << box;
  EXPECT_NE(write.find("\"title_text\":\"Write\""), std::string::npos);
}

}  // namespace
