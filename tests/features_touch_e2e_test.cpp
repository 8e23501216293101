// A guest's journey at the screen end to end: `cuepad --headless
// --automation` against cuepad-playersim on loopback with a sample catalogue
// of Latin, Chinese and Korean titles: a search typed and a result tapped, a
// singer's name, pitch and tempo raised, two reservations, the queue edited,
// a favourite list created, saved and loaded, Play, Pause and Next. Checked
// in the player's record and the screen dumps; the reserve, queue item and
// settings popups photographed in each interface language at both sizes.
#include <gtest/gtest.h>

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
using test_support::DialogOf;
using test_support::VisibleIn;

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/features_touch_e2e";
// The catalogue is built and the queue page shows.
const char kReady[] = "wait-log \"View: queue requested (sent)\" 30000\nwait-log \"View: queue page\" 30000\n";

class TouchE2eTest : public test_support::RoomE2eTest {
 protected:
  void SetUp() override {
    SetUpRoom(kOutput);
    if (IsSkipped() || HasFatalFailure()) return;
    // The sample catalogue the player serves.
    ASSERT_TRUE(test_support::WriteSampleCatalogue(Catalogue(), 300));
    ASSERT_TRUE(StartPlayer({"--catalogue", Catalogue()}));
  }

  std::string Catalogue() { return dir.Join("playlist.txt"); }

  std::vector<std::string> ClientArgs(const std::string& script, const std::string& size) {
    const std::string path = dir.Join("script.txt");
    platform::DefaultEnv()->WriteFileAtomic(path, script);
    return {"--headless", "--size", size, "--automation", path, "-iFreshen", "-IP:127.0.0.1", "--answer", "no"};
  }
  bool Play(const std::string& script, const std::string& size, std::string* why) {
    std::string output;
    const int code = test_support::RunCuepadClient(dir.path(), ClientArgs(script, size), {}, 120000, &output);
    return Ended(code, output, why);
  }

  // The record's lines of one request (in the first player's record unless
  // another is named).
  std::vector<std::string> Requests(const std::string& name, const std::string& record_path = "") {
    return test_support::RecordedRequests(record_path.empty() ? Record() : record_path, name);
  }
  static long long Field(const std::string& line, const std::string& key) {
    return test_support::RecordNumber(line, key);
  }
  static std::string Text(const std::string& line, const std::string& key) {
    return test_support::RecordText(line, key);
  }
};

