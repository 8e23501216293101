// Cutting the received byte stream into packets, across reads.
#include "link/stream_reassembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "link/packet_builder.h"
#include "link/packet_parser.h"
#include "link/player_packet_builder.h"
#include "tests/support/hex_bytes.h"

namespace {

using Kind = CStreamReassembler::ItemKind;

// What one yielded item shows, comparable as a whole.
struct Seen {
  Kind kind;
  std::uint32_t code;
  std::uint32_t parameter;
  std::string payload;
  std::size_t dropped;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{kind " << static_cast<int>(s.kind) << " code 0x" << std::hex << s.code << std::dec << " param "
            << s.parameter << " payload " << s.payload.size() << " dropped " << s.dropped << "}";
}

// Feeds each chunk as one read and drains the reassembler after it.
std::vector<Seen> FeedReads(CStreamReassembler* r, const std::vector<std::string>& reads) {
  std::vector<Seen> seen;
  for (const std::string& read : reads) {
    r->Feed(read);
    CStreamReassembler::Item item;
    while (r->Next(&item)) {
      seen.push_back({item.kind, item.code, item.packet.header.parameter, item.packet.payload, item.dropped_bytes});
    }
  }
  return seen;
}

std::vector<Seen> FeedReads(const std::vector<std::string>& reads) {
  CStreamReassembler r;
  return FeedReads(&r, reads);
}

ListPart1Reply SomeRecords(std::uint32_t first, int count) {
  ListPart1Reply reply;
  reply.first_index = first;
  for (int i = 0; i < count; ++i) {
    reply.records.push_back(
        {u"00010" + std::u16string(1, static_cast<char16_t>(u'0' + i)), u"Title", u"Album", u"Artist", u"eng"});
  }
  return reply;
}

// A stream with every kind of boundary: a list-info reply and its 4 extra
// bytes, list replies, a code with no handler, an empty packet, a queue reply
// of length 0, and a status.
std::string MultiPacketStream() {
  ListInfoReply info;
  info.list_total = 5;
  StatusReply status;
  status.length = kStatusLength19;
  status.levels.assign(19, 3);
  return BuildListInfoReply(info, "\xAA\xBB\xCC\xDD") + BuildListPart1Reply(SomeRecords(0, 3)) +
         EncodePacket(0x7777, 5, "unhandled payload") + BuildQueueReply({}) + BuildListPart1Reply(SomeRecords(3, 2)) +
         BuildStatusReply(status) + BuildNotice(u"hi");
}

TEST(StreamReassemblerTest, TwoPacketsInOneRead) {
  const std::vector<Seen> seen = FeedReads({BuildQueue() + BuildNotice(u"x")});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, PKT_QUEUE);
  EXPECT_EQ(seen[0].parameter, 1u);
  EXPECT_EQ(seen[1].code, PKT_NOTICE);
  EXPECT_EQ(seen[1].payload.size(), kNoticeLength);
}

TEST(StreamReassemblerTest, ListInfoReplyIsFollowedByFourUncountedBytes) {
  ListInfoReply info;
  info.list_total = 12;
  const std::string wire = BuildListInfoReply(info, "ORV2");  // trailer that looks like magic
  const std::vector<Seen> seen = FeedReads({wire + BuildQueueReply({})});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, PKT_LIST_INFO_REPLY);
  EXPECT_EQ(seen[0].payload.size(), kListInfoReplyLength);
  EXPECT_EQ(seen[1].code, PKT_QUEUE_REPLY);

  // The reply is yielded before its trailer arrives; the trailer is skipped
  // when it comes, two bytes at a time.
  CStreamReassembler r;
  const std::size_t counted = kPacketHeaderSize + kListInfoReplyLength;
  std::vector<Seen> first = FeedReads(&r, {wire.substr(0, counted)});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].code, PKT_LIST_INFO_REPLY);
  EXPECT_TRUE(FeedReads(&r, {wire.substr(counted, 2), wire.substr(counted + 2)}).empty());
  std::vector<Seen> after = FeedReads(&r, {BuildMixer()});
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].code, PKT_MIXER);
}

TEST(StreamReassemblerTest, PacketSplitAcrossReadsIsCarriedOver) {
  const std::string a = BuildListPart1Reply(SomeRecords(0, 3));
  const std::string b = BuildNotice(u"after");
  // The first read ends in the middle of the second packet's header.
  const std::string stream = a + b;
  const std::size_t cut = a.size() + 7;
  CStreamReassembler r;
  std::vector<Seen> first = FeedReads(&r, {stream.substr(0, cut)});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].code, PKT_LIST_PART1_REPLY);
  EXPECT_EQ(r.buffered(), 7u);
  std::vector<Seen> second = FeedReads(&r, {stream.substr(cut)});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].code, PKT_NOTICE);
  EXPECT_EQ(r.buffered(), 0u);
}

