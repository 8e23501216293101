// Runs the built cuepad-playersim on ephemeral loopback ports and talks to it
// as a client would: the song-list transfer whole, split at every byte and at
// random; the queue; favourites; status and mixer; the HTTP service; the
// control channel; the fault modes and the packet record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/playlist.h"
#include "catalogue/sample_catalogue.h"
#include "catalogue/song_record.h"
#include "link/packet_builder.h"
#include "link/packet_parser.h"
#include "link/stream_reassembler.h"
#include "tests/support/playersim_process.h"
#include "tests/support/temp_dir.h"

// POSIX leaves the declaration to the program. The help test hands it to posix_spawn so that the
// child gets this process's environment.
extern char** environ;

namespace {

using test_support::PlayerSimProcess;
using Clock = std::chrono::steady_clock;
using Item = CStreamReassembler::Item;
using Kind = CStreamReassembler::ItemKind;

// Upper limit in milliseconds for one wait, generous because a wait ends as soon as data arrives.
// It turns a silent player into a failed test instead of a hang.
constexpr int kWaitMs = 10000;

// A client end of the link: sends whole packets, yields reassembled items.
class TestLink {
 public:
  // A failed connection leaves a negative descriptor; ok() reports it and the destructor then
  // closes nothing.
  explicit TestLink(int port) : fd_(test_support::ConnectLoopback(port)) {}
  ~TestLink() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // Without MSG_NOSIGNAL, sending on a link the player has closed would raise SIGPIPE and end the
  // whole test program instead of failing one test.
  void Send(const std::string& packet) { ::send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL); }