TEST_F(TouchE2eTest, AGuestSearchesReservesEditsTheQueueKeepsAListAndPlays) {
  std::string script = kReady;
  // Each step waits for what it asked of the player to be in; a touch that
  // only opens or closes a popup is done in the frames after it.
  auto step = [&](const std::string& what, const std::string& wait, const std::string& dump) {
    script += what + "\n" + wait;
    if (!dump.empty()) script += "dump " + dir.Join(dump + ".json") + "\n";
  };
  const std::string queue_in = "wait-log-new \"Link: queue of\" 30000\n";
  auto favourites_in = [](const std::string& what) {
    return "wait-log-new \"Favourites: Favorite 'Party' " + what + "\" 30000\n";
  };
  step("tap tab-bar 6", "wait-log-new \"Pages: page\" 30000\n", "");
  step("tap list-panel 18\ntype Tonight", "wait-log-new \"SongListFind(\" 30000\n", "searched");
  step("tap list-panel 60", "", "popup");
  step("tap reserve-popup 28\ntype Ann\ntap reserve-popup 42\ntap reserve-popup 42\ntap reserve-popup 44", "",
       "raised");
  step("tap reserve-popup 34", queue_in, "reserved");
  step("tap list-panel 61", "", "");  // the title page's second row
  step("tap reserve-popup 34", queue_in, "");
  step("tap tab-bar 8", queue_in, "queue");
  step("tap list-panel 61", "", "queue-popup");
  step("tap queue-item-popup 173", queue_in, "moved");
  step("tap list-panel 61", "", "");
  step("tap queue-item-popup 151", queue_in, "deleted");
  step("tap tab-bar 24\ntap list-panel 18\ntype Party", "", "");
  // Created, then loaded as it is empty.
  step("tap list-panel 159", favourites_in("Create OK") + favourites_in("loaded after its Create"), "created");
  step("tap tab-bar 6", "", "");
  step("tap list-panel 62", "", "");
  // The name typed, the keyboard goes a moment after (it would lie over the
  // transport bar the last steps tap).
  step("tap reserve-popup 28\ntype Party\ntap reserve-popup 160", "wait-log-new \"View: keyboard put away\" 30000\n",
       "");
  // The page shows the list's name in the box again.
  step("tap tab-bar 24", "", "favourites");
  step("tap list-panel 155", favourites_in("Save"), "saved");
  step("tap list-panel 156", favourites_in("Load"), "loaded");
  step("tap tab-bar 8", queue_in, "");  // the favourites page has no transport bar
  step("tap transport-bar 10", queue_in, "");
  step("tap transport-bar 11", queue_in, "");
  step("tap transport-bar 13", queue_in, "played");
  std::string why;
  if (!Play(script, "1920x1080", &why) && why == "no screen") GTEST_SKIP() << "no screen library";
  ASSERT_EQ(why.substr(0, 6), "exit 0") << why;

  // The search shows results; the tapped one is in the popup.
  EXPECT_TRUE(VisibleIn(DialogOf(Dump("searched"), "list-panel")));
  const std::string popup = CaptionOf(ControlOf(Dump("popup"), "reserve-popup", IDC_RESERVE_SONG));
  EXPECT_NE(popup.find("Tonight"), std::string::npos) << popup;
  EXPECT_EQ(CaptionOf(ControlOf(Dump("raised"), "reserve-popup", IDC_RESERVE_PITCH_LABEL)), "Pitch (2)");
  EXPECT_EQ(CaptionOf(ControlOf(Dump("raised"), "reserve-popup", IDC_RESERVE_TEMPO_LABEL)), "Tempo (1)");
  EXPECT_FALSE(VisibleIn(DialogOf(Dump("reserved"), "reserve-popup")));

  const std::vector<std::string> reserves = Requests("PKT_RESERVE");
  ASSERT_EQ(reserves.size(), 2u) << Read(Record());
  const long long first = Field(reserves[0], "song"), second = Field(reserves[1], "song");
  EXPECT_NE(popup.find(std::to_string(first)), std::string::npos) << popup << " " << first;
  EXPECT_EQ(Field(reserves[0], "pitch"), 2);
  EXPECT_EQ(Field(reserves[0], "tempo"), 1);
  EXPECT_EQ(Text(reserves[0], "customer"), "Ann");
  EXPECT_EQ(Text(reserves[1], "customer"), "");
  EXPECT_NE(first, second);

  // The queue: the second song moved to the top, then the first deleted.
  EXPECT_TRUE(VisibleIn(DialogOf(Dump("queue-popup"), "queue-item-popup")));
  const std::vector<std::string> edits = Requests("PKT_QUEUE_EDIT");
  ASSERT_EQ(edits.size(), 2u) << Read(Record());
  EXPECT_EQ(Field(edits[0], "song"), second);
  EXPECT_EQ(Field(edits[0], "position"), 1);
  EXPECT_EQ(Field(edits[0], "operation"), 3);
  EXPECT_EQ(Field(edits[1], "song"), first);
  EXPECT_EQ(Field(edits[1], "operation"), 0);
  const std::string deleted = Dump("deleted");
  EXPECT_NE(CaptionOf(ControlOf(deleted, "list-panel", IDC_LIST_ROW_INDEX)).find(std::to_string(second)),
            std::string::npos);
  EXPECT_EQ(CaptionOf(ControlOf(deleted, "list-panel", IDC_LIST_ROW_INDEX + 1)), "");

  // The favourite list.
  const std::vector<std::string> creates = Requests("PKT_FAV_CREATE"), saves = Requests("PKT_FAV_SAVE"),
                                 loads = Requests("PKT_FAV_LOAD");
  ASSERT_EQ(creates.size(), 1u) << Read(Record());
  EXPECT_EQ(Text(creates[0], "list_name"), "Party");
  EXPECT_NE(ControlOf(Dump("favourites"), "list-panel", IDC_LIST_SEARCH).find("\"value\":\"Party\""),
            std::string::npos);
  ASSERT_FALSE(saves.empty()) << Read(Record());
  EXPECT_EQ(Text(saves.back(), "list_name"), "Party");
  ASSERT_FALSE(loads.empty()) << Read(Record());
  EXPECT_EQ(Text(loads.back(), "list_name"), "Party");

  // Play, Pause, Next; the player reads the last of them in its own time.
  for (int i = 0; i < 600 && Requests("PKT_PLAYER_CMD").size() < 3; ++i) platform::DefaultEnv()->SleepMs(50);
  std::vector<long long> commands;
  for (const std::string& line : Requests("PKT_PLAYER_CMD")) commands.push_back(Field(line, "command"));
  EXPECT_EQ(commands, (std::vector<long long>{0x101, 0x10b, 0x103}));
}