TEST(StreamReassemblerTest, SplitAtEveryByteBoundaryGivesTheSamePackets) {
  const std::string stream = MultiPacketStream();
  const std::vector<Seen> whole = FeedReads({stream});
  ASSERT_EQ(whole.size(), 7u);
  for (const Seen& s : whole) EXPECT_EQ(s.kind, Kind::kPacket);

  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    EXPECT_EQ(FeedReads({stream.substr(0, cut), stream.substr(cut)}), whole) << "cut at " << cut;
  }
  std::vector<std::string> bytes;
  for (char c : stream) bytes.emplace_back(1, c);
  EXPECT_EQ(FeedReads(bytes), whole);

  std::mt19937 random(1234);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 80)(random);
      reads.push_back(stream.substr(at, n));
      at += n;
    }
    EXPECT_EQ(FeedReads(reads), whole) << "round " << round;
  }
}

TEST(StreamReassemblerTest, YieldedPacketsParse) {
  CStreamReassembler r;
  r.Feed(BuildListPart1Reply(SomeRecords(3, 2)));
  CStreamReassembler::Item item;
  ASSERT_TRUE(r.Next(&item));
  ListPart1Reply reply;
  ASSERT_EQ(ParseListPart1Reply(item.packet, &reply), ParseResult::kOk);
  EXPECT_EQ(reply.first_index, 3u);
  ASSERT_EQ(reply.records.size(), 2u);
  EXPECT_EQ(reply.records[1].index, u"000101");
  EXPECT_FALSE(r.Next(&item));
}

TEST(StreamReassemblerTest, WrongMagicDropsWhatIsBuffered) {
  std::string bad = BuildNotice(u"x");
  bad[3] = '3';  // "ORV3"
  CStreamReassembler r;
  // A good packet, then a bad one with a good one behind it in the same read.
  std::vector<Seen> seen = FeedReads(&r, {BuildQueue() + bad + BuildMixer()});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, PKT_QUEUE);
  EXPECT_EQ(seen[1].kind, Kind::kBadMagic);
  EXPECT_EQ(seen[1].dropped, bad.size() + kPacketHeaderSize);
  EXPECT_EQ(r.buffered(), 0u);
  // The next read starts afresh.
  seen = FeedReads(&r, {BuildMixer()});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, PKT_MIXER);

  // A wrong first byte is caught before the header is complete.
  seen = FeedReads(&r, {"X"});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, Kind::kBadMagic);
  EXPECT_EQ(seen[0].dropped, 1u);
  // A partial header that still matches waits for more.
  EXPECT_TRUE(FeedReads(&r, {"ORV"}).empty());
  EXPECT_EQ(r.buffered(), 3u);
}

TEST(StreamReassemblerTest, OversizedLengthDropsAndReports) {
  // 0xFFFFFFFF declared: nothing is buffered for it.
  const std::string huge = test_support::HexBytes("4f525632 00008124 ffffffff 00000000") + std::string(100, 'x');
  CStreamReassembler r;
  std::vector<Seen> seen = FeedReads(&r, {BuildMixer() + huge});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, PKT_MIXER);
  EXPECT_EQ(seen[1].kind, Kind::kOversized);
  EXPECT_EQ(seen[1].code, PKT_LIST_PART1_REPLY);
  EXPECT_EQ(seen[1].dropped, huge.size());
  EXPECT_EQ(r.buffered(), 0u);

  // The limit itself is accepted, one byte more is not.
  CStreamReassembler small(100);
  CStreamReassembler::Item item;
  small.Feed(EncodePacket(PKT_QUEUE_REPLY, 0, std::string(100, '\0')));
  ASSERT_TRUE(small.Next(&item));
  EXPECT_EQ(item.kind, Kind::kPacket);
  small.Feed(EncodePacket(PKT_QUEUE_REPLY, 0, std::string(101, '\0')));
  ASSERT_TRUE(small.Next(&item));
  EXPECT_EQ(item.kind, Kind::kOversized);
  EXPECT_EQ(item.declared_length, 101u);

  // A large but allowed packet arriving in 8192-byte reads is reassembled.
  const std::string big = EncodePacket(PKT_QUEUE_REPLY, 0, std::string(200 * kQueueBlockSize, '\0'));
  std::vector<std::string> reads;
  for (std::size_t at = 0; at < big.size(); at += 8192) reads.push_back(big.substr(at, 8192));
  seen = FeedReads(reads);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].payload.size(), 200 * kQueueBlockSize);
}

TEST(StreamReassemblerTest, ResetForgetsPartialPacketsAndTheTrailerSkip) {
  CStreamReassembler r;
  const std::string info = BuildListInfoReply({});
  ASSERT_EQ(FeedReads(&r, {info.substr(0, kPacketHeaderSize + kListInfoReplyLength)}).size(), 1u);
  r.Feed(BuildNotice(u"x").substr(0, 20));
  r.Reset();
  EXPECT_EQ(r.buffered(), 0u);
  std::vector<Seen> seen = FeedReads(&r, {BuildQueue()});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, PKT_QUEUE);
}

}  // namespace