  // The next item; false on timeout or when the player closed the link.
  bool Next(Item* item, int timeout_ms = kWaitMs) {
    // The deadline is fixed once for the whole call. Bytes that trickle in, as under the slow-drip
    // fault, therefore do not extend the wait.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // Buffered items come first: one recv can bring several packets, and the later ones must be
    // handed out without waiting on the socket again.
    while (!reassembler_.Next(item)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      // The check for left <= 0 has to come before poll, because a negative timeout makes poll
      // wait without limit. A poll result of 0 is the timeout itself.
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[8192];
      ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      // Zero means that the player closed the link and a negative value is an error; both set
      // closed_. A timeout leaves it false, so a test can tell silence from a closed link.
      if (n <= 0) {
        closed_ = true;
        return false;
      }
      // The raw bytes are kept beside the reassembled items so that ReplayByteByByte can feed the
      // same transfer through a new reassembler.
      stream_.append(buffer, static_cast<std::size_t>(n));
      reassembler_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    return true;
  }
  // The next whole packet (drop events fail the call).
  bool NextPacket(Packet* packet, int timeout_ms = kWaitMs) {
    Item item;
    // The item is used up even when it is a drop event, so a later call goes on with whatever
    // follows it. On failure *packet is left as it was.
    if (!Next(&item, timeout_ms) || item.kind != Kind::kPacket) return false;
    *packet = std::move(item.packet);
    return true;
  }
  bool closed() const { return closed_; }
  // Every byte received so far, as it came.
  const std::string& stream() const { return stream_; }

 private:
  int fd_;
  CStreamReassembler reassembler_;
  std::string stream_;
  bool closed_ = false;
};

// Every field is followed by a bar, the last one too, so empty fields stay visible: "a" and ""
// give "a||", while "a" alone gives "a|".
std::u16string Join(std::initializer_list<std::u16string_view> fields) {
  std::u16string out;
  for (std::u16string_view f : fields) {
    out += f;
    out += u'|';
  }
  return out;
}

// Applies one list reply to the records gathered so far; returns the next
// index of its part.
std::uint32_t Apply(const Packet& packet, std::vector<std::u16string>* part1, std::vector<std::u16string>* part2) {
  // The packet's code decides the part; any other code is parsed as a part 2 reply. The checks are
  // EXPECTs because a function that returns a value cannot use ASSERT.
  if (packet.header.code == PKT_LIST_PART1_REPLY) {
    ListPart1Reply reply;
    EXPECT_EQ(ParseListPart1Reply(packet, &reply), ParseResult::kOk);
    for (const Part1Record& r : reply.records) part1->push_back(Join({r.index, r.title, r.album, r.artist, r.lang}));
    // A reply that starts at index 20 and holds 10 records gives 30, the index to ask for next.
    return reply.first_index + static_cast<std::uint32_t>(reply.records.size());
  }
  ListPart2Reply reply;
  EXPECT_EQ(ParseListPart2Reply(packet, &reply), ParseResult::kOk);
  for (const Part2Record& r : reply.records) part2->push_back(Join({r.g0, r.g1, r.control, r.info, r.g4}));
  return reply.first_index + static_cast<std::uint32_t>(reply.records.size());
}

struct Transfer {
  std::uint32_t total = 0;
  std::vector<std::u16string> part1, part2;
  std::string stream;  // every byte the player sent
  // The byte stream is left out of the comparison: a replayed transfer has none, and what must
  // agree is the total and the records in their order.
  bool operator==(const Transfer& o) const { return total == o.total && part1 == o.part1 && part2 == o.part2; }
};

// The whole song-list transfer as the client drives it: list info, then each
// part asked for from where the last reply ended.
Transfer RunTransfer(int port) {
  Transfer t;
  TestLink link(port);
  EXPECT_TRUE(link.ok());
  link.Send(BuildListInfo());
  Packet packet;
  // An early return with an empty Transfer keeps the code below from parsing a packet that never
  // arrived; the failure is already recorded.
  if (!link.NextPacket(&packet)) {
    ADD_FAILURE() << "no list info reply";
    return t;
  }
  ListInfoReply info;
  EXPECT_EQ(ParseListInfoReply(packet, &info), ParseResult::kOk);
  t.total = info.list_total;
  EXPECT_NE(info.timestamp_low(), 0u);
  EXPECT_EQ(info.options[5], 1);
  link.Send(BuildListPart1(0, t.total));
  // Tells which part is being fetched. It changes once, when part 1 is complete, and the loop ends
  // when part 2 is complete too.
  bool part2 = false;
  for (;;) {
    if (!link.NextPacket(&packet)) {
      ADD_FAILURE() << "transfer stalled at part " << (part2 ? 2 : 1);
      break;
    }
    // One request is outstanding at a time: the next is built from where this reply ended. With a
    // total of 60, a reply ending at index 12 leads to a request for 12 onwards, and one ending at
    // 60 switches to part 2 from 0 or finishes.
    std::uint32_t next = Apply(packet, &t.part1, &t.part2);
    if (next < t.total) {
      link.Send(part2 ? BuildListPart2(next, t.total) : BuildListPart1(next, t.total));
    } else if (!part2) {
      part2 = true;
      link.Send(BuildListPart2(0, t.total));
    } else {
      break;
    }
  }
  t.stream = link.stream();
  return t;
}

// The same transfer's bytes fed to a reassembler one byte at a time.
Transfer ReplayByteByByte(const std::string& stream) {
  // Feeding single bytes puts a break at every place in every header and body, whatever sizes the
  // socket delivered.
  Transfer t;
  CStreamReassembler reassembler;
  Item item;
  for (char c : stream) {
    reassembler.Feed(std::string_view(&c, 1));
    // Drained after each byte, so a packet is taken as soon as its last byte is in.
    while (reassembler.Next(&item)) {
      EXPECT_EQ(item.kind, Kind::kPacket);
      if (item.packet.header.code == PKT_LIST_INFO_REPLY) {
        ListInfoReply info;
        ParseListInfoReply(item.packet, &info);
        t.total = info.list_total;
      } else {
        Apply(item.packet, &t.part1, &t.part2);
      }
    }
  }
  // Nothing may be left over: the stream has to end exactly where a packet ends.
  EXPECT_EQ(reassembler.buffered(), 0u);
  return t;
}

// A file that cannot be opened gives an empty string, so the failure shows in the caller's checks
// on the content.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PlayerSimTest, SongListTransferIsTheSameWholeAndSplitAtEveryByte) {
  // All four players get these same arguments, so their catalogues agree and any difference comes
  // from the fault alone.
  const std::vector<std::string> common = {"--songs", "60", "--reply-bytes", "300"};
  Transfer whole, every_byte, random, drip;
  {
    PlayerSimProcess sim;
    ASSERT_TRUE(sim.Start(common));
    whole = RunTransfer(sim.tcp_port());
    // Stop is checked inside the block, so each player has ended before the next one starts.
    EXPECT_EQ(sim.Stop(), 0) << "the player ends cleanly on quit";
  }
  const std::pair<std::vector<std::string>, Transfer*> faults[] = {
      {{"--fault", "split-every-byte"}, &every_byte},
      {{"--fault", "split-random"}, &random},
      {{"--fault", "slow-drip", "--drip-bytes", "100", "--drip-ms", "1"}, &drip},
  };
  for (const auto& [fault, out] : faults) {
    PlayerSimProcess sim;
    std::vector<std::string> args = common;
    args.insert(args.end(), fault.begin(), fault.end());
    ASSERT_TRUE(sim.Start(args));
    *out = RunTransfer(sim.tcp_port());
    EXPECT_EQ(sim.Stop(), 0);
  }
  // The sizes are asserted before the comparisons: four transfers that all came back empty would
  // be equal as well, and the loop further down indexes into these vectors.
  ASSERT_EQ(whole.total, 60u);
  ASSERT_EQ(whole.part1.size(), 60u);
  ASSERT_EQ(whole.part2.size(), 60u);
  EXPECT_TRUE(whole == every_byte);
  EXPECT_TRUE(whole == random);
  EXPECT_TRUE(whole == drip);
  EXPECT_TRUE(whole == ReplayByteByByte(whole.stream));
  EXPECT_TRUE(whole == ReplayByteByByte(every_byte.stream));

