// The link end to end against cuepad-playersim on 127.0.0.1: the catalogue
// refresh on every path, faults on the wire, reconnects, requests with their
// follow-ups, favourites and a staff call. Real sockets, real curl, real
// timers; files are checked as the client wrote them and requests as the
// player recorded them.
#include <gtest/gtest.h>

#include <set>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/messages.h"
#include "catalogue/playlist.h"
#include "link/server_link.h"
#include "platform/env.h"
#include "tests/support/link_fakes.h"
#include "tests/support/player_sim.h"

namespace {

constexpr int kWaitMs = 60000;

class LinkE2eTest : public ::testing::Test {
 protected:
  LinkE2eTest() {
    box.env.manual = false;
    loop.SetHandler(&router);
  }

  // Starts the player and a link to it; curl in the program folder when asked.
  bool Start(std::vector<std::string> args, bool with_curl) {
    if (with_curl && !box.LinkCurl()) return false;
    sim = std::make_unique<test_support::PlayerSim>(std::move(args), box.Data("record.jsonl"));
    if (!sim->ok()) return false;
    WriteSetting(settings::kPlayerPort, sim->tcp_port());
    WriteSetting(settings::kPlayerHttpPort, sim->http_port());
    link = std::make_unique<CServerLink>(&loop, &host, &view);
    router.link = link.get();
    link->SetScanner([](std::vector<platform::NetworkAdapter>*) { return false; },
                     [](const std::string&, std::uint16_t, int) { return false; });
    link->SetServerAddress(u"127.0.0.1");
    link->OnCreate();
    link->Connect(u"127.0.0.1");
    return true;
  }

  bool WaitFor(const std::function<bool()>& done, int ms = kWaitMs) { return loop.RunUntil(done, ms); }
  bool WaitForBuild(std::size_t n = 1) {
    return WaitFor([&] { return host.builds.size() >= n; });
  }

  std::vector<std::u16string> SavedRecords() {
    PlaylistContents c;
    ReadPlaylistFile(box.Data("serverlist.txt"), &c);
    return c.records;
  }

  // Every record once, each with a lang field and its part-2 fields.
  void ExpectCompleteCatalogue(std::size_t songs) {
    const std::vector<std::u16string> records = SavedRecords();
    ASSERT_EQ(records.size(), songs);
    std::set<std::u16string> numbers;
    for (const std::u16string& r : records) {
      numbers.insert(r.substr(0, r.find(u'|')));
      EXPECT_NE(r.find(u"|lang="), std::u16string::npos) << U8(r);
    }
    EXPECT_EQ(numbers.size(), songs);
  }

  test_support::LinkSandbox box;
  platform::WindowLoop loop;
  test_support::RecordingLinkHost host;
  LinkViewState view;
  test_support::LinkRouter router;
  std::unique_ptr<test_support::PlayerSim> sim;
  std::unique_ptr<CServerLink> link;
};

TEST_F(LinkE2eTest, CatalogueOverTheLinkThenCurrentFromTheCache) {
  ASSERT_TRUE(Start({"--songs", "300", "--reply-bytes", "600"}, false));
  ASSERT_TRUE(WaitForBuild());
  ExpectCompleteCatalogue(300);
  EXPECT_GT(sim->CountRecorded("PKT_LIST_PART1"), 5);
  EXPECT_GT(sim->CountRecorded("PKT_LIST_PART2"), 5);
  EXPECT_NE(ReadSetting(settings::kTimestamp), u"");

  // Reconnect: the saved copy is current; nothing is transferred again.
  const int part1 = sim->CountRecorded("PKT_LIST_PART1");
  link->CloseLink();
  link->Connect(u"127.0.0.1");
  ASSERT_TRUE(WaitForBuild(2));
  EXPECT_EQ(sim->CountRecorded("PKT_LIST_PART1"), part1);
  EXPECT_EQ(sim->CountRecorded("PKT_LIST_INFO"), 2);
}

TEST_F(LinkE2eTest, CatalogueOverHttp) {
  ASSERT_TRUE(Start({"--songs", "400"}, true));
  ASSERT_TRUE(WaitForBuild());
  EXPECT_EQ(sim->CountRecorded("PKT_LIST_PART1"), 0);
  EXPECT_EQ(SavedRecords().size(), 400u);
  std::string served, saved;
  ASSERT_TRUE(platform::CurrentEnv()->ReadFile(box.Data("zemtplaylist.txt"), &served));
  ASSERT_TRUE(platform::CurrentEnv()->ReadFile(box.Data("serverlist.txt"), &saved));
  EXPECT_EQ(served, saved);
  EXPECT_FALSE(platform::CurrentEnv()->Exists(box.Data("zemtplaylist.txt.part")));
}

TEST_F(LinkE2eTest, OneRecordShortOverHttpFallsBackToTheLink) {
  ASSERT_TRUE(Start({"--songs", "200", "--fault", "short-catalogue"}, true));
  ASSERT_TRUE(WaitForBuild());
  EXPECT_GT(sim->CountRecorded("PKT_LIST_PART1"), 0);
  ExpectCompleteCatalogue(200);
}

// A folder where serverlist.txt goes (or a full disk): the received
// catalogue is kept in the runtime folder and built from there, and the next
// connect fetches it again, since the data folder holds no copy of it.
TEST_F(LinkE2eTest, ACatalogueThatCannotBeSavedIsStillBuilt) {
  const std::string run = box.dir().Join("run");
  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(run));
  box.env.vars["XDG_RUNTIME_DIR"] = run;
  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(box.Data("serverlist.txt")));
  for (bool with_curl : {false, true}) {
    SCOPED_TRACE(with_curl ? "over HTTP" : "over the link");
    host.builds.clear();
    link.reset();
    ASSERT_TRUE(Start({"--songs", "120"}, with_curl));
    ASSERT_TRUE(WaitForBuild());
    ASSERT_EQ(host.builds[0], run + "/serverlist.txt");
    PlaylistContents kept;
    ASSERT_TRUE(ReadPlaylistFile(host.builds[0], &kept));
    EXPECT_EQ(kept.records.size(), 120u);
    EXPECT_EQ(ReadSetting(settings::kTimestamp), u"") << "no copy in the data folder is current";
  }
  const std::string log = box.LogText();
  EXPECT_NE(log.find("SaveCatalogue: serverlist.txt could not be written; the catalogue is shown from " + run +
                     "/serverlist.txt until the next connect"),
            std::string::npos)
      << log;
}

