// The receive dispatcher and the senders: every player message applied to the
// link and view state, with the requests that follow; the link-down rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "base/folders.h"
#include "link/client_packet_parser.h"
#include "link/packet_builder.h"
#include "link/player_packet_builder.h"
#include "platform/env.h"
#include "tests/support/link_test_base.h"

namespace {

using test_support::SentCodes;

class DispatcherTest : public test_support::LinkTestBase {};

ListPartRequest PartRequest(const Packet& p) {
  ListPartRequest r;
  if (p.header.code == PKT_LIST_PART1)
    EXPECT_EQ(ParseListPart1(p, &r), ParseResult::kOk);
  else
    EXPECT_EQ(ParseListPart2(p, &r), ParseResult::kOk);
  return r;
}

std::string ListInfo(std::uint32_t total, std::uint64_t timestamp) {
  ListInfoReply info;
  info.list_total = total;
  info.timestamp = timestamp;
  info.options[5] = 1;
  return BuildListInfoReply(info);
}

TEST_F(DispatcherTest, SongListTransferOverTheLink) {
  BringUp();
  host.builds.clear();
  // Timestamp 0: stage 1 waits; the transfer is driven by hand below.
  Receive(ListInfo(3, 0x1234567890ull));
  EXPECT_EQ(link.state().list_total, 3u);
  EXPECT_EQ(link.state().list_timestamp, 0x34567890u);
  EXPECT_EQ(link.state().list_options[5], 1);
  EXPECT_TRUE(link.state().song_list_lines.empty());  // filled as records arrive
  EXPECT_EQ(SentCodes(*shared).front(), PKT_STATUS);
  shared->sent.clear();

  ListPart1Reply p1;
  p1.first_index = 0;
  p1.records = {{u"000001", u"", u"Album A", u"Artist A", u"eng"}, {u"000002", u"Two", u"B", u"Artist B", u"en"}};
  Receive(BuildListPart1Reply(p1));
  ASSERT_EQ(SentCodes(*shared), std::vector<std::uint32_t>{PKT_LIST_PART1});
  EXPECT_EQ(PartRequest(shared->sent[0]).next_index, 2u);
  EXPECT_EQ(PartRequest(shared->sent[0]).list_total, 3u);
  // An empty title still gives six fields; K stands in the file field.
  EXPECT_EQ(link.state().song_list_lines[0], u"000001||Artist A|eng||Album A");

  // "No records": the counters stay, the same request goes again.
  shared->sent.clear();
  ListPart1Reply none;
  none.none = true;
  Receive(BuildListPart1Reply(none));
  EXPECT_EQ(PartRequest(shared->sent.at(0)).next_index, 2u);

  // The last record, and one beyond the list that is skipped.
  shared->sent.clear();
  p1.first_index = 2;
  p1.records = {{u"000003", u"Three", u"C", u"Artist C", u"kor"}, {u"000004", u"Beyond", u"", u"", u"eng"}};
  Receive(BuildListPart1Reply(p1));
  EXPECT_EQ(link.state().song_list_lines.size(), 3u);
  ASSERT_EQ(SentCodes(*shared), std::vector<std::uint32_t>{PKT_LIST_PART2});
  EXPECT_EQ(PartRequest(shared->sent[0]).next_index, 0u);
  EXPECT_TRUE(link.state().part2_wait);

  shared->sent.clear();
  ListPart2Reply p2;
  p2.records = {{u"", u"", u"[x]y", u"info1", u""}, {u"", u"", u"plain", u"", u""}};
  Receive(BuildListPart2Reply(p2));
  EXPECT_FALSE(link.state().part2_wait);
  EXPECT_EQ(link.state().song_list_lines[0], u"000001||Artist A|eng||Album A|[x]y|info1|lang=eng");
  // "en" is shorter than 3: no lang field.
  EXPECT_EQ(link.state().song_list_lines[1], u"000002|Two|Artist B|en||B|[](plain)|");
  EXPECT_EQ(PartRequest(shared->sent.at(0)).next_index, 2u);

  router.seen.clear();
  p2.first_index = 2;
  p2.records = {{u"", u"", u"", u"i3", u""}};
  Receive(BuildListPart2Reply(p2));
  EXPECT_EQ(link.state().song_list_lines[2], u"000003|Three|Artist C|kor||C|[]()|i3|lang=kor");
  ASSERT_FALSE(router.seen.empty());
  EXPECT_EQ(router.seen[0].message, WM_LINK_STEP);
  EXPECT_EQ(router.seen[0].lparam, 1);
}

TEST_F(DispatcherTest, PartTwoBeforePartOneIsCompleteIsIgnored) {
  BringUp();
  Receive(ListInfo(2, 0));
  ListPart2Reply p2;
  p2.records = {{u"", u"", u"c", u"i", u""}};
  Receive(BuildListPart2Reply(p2));
  EXPECT_EQ(link.state().part2_received, 0u);
  EXPECT_TRUE(link.state().song_list_lines.empty());
}

// The announced total sizes nothing: a huge one costs no memory, and records
// far ahead of what arrived are skipped instead of opening a gap.
TEST_F(DispatcherTest, AHugeAnnouncedTotalAllocatesNothingAhead) {
  BringUp();
  for (std::uint32_t total : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
    Receive(ListInfo(total, 0));
    EXPECT_EQ(link.state().list_total, total);
    EXPECT_EQ(link.state().song_list_lines.capacity(), 0u);
    ListPart1Reply p1;
    p1.first_index = 0x7FFFFFF0u;
    p1.records = {{u"000009", u"Far", u"A", u"R", u"eng"}};
    Receive(BuildListPart1Reply(p1));
    EXPECT_TRUE(link.state().song_list_lines.empty());
    p1.first_index = 0;
    Receive(BuildListPart1Reply(p1));
    ASSERT_EQ(link.state().song_list_lines.size(), 1u);
    EXPECT_EQ(link.state().song_list_lines[0], u"000009|Far|R|eng||A");
  }
}

TEST_F(DispatcherTest, PartTwoWaitEndsAfterOneSecondWithAStep) {
  BringUp();
  loop.SetTimer(kPart2WaitTimerId, kPart2WaitTimerMs);
  Receive(ListInfo(1, 0));
  ListPart1Reply p1;
  p1.records = {{u"000001", u"T", u"A", u"R", u"eng"}};
  Receive(BuildListPart1Reply(p1));
  ASSERT_TRUE(link.state().part2_wait);
  router.seen.clear();
  Advance(750);
  EXPECT_TRUE(link.state().part2_wait);
  Advance(250);  // deadline reached at the next 250 ms tick
  Turns();
  EXPECT_FALSE(link.state().part2_wait);
  ASSERT_FALSE(router.seen.empty());
  EXPECT_EQ(router.seen.back().message, WM_LINK_STEP);
}

TEST_F(DispatcherTest, ABytewiseSplitStreamGivesTheSameResult) {
  BringUp();
  ListPart1Reply p1;
  p1.records = {{u"000001", u"T", u"A", u"R", u"eng"}, {u"000002", u"U", u"B", u"S", u"jpn"}};
  const std::string stream = ListInfo(2, 0) + BuildListPart1Reply(p1) + BuildNotice(u"hello");
  for (char c : stream) shared->owner->OnSocketReceive(std::string(1, c));
  Turns();
  EXPECT_EQ(link.state().song_list_lines[1], u"000002|U|S|jpn||B");
  EXPECT_EQ(link.state().notice_text, u"hello");
}

TEST_F(DispatcherTest, StatusOfLengthSixteenLeavesTheMixerAlone) {
  BringUp();
  StatusReply st;
  st.length = 16;
  st.lock_code_present = true;
  st.lock_code = "1234";
  st.keyboard_mode = 2;
  st.picture_filter = 3;
  st.pitch = -2;
  st.tempo = 1;
  st.vocal = 2;
  view.transport_switch = 1;
  Receive(BuildStatusReply(st));
  EXPECT_EQ(view.lock_code, u"1234");
  EXPECT_EQ(view.keyboard_mode, 2);
  EXPECT_EQ(view.picture_filter, 3);
  // Bytes 21 and 22 drive the two switches.
  EXPECT_EQ(view.transport_switch, 0);
  EXPECT_EQ(view.queue_edit_switch, 0);
  EXPECT_EQ(view.pitch, -2);
  EXPECT_EQ(view.tempo, 1);
  EXPECT_EQ(view.vocal, 2);
  EXPECT_EQ(link.state().mixer.level_count, 0);
  EXPECT_TRUE(shared->sent.empty());
  EXPECT_EQ(host.arranged, 1);
  EXPECT_EQ(host.controls_updated, 1);
  EXPECT_EQ(host.show_home, 0);

  // Without a lock code the old one goes.
  st.lock_code_present = false;
  Receive(BuildStatusReply(st));
  EXPECT_EQ(view.lock_code, u"");
}

TEST_F(DispatcherTest, StatusWithMixerAsksForTheMixerAndChangesOfModeGoHome) {
  BringUp();
  view.mixer_list.lines = {u"Music|0|3"};
  StatusReply st;
  st.length = 41;
  st.has_mixer = true;
  st.mixer_kind = 1;
  st.mixer_selection = 4;
  st.mixer_value = 77;
  st.levels.assign(19, 5);
  st.index_mode = 2;
  st.feature_bits = 1;
  Receive(BuildStatusReply(st));
  const MixerState& m = link.state().mixer;
  EXPECT_EQ(m.level_count, 19);
  EXPECT_EQ(m.selection, 4);
  EXPECT_EQ(m.value, 77u);
  EXPECT_EQ(m.levels[18], 5);
  EXPECT_EQ(m.levels[19], 0);
  EXPECT_TRUE(view.mixer_list.lines.empty());
  EXPECT_EQ(SentCodes(*shared), std::vector<std::uint32_t>{PKT_MIXER});
  EXPECT_EQ(view.index_mode, 2);
  EXPECT_EQ(host.show_home, 2);  // index mode and feature bits
  EXPECT_EQ(host.builds, std::vector<std::string>{DataFolder("serverlist.txt")});

  // Same modes again: no home, no build.
  Receive(BuildStatusReply(st));
  EXPECT_EQ(host.show_home, 2);
  EXPECT_EQ(host.builds.size(), 1u);

  // A status of another length is ignored.
  Receive(EncodePacket(PKT_STATUS_REPLY, 0, std::string(20, '\1')));
  EXPECT_EQ(view.index_mode, 2);
}

TEST_F(DispatcherTest, MixerReplyRewritesTheRowsAndSwitchesToThirtyOneLevels) {
  BringUp();
  view.mixer_list.lines = {u"Mic|0|0", u"Echo|0|2"};
  MixerReply r;
  r.length = 20;
  r.selection_present = true;
  r.selection = 1;
  r.levels = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Receive(BuildMixerReply(r));
  EXPECT_EQ(view.mixer_list.lines, (std::vector<std::u16string>{u"Mic|9|0", u"Echo|7|2"}));
  EXPECT_EQ(host.mixer_refreshed, 0);

  host.page_mode = kPageModeMixer;
  MixerReply k;
  k.length = 38;
  k.kind_present = true;
  k.kind = 2;
  for (int i = 0; i < 31; ++i) k.levels.push_back(static_cast<std::int8_t>(i));
  Receive(BuildMixerReply(k));
  EXPECT_EQ(link.state().mixer.thirty_one_level, 1);
  EXPECT_EQ(link.state().mixer.level_count, 31);
  // The host's table maps row r to slot r + 1.
  EXPECT_EQ(view.mixer_list.lines, (std::vector<std::u16string>{u"Mic|1|0", u"Echo|3|2"}));
  EXPECT_EQ(host.mixer_refreshed, 1);
}

TEST_F(DispatcherTest, QueueReplyListsEntriesWithCatalogueFields) {
  BringUp();
  host.catalogue.lines = {u"000005|Five|Artist5|f|p|Album5", u"000007|Seven|Artist7|f|p|Album7"};
  QueueReply q;
  q.blocks.resize(2);
  q.blocks[0].songs[0] = 5;  // entry 0 is never listed
  q.blocks[0].songs[1] = 7;
  q.blocks[0].pitch[1] = -1;
  q.blocks[0].tempo[1] = 2;
  q.blocks[0].names[1] = u"Ann";
  q.blocks[0].songs[2] = 9;  // not in the catalogue
  q.blocks[1].songs[0] = 5;  // a song, then 0: nothing from this block
  router.seen.clear();
  Receive(BuildQueueReply(q));
  EXPECT_EQ(view.queue_list,
            (std::vector<std::u16string>{u"000007|Seven|Artist7 - Album7|(-1,2,Ann)", u"000009|| - |(0,0,)"}));
  ASSERT_FALSE(router.seen.empty());
  EXPECT_EQ(router.seen[0].message, WM_LIST_NOTIFY);
  EXPECT_EQ(router.seen[0].wparam, kListNotifyQueue);
  EXPECT_EQ(host.queue_refreshed, 0);  // not on the queue page
  host.page_mode = kPageModeQueue;
  Receive(BuildQueueReply(q));
  EXPECT_EQ(host.queue_refreshed, 1);
}

// A stream of bad headers is logged once a second with a count of the rest,
// and the good packets among them still count.
TEST_F(DispatcherTest, AFloodOfBadHeadersIsLoggedOnceASecond) {
  BringUp();
  std::string junk = BuildNotice(u"x");
  junk[0] = 'X';  // wrong magic
  for (int i = 0; i < 2000; ++i) shared->owner->OnSocketReceive(junk);
  Receive(BuildNotice(u"still here"));
  EXPECT_EQ(link.state().notice_text, u"still here");
  box.env.now += 1000;
  shared->owner->OnSocketReceive(junk);
  const std::string log = box.LogText();
  std::size_t lines = 0;
  for (std::size_t at = log.find("wrong magic"); at != std::string::npos; at = log.find("wrong magic", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u);
  EXPECT_NE(log.find("more bad packets not logged"), std::string::npos);
}

// The plain scan and the link's index give the same fields for every case.
TEST(CatalogueLookup, SongNumbers) {
  test_support::VectorLineList cat;
  CSongNumberIndex index;
  EXPECT_EQ(LookUpSong(&cat, 1).title, u"");
  EXPECT_EQ((index.Follow(&cat), index.Find(1)).title, u"");
  cat.lines = {u"000002|Two|A2|f|p|B2", u"000010|Ten|A10|f|p|B10", u"000010|Again|A|f|p|B", u" 12|Twelve"};
  struct Case {
    std::uint32_t song;
    std::u16string title, artist, album;
  };
  const Case cases[] = {
      {10, u"Ten", u"A10", u"B10"},  // the first of two lines
      {2, u"Two", u"A2", u"B2"},    {12, u"Twelve", u"", u""},
      {0, u"", u"", u""},           {13, u"", u"", u""},  // beyond the last line
      {5, u"", u"", u""},
  };
  index.Follow(&cat);
  for (const Case& c : cases) {
    for (const SongFields& f : {LookUpSong(&cat, c.song), index.Find(c.song)}) {
      EXPECT_EQ(f.title, c.title) << c.song;
      EXPECT_EQ(f.artist, c.artist) << c.song;
      EXPECT_EQ(f.album, c.album) << c.song;
    }
  }
  EXPECT_EQ(LookUpSong(nullptr, 5).title, u"");
  index.Follow(nullptr);
  EXPECT_EQ(index.Find(5).title, u"");

  // A new catalogue in the same list (a build, a language switch) is followed.
  cat.lines = {u"000003|Three|A3|f|p|B3", u"000010|New ten|A|f|p|B"};
  index.Follow(&cat);
  EXPECT_EQ(index.Find(3).title, u"Three");
  EXPECT_EQ(index.Find(10).title, u"New ten");
  EXPECT_EQ(index.Find(2).title, u"");
}

// A large queue reply against a large catalogue reads each catalogue line a
// bounded number of times, not once per queue entry.
TEST_F(DispatcherTest, QueueLookupsDoNotScanTheCatalogue) {
  BringUp();
  constexpr int kSongs = 20000;
  for (int i = 1; i <= kSongs; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%06d|T%d|A|f|p|B", i, i);
    host.catalogue.lines.push_back(std::u16string(line, line + std::strlen(line)));
  }
  QueueReply q;
  q.blocks.resize(200);
  for (std::size_t b = 0; b < q.blocks.size(); ++b) {
    for (std::size_t j = 0; j < 12; ++j) q.blocks[b].songs[j] = static_cast<std::uint32_t>(kSongs - b * 12 - j);
  }
  host.catalogue.reads = 0;
  Receive(BuildQueueReply(q));
  ASSERT_EQ(view.queue_list.size(), 200u * 11u);
  EXPECT_EQ(view.queue_list[0], u"019999|T19999|A - B|(0,0,)");
  EXPECT_LT(host.catalogue.reads, 2u * kSongs + 10000u);
  host.catalogue.reads = 0;
  Receive(BuildQueueReply(q));  // the second reply reuses the index
  EXPECT_LT(host.catalogue.reads, 10000u);
}

TEST_F(DispatcherTest, StaffCallNoticeRingsTheDoorbellOnce) {
  BringUp();
  Receive(BuildNotice(u"[cAlL]Room 5 calls"));
  EXPECT_EQ(link.state().notice_text, u"Room 5 calls");
  EXPECT_EQ(link.state().notice_deadline, box.env.now + 5000);
  EXPECT_EQ(host.doorbells, std::vector<std::string>{DataFolder("Doorbell.wav")});
  host.doorbell_playing = true;
  Receive(BuildNotice(u"[Call]again"));
  EXPECT_EQ(host.doorbells.size(), 1u);
  Receive(BuildNotice(u"Happy hour"));
  EXPECT_EQ(link.state().notice_text, u"Happy hour");
  // The timeout notice changes nothing but the traffic time.
  box.env.now += 10;
  Receive(BuildTimeoutNotice(TimeoutNotice{u"x", u"y", 5}));
  EXPECT_EQ(link.state().notice_text, u"Happy hour");
  EXPECT_EQ(link.state().last_traffic, box.env.now);
}

TEST_F(DispatcherTest, SendersFollowUpWithTheQueueAndDoNothingWhileDown) {
  // Down: nothing, not even the queue follow-up.
  EXPECT_EQ(link.PlayerCommand(kCmdPlay, 0), 0);
  EXPECT_EQ(link.ReserveSong(1, 0, 0, u""), 0);
  EXPECT_EQ(link.RequestStatus(), 0);
  link.SendFavLoad(u"x");
  EXPECT_TRUE(shared->sent.empty());

  BringUp();
  box.env.now += 500;
  EXPECT_EQ(link.PlayerCommand(kCmdPause, 0), 1);
  EXPECT_EQ(link.state().last_traffic, box.env.now);
  EXPECT_EQ(link.ReserveSong(12, -1, 2, u""), 1);
  EXPECT_EQ(link.EditQueue(12, 3, QUEUE_EDIT_UP), 1);
  EXPECT_EQ(SentCodes(*shared),
            (std::vector<std::uint32_t>{PKT_PLAYER_CMD, PKT_QUEUE, PKT_RESERVE, PKT_QUEUE, PKT_QUEUE_EDIT, PKT_QUEUE}));
  // A reservation without a name carries a zero name field.
  ASSERT_EQ(shared->sent[2].payload.size(), 52u);
  EXPECT_EQ(shared->sent[2].payload.substr(12), std::string(40, '\0'));
  EXPECT_EQ(shared->sent[1].header.parameter, 1u);

  // The staff-call marker sets the status request's first parameter byte.
  shared->sent.clear();
  link.RequestStatus();
  platform::CurrentEnv()->WriteFileAtomic(DataFolder("call.txt"), "");
  link.RequestStatus();
  StatusRequest a, b;
  ASSERT_EQ(ParseStatus(shared->sent[0], &a), ParseResult::kOk);
  ASSERT_EQ(ParseStatus(shared->sent[1], &b), ParseResult::kOk);
  EXPECT_FALSE(a.staff_call);
  EXPECT_TRUE(b.staff_call);
}

TEST(SliderCommand, StepsFromTheReportedValue) {
  std::uint16_t cmd = 0, steps = 0;
  ASSERT_TRUE(SliderCommand(true, -1, 2, &cmd, &steps));
  EXPECT_EQ(cmd, kCmdPitchDown);
  EXPECT_EQ(steps, 3);
  ASSERT_TRUE(SliderCommand(false, 4, 1, &cmd, &steps));
  EXPECT_EQ(cmd, kCmdTempoUp);
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(SliderCommand(true, 2, 2, &cmd, &steps));
}

TEST_F(DispatcherTest, StatusBytesDriveTheTransportAndQueueEditSwitches) {
  BringUp();
  StatusReply st;
  st.length = 16;
  for (int repeat = 0; repeat < 2; ++repeat) {  // and stay on: nothing resets them
    st.transport_switch = 7;
    st.queue_edit_switch = 1;
    Receive(BuildStatusReply(st));
    EXPECT_EQ(view.transport_switch, 1);
    EXPECT_EQ(view.queue_edit_switch, 1);
  }
  st.queue_edit_switch = 0;
  Receive(BuildStatusReply(st));
  EXPECT_EQ(view.transport_switch, 1);
  EXPECT_EQ(view.queue_edit_switch, 0);
}

}  // namespace