  // The records are the generated catalogue's, in order.
  SampleCatalogueOptions options;
  options.songs = 60;
  std::vector<std::u16string> records;
  // The language carries over from line to line: a section line sets it, and it is passed in when
  // the lines after it are parsed. The lines must therefore be read in order.
  std::u16string lang;
  for (const std::u16string& line : SampleCatalogueLines(options)) {
    PlaylistLine parsed = ParsePlaylistLine(line, lang);
    if (parsed.kind == PlaylistLineKind::kSection) lang = parsed.text;
    if (parsed.kind == PlaylistLineKind::kRecord) records.push_back(parsed.text);
  }
  // Both sides need 60 records before they are compared by index.
  ASSERT_EQ(records.size(), 60u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    using namespace song_record;
    const std::u16string_view r = records[i];
    // Part 1 carries the fields for display and the language code, part 2 the remaining ones. Join
    // puts the expected fields in the same form that Apply gave the received ones, so a swapped
    // field shows up.
    EXPECT_EQ(whole.part1[i],
              Join({Field(r, kIndex), Field(r, kTitle), Field(r, kAlbum), Field(r, kArtist), LanguageCode(r, false)}));
    EXPECT_EQ(whole.part2[i],
              Join({Field(r, kFile), Field(r, kPath), Field(r, kCtrl), Field(r, kInfo), Field(r, kPhonetic)}));
  }
}

// Also serves as a barrier. Reservations and queue edits get no reply of their own and the link is
// answered in order, so the queue returned here already includes everything sent before. The next
// packet must be this reply, so no other answer may be pending when it is called.
std::vector<QueueEntry> AskQueue(TestLink* link) {
  link->Send(BuildQueue());
  Packet packet;
  QueueReply reply;
  EXPECT_TRUE(link->NextPacket(&packet));
  EXPECT_EQ(packet.header.code, PKT_QUEUE_REPLY);
  // A queue reply is made of whole blocks; an empty queue has length 0, which passes as well.
  EXPECT_EQ(packet.header.length % kQueueBlockSize, 0u);
  EXPECT_EQ(ParseQueueReply(packet, &reply), ParseResult::kOk);
  return ListedQueueEntries(reply);
}

std::vector<std::uint32_t> Songs(const std::vector<QueueEntry>& entries) {
  std::vector<std::uint32_t> songs;
  for (const QueueEntry& e : entries) songs.push_back(e.song);
  return songs;
}

TEST(PlayerSimTest, QueueTakesReservationsAndEveryEdit) {
  PlayerSimProcess sim;
  ASSERT_TRUE(sim.Start({"--songs", "5"}));
  TestLink link(sim.tcp_port());
  EXPECT_TRUE(AskQueue(&link).empty());  // a reply of length 0

  link.Send(BuildReserve(11, 2, -1, u"Ann"));
  link.Send(BuildReserve(22, 0, 0, u""));
  link.Send(BuildReserve(33, -3, 4, u"Bob"));
  std::vector<QueueEntry> queue = AskQueue(&link);
  ASSERT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue[0].song, 11u);
  EXPECT_EQ(queue[0].pitch, 2);
  EXPECT_EQ(queue[0].tempo, -1);
  EXPECT_EQ(queue[0].name, u"Ann");
  EXPECT_EQ(queue[1].name, u"");
  EXPECT_EQ(queue[2].tempo, 4);

  struct Case {
    std::int32_t song, position, operation;
    std::vector<std::uint32_t> after;
  };
  // The cases build on each other: each starts from the queue the one before left behind, the
  // first from 11, 22, 33. Moving 33 up swaps it with 22, giving 11, 33, 22. Inserting or
  // reordering a case changes what all later ones expect.
  const Case cases[] = {
      {33, 2, QUEUE_EDIT_UP, {11, 33, 22}},
      {11, 0, QUEUE_EDIT_UP, {11, 33, 22}},  // the first stays first
      {11, 0, QUEUE_EDIT_DOWN, {33, 11, 22}},
      {22, 2, QUEUE_EDIT_TOP, {22, 33, 11}},
      {22, 0, QUEUE_EDIT_BOTTOM, {33, 11, 22}},
      {11, 7, QUEUE_EDIT_REMOVE, {33, 22}},  // a stale position: found by song
      {-1, -1, -1, {}},                      // the reset
  };
  for (const Case& c : cases) {
    link.Send(BuildQueueEdit(c.song, c.position, c.operation));
    EXPECT_EQ(Songs(AskQueue(&link)), c.after) << "song " << c.song << " operation " << c.operation;
  }

  // Twelve reservations need two blocks: 11 listed in the first, 1 in the next.
  for (std::uint32_t s = 1; s <= 12; ++s) link.Send(BuildReserve(100 + s, 0, 0, u"C"));
  link.Send(BuildQueue());
  Packet packet;
  ASSERT_TRUE(link.NextPacket(&packet));
  EXPECT_EQ(packet.header.length, 2 * kQueueBlockSize);
  link.Send(BuildPlayerCmd(0x103, 0));  // next song: the first reserved one plays
  queue = AskQueue(&link);
  // Song 101 has left the queue to play, so 11 of the 12 remain and 102 is now in front.
  ASSERT_EQ(queue.size(), 11u);
  EXPECT_EQ(queue.front().song, 102u);
}