TEST_F(LinkE2eTest, SortableZipFastPath) {
  ASSERT_TRUE(Start({"--songs", "200", "--sortable"}, true));
  ASSERT_TRUE(WaitForBuild());
  EXPECT_EQ(sim->CountRecorded("PKT_LIST_PART1"), 0);
  EXPECT_NE(link->language_list_name(), u"");
  EXPECT_EQ(link->language_list_name().rfind(u"lang_", 0), 0u);
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(platform::CurrentEnv()->ListFolder(TempIndexFolder(), &entries));
  EXPECT_FALSE(entries.empty());
  EXPECT_EQ(ReadSetting(settings::kStrVersion), u"1.0.46.83");

  // Again with the same archive: no second download of sortable.zip.
  const std::int64_t size = platform::CurrentEnv()->FileSize(box.Data("sortable.zip"));
  EXPECT_GT(size, 0);
  platform::CurrentEnv()->WriteFileAtomic(JoinPath(TempIndexFolder(), "marker.txt"), "kept");
  link->CloseLink();
  link->Connect(u"127.0.0.1");
  ASSERT_TRUE(WaitForBuild(2));
  EXPECT_TRUE(platform::CurrentEnv()->Exists(JoinPath(TempIndexFolder(), "marker.txt")));
}

TEST_F(LinkE2eTest, RepliesSplitAtEveryByte) {
  ASSERT_TRUE(Start({"--songs", "60", "--fault", "split-every-byte"}, false));
  ASSERT_TRUE(WaitForBuild());
  ExpectCompleteCatalogue(60);
}

TEST_F(LinkE2eTest, APlayerThatNeverAnswersPartTwoGivesPartOneLines) {
  ASSERT_TRUE(Start({"--songs", "50", "--fault", "no-part2"}, false));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitForBuild());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  const std::vector<std::u16string> records = SavedRecords();
  ASSERT_EQ(records.size(), 50u);
  for (const std::u16string& r : records) EXPECT_EQ(r.find(u"lang="), std::u16string::npos);
}

TEST_F(LinkE2eTest, ALinkDroppedMidTransferIsCompletedByTheReconnect) {
  // Each reply trickles out in pieces, so the transfer lasts long enough to be
  // caught in the middle however fast the client takes the replies.
  ASSERT_TRUE(
      Start({"--songs", "500", "--reply-bytes", "300", "--fault", "slow-drip", "--drip-bytes", "200", "--drip-ms", "2"},
            false));
  ASSERT_TRUE(WaitFor([&] {
    return link->state().part1_received > 0 && link->state().part1_received < link->state().list_total;
  })) << "received "
      << link->state().part1_received << " of " << link->state().list_total << "\n"
      << box.LogText();
  EXPECT_EQ(sim->Control("drop").rfind("ok", 0), 0u);
  ASSERT_TRUE(WaitForBuild());
  ExpectCompleteCatalogue(500);
  EXPECT_EQ(sim->CountRecorded("PKT_LIST_INFO"), 2);
}