TEST_F(TouchE2eTest, TheSettingsPopupRelinksToAnotherPlayerOnTheSamePorts) {
  const int tcp_port = sim.tcp_port(), http_port = sim.http_port();
  // Linked to the first player; once it is gone (a reconnect refused) the
  // popup opens, which holds the client's own reconnects: only its O.k may
  // reach the second player.
  // The script holds the open popup until the second player is up.
  const std::string second_up = dir.Join("second-up");
  const std::string kPopupOpen = "wait-file " + second_up + " 120000";
  const std::string script = std::string(kReady) +
                             "wait-log \"Async connect failed\" 30000\n"
                             "tap tab-bar 23\n" +
                             kPopupOpen +
                             "\n"
                             "tap settings-popup 165\nkey Ctrl+A\nkey Backspace\ntype 127.0.0.1\n"
                             // The screen keyboard's Enter puts it away (in 200 ms of the
                             // client's clock): it covers O.k.
                             "tap keyboard 230\nwait 500\n"
                             "dump " +
                             dir.Join("typed.json") +
                             "\n"
                             "tap settings-popup 35\n"
                             // The second player's link started over and answered the queue.
                             "wait-log-new \"View: queue requested (sent)\" 60000\n"
                             "wait-log-new \"Link: queue of\" 30000\n"
                             "dump " +
                             dir.Join("relinked.json") + "\n";
  auto client = platform::DefaultProcessRunner()->Start(
      test_support::CuepadClientArgv(dir.path(), ClientArgs(script, "1920x1080")));
  ASSERT_TRUE(client);
  std::string output, why;
  // The view's own line (after the time's tab), not the script's line that
  // quotes it.
  const bool linked = test_support::WaitForClientLog(dir.path(), "\tView: queue requested (sent)", 30000);
  if (!linked) {
    if (!Ended(test_support::FinishChild(client.get(), &output, 30000), output, &why) && why == "no screen") {
      GTEST_SKIP() << "no screen library";
    }
    FAIL() << why;
  }
  EXPECT_EQ(sim.Stop(), 0);
  ASSERT_TRUE(test_support::WaitForClientLog(dir.path(), ": " + kPopupOpen, 60000))
      << test_support::ClientLog(dir.path());
  const std::string before = test_support::ClientLog(dir.path());

  const std::string second_record = dir.Join("second-record.jsonl");
  test_support::PlayerSimProcess second;
  ASSERT_TRUE(second.Start({"--catalogue", Catalogue(), "--record", second_record, "--port", std::to_string(tcp_port),
                            "--http-port", std::to_string(http_port)}));
  ASSERT_EQ(second.tcp_port(), tcp_port);
  ASSERT_EQ(second.http_port(), http_port);
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(second_up, ""));
  ASSERT_TRUE(Ended(test_support::FinishChild(client.get(), &output, 120000), output, &why)) << why;

  // The box held the address and was cleared before the new one went in.
  EXPECT_NE(ControlOf(Dump("typed"), "settings-popup", IDC_SETTINGS_ADDRESS).find("\"value\":\"127.0.0.1\""),
            std::string::npos)
      << ControlOf(Dump("typed"), "settings-popup", IDC_SETTINGS_ADDRESS);
  EXPECT_FALSE(VisibleIn(DialogOf(Dump("relinked"), "settings-popup")));
  const std::string ini = Read(dir.Join("config/Orvane Multimedia Inc./Cuepad.ini"));
  EXPECT_NE(ini.find("Address=127.0.0.1"), std::string::npos) << ini;
  // O.k connected again, and the second player heard the client start over.
  const std::string log = test_support::ClientLog(dir.path());
  ASSERT_GE(log.size(), before.size());
  EXPECT_NE(log.find("KelServerConnect 127.0.0.1", before.size()), std::string::npos) << log.substr(before.size());
  for (const char* request : {"PKT_LIST_INFO", "PKT_STATUS", "PKT_QUEUE"}) {
    EXPECT_FALSE(Requests(request, second_record).empty()) << request << "\n" << Read(second_record);
  }
}

TEST_F(TouchE2eTest, PopupsInEachLanguageAtBothSizes) {
  // The language bar is the Chinese variant's.
  ASSERT_TRUE(test_support::WriteChineseVariantPicture(dir.path()));
  const char* const kLanguages[] = {"english", "simplified", "traditional"};
  const int kTaps[] = {IDC_LANG_ENGLISH, IDC_LANG_SIMPLIFIED, IDC_LANG_TRADITIONAL};
  for (const std::string size : {"1920x1080", "1080x1920"}) {
    // Popups open and close with the touch; pages that ask the player wait
    // for its answer.
    const std::string title_page = "tap tab-bar 6\nwait-log-new \"Pages: page\" 30000\n";
    const std::string queue_in = "wait-log-new \"Link: queue of\" 30000\n";
    std::string script = std::string(kReady) + title_page + "tap list-panel 60\ntap reserve-popup 34\n" + queue_in;
    for (int i = 0; i < 3; ++i) {
      const std::string shot = kOutput + "/" + size + "-" + kLanguages[i];
      script += "tap language-bar " + std::to_string(kTaps[i]) + "\n";
      script += title_page + "tap list-panel 61\nscreenshot " + shot + "-reserve.png\n";
      script += "tap reserve-popup 37\ntap tab-bar 8\n" + queue_in + "tap list-panel 60\n";
      script += "screenshot " + shot + "-queue-item.png\ntap queue-item-popup 154\n";
      script += "tap tab-bar 23\nscreenshot " + shot + "-settings.png\ndump " + shot + "-settings.json\n";
      script += "tap settings-popup 37\n";
    }
    std::string why;
    if (!Play(script, size, &why) && why == "no screen") GTEST_SKIP() << "no screen library";
    ASSERT_EQ(why.substr(0, 6), "exit 0") << why;
    for (const char* language : kLanguages) {
      for (const char* popup : {"reserve", "queue-item", "settings"}) {
        EXPECT_TRUE(platform::DefaultEnv()->Exists(kOutput + "/" + size + "-" + language + "-" + popup + ".png"))
            << size << " " << language << " " << popup;
      }
    }
  }
}

}  // namespace