TEST(PlayerSimTest, FavouritesRoundTripByName) {
  // The same exchange runs against two players, one with the short and one with the long reply
  // form. Codes and slot counts differ; the meaning of the results does not.
  for (bool long_replies : {false, true}) {
    PlayerSimProcess sim;
    std::vector<std::string> args = {"--songs", "5"};
    if (long_replies) args.push_back("--fav-long");
    ASSERT_TRUE(sim.Start(args));
    TestLink link(sim.tcp_port());
    Packet packet;
    FavResultReply result;
    FavLoadReply load;
    const std::uint32_t load_code = long_replies ? PKT_FAV_LOAD_LONG_REPLY : PKT_FAV_LOAD_REPLY;

    link.Send(BuildFavLoad(u"ping"));  // the keep-alive is never found
    ASSERT_TRUE(link.NextPacket(&packet));
    EXPECT_EQ(packet.header.code, load_code);
    ASSERT_EQ(ParseFavLoadReply(packet, &load), ParseResult::kOk);
    EXPECT_NE(load.result, 0u);

    link.Send(BuildFavCreate(u"Ann"));
    ASSERT_TRUE(link.NextPacket(&packet));
    ASSERT_EQ(ParseFavResultReply(packet, &result), ParseResult::kOk);
    // The sense of the result depends on the request: create reports success with a non-zero
    // value, while save and load report it with zero.
    EXPECT_NE(result.result, 0u) << "create succeeds with a non-zero result";
    link.Send(BuildFavCreate(u"Ann"));
    ASSERT_TRUE(link.NextPacket(&packet));
    ASSERT_EQ(ParseFavResultReply(packet, &result), ParseResult::kOk);
    EXPECT_EQ(result.result, 0u) << "a second create of the name fails";

    // The zero in the middle checks that an empty slot keeps its place and the songs after it do
    // not move up.
    const std::vector<std::uint32_t> songs = {5, 0, 7, 9};
    link.Send(BuildFavSave(u"Ann", songs));
    ASSERT_TRUE(link.NextPacket(&packet));
    EXPECT_EQ(packet.header.code, long_replies ? PKT_FAV_SAVE_LONG_REPLY : PKT_FAV_SAVE_REPLY);
    ASSERT_EQ(ParseFavResultReply(packet, &result), ParseResult::kOk);
    EXPECT_EQ(result.result, 0u);

    link.Send(BuildFavLoad(u"Ann"));
    ASSERT_TRUE(link.NextPacket(&packet));
    EXPECT_EQ(packet.header.code, load_code);
    ASSERT_EQ(ParseFavLoadReply(packet, &load), ParseResult::kOk);
    EXPECT_EQ(load.result, 0u);
    // A load reply has the full number of slots however few were saved. Four values were stored,
    // so the fifth reads 0.
    ASSERT_EQ(load.songs.size(), long_replies ? kFavSlotsLong : kFavSlotsShort);
    EXPECT_EQ(std::vector<std::uint32_t>(load.songs.begin(), load.songs.begin() + 5),
              (std::vector<std::uint32_t>{5, 0, 7, 9, 0}));

    link.Send(BuildFavLoad(u"Nobody"));
    ASSERT_TRUE(link.NextPacket(&packet));
    ASSERT_EQ(ParseFavLoadReply(packet, &load), ParseResult::kOk);
    EXPECT_NE(load.result, 0u);
  }
}