TEST_F(LinkE2eTest, ThreeAttemptsAndNoMoreWhileThePlayerIsDown) {
  ASSERT_TRUE(Start({"--songs", "20"}, false));
  ASSERT_TRUE(WaitForBuild());
  const std::uint16_t port = sim->tcp_port();
  sim.reset();  // the player goes away
  WriteSetting(settings::kPlayerPort, port);
  ASSERT_TRUE(WaitFor([&] { return link->state().reconnect_attempts >= 4; }, 20000));
  EXPECT_EQ(link->state().link_up, 0);
  // Three connects were made (each logged), and no fourth.
  loop.RunUntil([] { return false; }, 2500);
  const std::string log = box.LogText();
  std::size_t connects = 0;
  for (std::size_t at = log.find("KelServerConnect"); at != std::string::npos;
       at = log.find("KelServerConnect", at + 1)) {
    ++connects;
  }
  EXPECT_EQ(connects, 1u + 3u);  // the first connect and three attempts
  // The fourth expiry counted without an attempt and armed nothing more.
  EXPECT_EQ(link->state().reconnect_attempts, 4);
  EXPECT_FALSE(loop.TimerRunning(kReconnectTimerId));
}

TEST_F(LinkE2eTest, RequestsRepliesFavouritesAndAStaffCall) {
  ASSERT_TRUE(Start({"--songs", "100"}, false));
  ASSERT_TRUE(WaitForBuild());
  const std::vector<std::u16string> records = SavedRecords();
  for (const std::u16string& r : records) host.catalogue.lines.push_back(r);
  const std::uint32_t song = static_cast<std::uint32_t>(std::stoul(U8(records[3].substr(0, 6))));

  ASSERT_EQ(link->ReserveSong(song, 2, -1, u"Ann"), 1);
  ASSERT_TRUE(WaitFor([&] { return !view.queue_list.empty(); }, 10000));
  // "%06d|title|artist - album|(pitch,tempo,name)" with the catalogue's fields.
  EXPECT_EQ(view.queue_list[0].substr(0, 7), records[3].substr(0, 7));
  EXPECT_NE(view.queue_list[0].find(u"(2,-1,Ann)"), std::u16string::npos);
  EXPECT_GE(sim->CountRecorded("PKT_RESERVE"), 1);

  // A queue edit and a player command each ask for the queue afterwards.
  const int queues = sim->CountRecorded("PKT_QUEUE");
  link->EditQueue(static_cast<std::int32_t>(song), 1, QUEUE_EDIT_REMOVE);
  link->PlayerCommand(kCmdNext, 0);
  ASSERT_TRUE(WaitFor([&] { return sim->CountRecorded("PKT_QUEUE") >= queues + 2; }, 10000));
  EXPECT_EQ(sim->CountRecorded("PKT_QUEUE_EDIT"), 1);
  EXPECT_EQ(sim->CountRecorded("PKT_PLAYER_CMD"), 1);

  // Favourites: create, add two songs, save, clear, load back.
  CFavouritesStore& fav = link->favourites();
  fav.Create(u"Ann");
  // Created and empty: the client loads it at once.
  ASSERT_TRUE(WaitFor([&] { return fav.m_message.find(u"Load") != std::u16string::npos; }, 10000));
  EXPECT_EQ(fav.m_message, u"Favorite 'Ann' Load 0 Song(s) OK");
  fav.Add(records[0], u"(0,0,Ann)");
  fav.Add(records[1], u"(0,0,Ann)");
  fav.Save(u"Ann");
  ASSERT_TRUE(WaitFor([&] { return fav.m_message.find(u"Save") != std::u16string::npos; }, 10000));
  EXPECT_EQ(fav.m_message, u"Favorite 'Ann' Save 2 Song(s) OK");
  fav.Clear();
  fav.m_message.clear();
  fav.Load(u"Ann");
  ASSERT_TRUE(WaitFor([&] { return fav.m_message.find(u"Load") != std::u16string::npos; }, 10000));
  EXPECT_EQ(fav.m_message, u"Favorite 'Ann' Load 2 Song(s) OK");
  EXPECT_EQ(fav.CombinedList().size(), 2u);

  // A staff call from the player.
  EXPECT_EQ(sim->Control("call Room 7").rfind("ok", 0), 0u);
  ASSERT_TRUE(WaitFor([&] { return !host.doorbells.empty(); }, 10000));
  EXPECT_EQ(link->state().notice_text.find(u"[Call]"), std::u16string::npos);
  EXPECT_NE(link->state().notice_text.find(u"Room 7"), std::u16string::npos);
}

}  // namespace