TEST(PlayerSimTest, StatusAndMixerFollowTheConfiguration) {
  struct Case {
    // Kept as text because it goes straight into the argument list; the check below turns the
    // received length into text to compare.
    std::string length;
    std::uint32_t mixer_length;
    std::size_t levels;
  };
  // Three status forms: 16 bytes without levels, 41 with 19 levels, 54 with 31 levels. The mixer
  // reply is separate and carries levels in each case, so 16 is still paired with a 19-level
  // mixer.
  for (const Case& c :
       {Case{"16", kMixerLength19, 19}, Case{"41", kMixerLength19, 19}, Case{"54", kMixerLengthKind, 31}}) {
    PlayerSimProcess sim;
    ASSERT_TRUE(
        sim.Start({"--songs", "5", "--status-length", c.length, "--set", "lock=1234", "--set", "keyboard=2", "--set",
                   "features=7", "--set", "pitch=-2", "--set", "level.3=-5", "--set", "queue-edit=0"}));
    TestLink link(sim.tcp_port());
    Packet packet;
    link.Send(BuildStatus(true));
    ASSERT_TRUE(link.NextPacket(&packet));
    StatusReply status;
    ASSERT_EQ(ParseStatusReply(packet, &status), ParseResult::kOk);
    EXPECT_EQ(std::to_string(packet.header.length), c.length);
    EXPECT_TRUE(status.lock_code_present);
    EXPECT_EQ(status.lock_code, "1234");
    EXPECT_EQ(status.keyboard_mode, 2);
    EXPECT_EQ(status.feature_bits, 7);
    EXPECT_EQ(status.pitch, -2);
    EXPECT_EQ(status.transport_switch, 1);  // on unless set
    EXPECT_EQ(status.queue_edit_switch, 0);
    // The shortest form has no levels to index, so these checks apply to the two longer ones.
    if (c.length != "16") {
      ASSERT_EQ(status.levels.size(), c.levels);
      EXPECT_EQ(status.levels[3], -5);
      EXPECT_EQ(status.mixer_kind == kMixerKind31, c.levels == 31);
    }

    link.Send(BuildMixer());
    ASSERT_TRUE(link.NextPacket(&packet));
    MixerReply mixer;
    ASSERT_EQ(ParseMixerReply(packet, &mixer), ParseResult::kOk);
    EXPECT_EQ(packet.header.length, c.mixer_length);
    ASSERT_EQ(mixer.levels.size(), c.levels);
    EXPECT_EQ(mixer.levels[3], -5);

    // A pitch command changes the status, which the player then sends.
    link.Send(BuildPlayerCmd(0x105, 3));
    ASSERT_TRUE(link.NextPacket(&packet));
    ASSERT_EQ(ParseStatusReply(packet, &status), ParseResult::kOk);
    // The command's argument is added to the current pitch: -2 from the configuration plus 3 gives
    // 1.
    EXPECT_EQ(status.pitch, 1);
  }
}

TEST(PlayerSimTest, EveryMixerChannelCommandChangesItsLevelAndSendsTheMixer) {
  struct Step {
    std::uint16_t command, argument;
    // Index into the levels of the mixer reply; it is a separate number from the command's.
    std::size_t slot;
    int level;  // reported afterwards
  };
  struct Mixer {
    std::vector<std::string> args;
    std::vector<Step> steps;
  };
  // Steps within one mixer are cumulative. Slot 0 goes 0 - 51 = -51, then -50, then would reach
  // -250 and is held at -61. Slot 1 goes 20 + 8 = 28, then 28 - 16 = 12. Slot 3 would be -18 + 40
  // = 22 and is held at 12. In the 31-level mixer the steps used here set a level directly, and
  // the command is 0x280 plus the slot: 0x294 is slot 20.
  const Mixer mixers[] = {
      {{"--set", "mixer-kind=1"},
       {{0x210, 51, 0, -51},   // Master down from its default 0 by 51 steps
        {0x211, 0, 0, -50},    // argument 0 ("+"): one step
        {0x210, 200, 0, -61},  // held at the channel's minimum
        {0x245, 8, 1, 28},     // Balance from 20: C + 1 is up
        {0x244, 16, 1, 12},
        {0x219, 40, 3, 12},  // MIC from -18, held at its maximum
        {0x255, 1, 18, 5},   // Pitch: C + n sets n
        {0x271, 0, 0, 0},    // reset: the table's defaults again
        {0x271, 0, 1, 20}}},
      {{"--status-length", "54"},
       {{0x294, 40, 20, 40},  // Mic #5 reports in slot 20
        {0x280, 130, 0, 100},
        {0x29b, 3, 27, 3},    // light preset
        {0x29c, 1, 28, 1}}},  // recording
  };
  for (const Mixer& m : mixers) {
    PlayerSimProcess sim;
    std::vector<std::string> args = {"--songs", "5"};
    args.insert(args.end(), m.args.begin(), m.args.end());
    ASSERT_TRUE(sim.Start(args));
    TestLink link(sim.tcp_port());
    for (const Step& step : m.steps) {
      link.Send(BuildPlayerCmd(step.command, step.argument));
      Packet packet;
      // Each command must bring exactly one mixer reply. A missing one times out here, and an
      // extra one would be taken for the answer to the next step.
      ASSERT_TRUE(link.NextPacket(&packet)) << std::hex << step.command;
      MixerReply mixer;
      ASSERT_EQ(ParseMixerReply(packet, &mixer), ParseResult::kOk) << std::hex << step.command;
      // Checked first because the slot is used as an index right after; a reply with too few
      // levels ends the test here.
      ASSERT_GT(mixer.levels.size(), step.slot);
      EXPECT_EQ(mixer.levels[step.slot], step.level) << std::hex << step.command << " " << std::dec << step.argument;
    }
  }
}

TEST(PlayerSimTest, HttpServesListingCatalogueAndFolderWithinIt) {
  test_support::TempDir dir;
  // The served folder lies inside the temporary one, so secret.txt can sit beside it: a real,
  // readable file just outside what the player may serve.
  const std::string www = dir.Join("www");
  ASSERT_EQ(mkdir(www.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((www + "/orvaneupdate").c_str(), 0700), 0);
  std::ofstream(www + "/gfavorite.txt") << "eng|x|Title|Artist|Album\r\n";
  std::ofstream(www + "/orvaneupdate/update.txt") << "Cuepad : 2.0.0\r\n";
  std::ofstream(dir.Join("secret.txt")) << "outside";
  // The link itself is inside the served folder while its target is outside, which a check on the
  // request path alone would not notice.
  ASSERT_EQ(symlink(dir.Join("secret.txt").c_str(), (www + "/link.txt").c_str()), 0);

  PlayerSimProcess sim;
  ASSERT_TRUE(sim.Start({"--songs", "25", "--www", www}));
  int status = 0;
  std::string body;
  ASSERT_TRUE(test_support::HttpGet(sim.http_port(), "/", &status, &body));
  EXPECT_EQ(status, 200);
  std::size_t html = body.find("<html>");
  ASSERT_NE(html, std::string::npos);
  // Only the line that begins with the tag is searched, so all names have to stand on that one
  // line. The playlist is expected in it although no such file was written: the player generates
  // it.
  std::string line = body.substr(html, body.find('\n', html) - html);
  for (const char* name : {"zemtplaylist.txt", "gfavorite.txt", "orvaneupdate/"}) {
    EXPECT_NE(line.find(std::string("href='") + name + "'"), std::string::npos) << name;
  }
  EXPECT_EQ(line.find("link.txt"), std::string::npos) << "a link out of the folder is not listed";

  ASSERT_TRUE(test_support::HttpGet(sim.http_port(), "/orvaneupdate/", &status, &body));
  EXPECT_NE(body.find("<html>"), std::string::npos);
  EXPECT_NE(body.find("href='update.txt'"), std::string::npos);
  ASSERT_TRUE(test_support::HttpGet(sim.http_port(), "/orvaneupdate/update.txt", &status, &body));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, "Cuepad : 2.0.0\r\n");
  ASSERT_TRUE(test_support::HttpGet(sim.http_port(), "/gfavorite.txt", &status, &body));
  EXPECT_EQ(status, 200);

  SampleCatalogueOptions options;
  options.songs = 25;
  ASSERT_TRUE(test_support::HttpGet(sim.http_port(), "/zemtplaylist.txt", &status, &body));
  // The generator gives the same bytes for the same options, so the served catalogue can be
  // compared whole.
  EXPECT_EQ(body, SampleCatalogueBytes(options));

  // Different ways to name something outside the folder: parent steps at the top and below a
  // subfolder, the symbolic link, a doubled slash, and dots or slashes written as percent codes.
  // The last path is simply a file that does not exist.
  for (const char* path : {"/../secret.txt", "/orvaneupdate/../../secret.txt", "/link.txt", "//etc/passwd",
                           "/%2e%2e/secret.txt", "/orvaneupdate/..%2f..%2fsecret.txt", "/missing.txt"}) {
    // A refusal still has to be a complete HTTP answer, so the request itself must succeed; the
    // status and the body are judged separately.
    ASSERT_TRUE(test_support::HttpGet(sim.http_port(), path, &status, &body)) << path;
    EXPECT_NE(status, 200) << path;
    EXPECT_EQ(body.find("outside"), std::string::npos) << path;
  }
}

TEST(PlayerSimTest, SortableServesThePackOfTheCatalogue) {
  PlayerSimProcess sim;
  ASSERT_TRUE(sim.Start({"--songs", "30", "--sortable"}));
  int status = 0;
  std::string body;
  ASSERT_TRUE(test_support::HttpGet(sim.http_port(), "/", &status, &body));
  EXPECT_NE(body.find("href='build.txt'"), std::string::npos);
  EXPECT_NE(body.find("href='sortable.zip'"), std::string::npos);
  ASSERT_TRUE(test_support::HttpGet(sim.http_port(), "/build.txt", &status, &body));
  EXPECT_EQ(status, 200);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(body.rfind("sortable.zip ", 0), 0u) << body;
  // Copied because the next request overwrites body, and the line is needed once the archive's
  // size is known.
  std::string build_line = body;
  ASSERT_TRUE(test_support::HttpGet(sim.http_port(), "/sortable.zip", &status, &body));
  EXPECT_EQ(status, 200);
  // Zip archives begin with these two letters.
  EXPECT_EQ(body.substr(0, 2), "PK");
  // The spaces around the number make it match as a whole field: a size of 123 is not found inside
  // 51234.
  EXPECT_NE(build_line.find(" " + std::to_string(body.size()) + " "), std::string::npos)
      << "build.txt gives the size of the archive served";
}

// Records in a served playlist, counted as the client counts them.
std::size_t CountRecords(const std::string& path) {
  PlaylistContents contents;
  EXPECT_TRUE(ReadPlaylistFile(path, &contents));
  return contents.records.size();
}

TEST(PlayerSimTest, HttpFaultsDropTheTagAndARecord) {
  test_support::TempDir dir;
  PlayerSimProcess sim;
  // The option can be repeated, and both faults are then in force in the same player.
  ASSERT_TRUE(sim.Start({"--songs", "25", "--fault", "no-html", "--fault", "short-catalogue"}));
  int status = 0;
  std::string body;
  ASSERT_TRUE(test_support::HttpGet(sim.http_port(), "/", &status, &body));
  EXPECT_EQ(body.find("<html>"), std::string::npos);
  EXPECT_NE(body.find("href='zemtplaylist.txt'"), std::string::npos);
  ASSERT_TRUE(test_support::HttpGet(sim.http_port(), "/zemtplaylist.txt", &status, &body));
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is read back. Binary mode keeps the line ends as they were served.
  std::ofstream(dir.Join("list.txt"), std::ios::binary) << body;
  // One record fewer than the 25 configured, while the link below still reports the full number.
  // That mismatch is what a client has to notice.
  EXPECT_EQ(CountRecords(dir.Join("list.txt")), 24u);

  TestLink link(sim.tcp_port());  // the link still announces all 25
  link.Send(BuildListInfo());
  Packet packet;
  ListInfoReply info;
  ASSERT_TRUE(link.NextPacket(&packet));
  ASSERT_EQ(ParseListInfoReply(packet, &info), ParseResult::kOk);
  EXPECT_EQ(info.list_total, 25u);
}

TEST(PlayerSimTest, ControlChannelPushesNoticesStatusQueueAndDropsLinks) {
  PlayerSimProcess sim;
  // Port 0 lets the system choose a free port; control_port() gives the one chosen.
  ASSERT_TRUE(sim.Start({"--songs", "5", "--control-port", "0"}));
  TestLink link(sim.tcp_port());
  std::string answer;
  // A first request makes sure the player has taken the link on.
  link.Send(BuildQueue());
  Packet packet;
  ASSERT_TRUE(link.NextPacket(&packet));

  ASSERT_TRUE(sim.Command("call Room 5 needs help", &answer));
  EXPECT_EQ(answer, "ok notice");
  ASSERT_TRUE(link.NextPacket(&packet));
  Notice notice;
  ASSERT_EQ(ParseNotice(packet, &notice), ParseResult::kOk);
  // The command's text arrives with a tag in front, and its spaces are kept.
  EXPECT_EQ(notice.text, u"[Call]Room 5 needs help");

  ASSERT_TRUE(sim.Command("status lock=4321 tempo=3", &answer));
  EXPECT_EQ(answer, "ok status");
  ASSERT_TRUE(link.NextPacket(&packet));
  StatusReply status;
  ASSERT_EQ(ParseStatusReply(packet, &status), ParseResult::kOk);
  EXPECT_EQ(status.lock_code, "4321");
  EXPECT_EQ(status.tempo, 3);
  ASSERT_TRUE(sim.Command("status colour=red", &answer));
  // A rejected setting must not push a status either. The next packet read below has to be the
  // queue reply, so a stray status would fail there.
  EXPECT_EQ(answer.rfind("error:", 0), 0u);

  ASSERT_TRUE(sim.Command("queue add 42 1 2 Zoë Li", &answer));
  EXPECT_EQ(answer, "ok queue 1");
  ASSERT_TRUE(link.NextPacket(&packet));
  QueueReply queue;
  ASSERT_EQ(ParseQueueReply(packet, &queue), ParseResult::kOk);
  std::vector<QueueEntry> entries = ListedQueueEntries(queue);
  ASSERT_EQ(entries.size(), 1u);
  // The name is the rest of the command line, so it may contain a space and letters outside ASCII.
  EXPECT_EQ(entries[0].name, u"Zoë Li");

  // The same commands over the local control socket.
  ASSERT_GT(sim.control_port(), 0);
  int control = test_support::ConnectLoopback(sim.control_port());
  ASSERT_GE(control, 0);
  // Two commands in one write, 6 + 5 = 11 bytes with their line ends; each must get its own answer
  // line, in order.
  ASSERT_EQ(send(control, "links\ndrop\n", 11, MSG_NOSIGNAL), 11);
  std::string answers;
  char buffer[256];
  // The answers may arrive in one read or several, so they are gathered until the second is there.
  // Each wait has its own limit.
  while (answers.find("ok dropped") == std::string::npos) {
    pollfd p{control, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, kWaitMs), 0);
    ssize_t n = recv(control, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    answers.append(buffer, static_cast<std::size_t>(n));
  }
  close(control);
  EXPECT_EQ(answers, "ok links 1\nok dropped 1\n");
  EXPECT_FALSE(link.NextPacket(&packet));
  // Separates a dropped link from a mere timeout, since NextPacket returns false for both.
  EXPECT_TRUE(link.closed());
}

TEST(PlayerSimTest, LinkFaultsCorruptCloseAndWithhold) {
  {
    PlayerSimProcess sim;
    // The number after a fault picks the packet it applies to: the first reply arrives intact and
    // the second has the wrong magic.
    ASSERT_TRUE(sim.Start({"--songs", "5", "--fault", "wrong-magic=2", "--fault", "oversized=3"}));
    TestLink link(sim.tcp_port());
    Item item;
    for (int i = 0; i < 4; ++i) link.Send(BuildQueue());
    ASSERT_TRUE(link.Next(&item));
    EXPECT_EQ(item.kind, Kind::kPacket);
    ASSERT_TRUE(link.Next(&item));
    EXPECT_EQ(item.kind, Kind::kBadMagic);
  }
  {
    PlayerSimProcess sim;
    // Without a number the fault already hits the first reply.
    ASSERT_TRUE(sim.Start({"--songs", "5", "--fault", "oversized"}));
    TestLink link(sim.tcp_port());
    Item item;
    link.Send(BuildQueue());
    ASSERT_TRUE(link.Next(&item));
    EXPECT_EQ(item.kind, Kind::kOversized);
    // The drop event still names the code of the packet that was dropped, so a client can tell
    // which answer it lost.
    EXPECT_EQ(item.code, PKT_QUEUE_REPLY);
  }
  {
    PlayerSimProcess sim;
    // Both faults act on one link. Packet 1 asks for part 2 and gets no answer, packet 2 is
    // answered, and packet 3 closes the link.
    ASSERT_TRUE(sim.Start({"--songs", "5", "--fault", "no-part2", "--fault", "close-after=3"}));
    TestLink link(sim.tcp_port());
    Packet packet;
    link.Send(BuildListPart2(0, 5));
    link.Send(BuildQueue());  // answered in order: no part-2 reply comes before it
    ASSERT_TRUE(link.NextPacket(&packet));
    EXPECT_EQ(packet.header.code, PKT_QUEUE_REPLY);
    link.Send(BuildQueue());  // the third packet closes the link unanswered
    EXPECT_FALSE(link.NextPacket(&packet));
    EXPECT_TRUE(link.closed());
  }
}

TEST(PlayerSimTest, RecordHoldsEveryPacketAsOneJsonLine) {
  test_support::TempDir dir;
  const std::string record = dir.Join("record.jsonl");
  PlayerSimProcess sim;
  ASSERT_TRUE(sim.Start({"--songs", "5", "--record", record}));
  TestLink link(sim.tcp_port());
  link.Send(BuildReserve(1234, 2, -1, u"Ann \"A\""));
  // Four bytes of payload, where the complete reservation above has 52. It must be recorded as
  // malformed and must not end the link, because the queue request after it still needs an answer.
  link.Send(EncodePacket(PKT_RESERVE, 0, std::string(4, '\0')));  // a reserve too short
  link.Send(BuildQueue());
  Packet packet;
  ASSERT_TRUE(link.NextPacket(&packet));  // the record is written before the reply
  std::istringstream lines(ReadAll(record));
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  // One line for the connection and one for each of the three packets.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], "{\"seq\":1,\"conn\":1,\"event\":\"connect\"}");
  // The payload is written as hex with the high byte first: 000004d2 is 4 * 256 + 210 = 1234, the
  // song reserved. The quotes in the name are escaped so that the line stays valid JSON.
  EXPECT_NE(all[1].find("\"code\":320,\"name\":\"PKT_RESERVE\",\"length\":52,\"parameter\":0,\"song\":1234,"
                        "\"pitch\":2,\"tempo\":-1,\"customer\":\"Ann \\\"A\\\"\",\"payload\":\"000004d2"),
            std::string::npos)
      << all[1];
  EXPECT_NE(all[2].find("\"malformed\":true"), std::string::npos) << all[2];
  EXPECT_NE(all[3].find("\"name\":\"PKT_QUEUE\",\"length\":0,\"parameter\":1"), std::string::npos) << all[3];
}

TEST(PlayerSimTest, HelpExplainsEveryOption) {
  test_support::TempDir dir;
  const std::string out = dir.Join("help.txt");
  std::string program = CUEPAD_BINARY_DIR "/cuepad-playersim";
  std::string flag = "--help";
  // posix_spawn wants writable strings and a null pointer at the end, which is why program and
  // flag are std::string objects and not literals.
  char* argv[] = {program.data(), flag.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 of the child is its standard output, so the help text goes to the file without a
  // pipe to drain.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  // The call returns the error number itself and 0 on success; it does not report through errno.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The file is read only after the child has ended; before that the text could be incomplete.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit code means something only after a normal exit, so a child ended by a signal fails the
  // first half.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string help = ReadAll(out);
  // Holds the names of the fault modes as well as the options, so a new one of either kind has to
  // be added here by hand to be checked.
  for (const char* option :
       {"--bind",          "--port",        "--http-port",  "--control-port",   "--catalogue",    "--songs",
        "--seed",          "--reply-bytes", "--timestamp",  "--no-reserve",     "--sortable",     "--www",
        "--status-length", "--set",         "--fav-long",   "--record",         "--fault",        "--drip-bytes",
        "--drip-ms",       "--help",        "split-random", "split-every-byte", "slow-drip",      "no-part2",
        "close-after",     "wrong-magic",   "oversized",    "no-html",          "short-catalogue"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
