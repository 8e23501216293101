// The client's parsers of the player's messages: field offsets against
// hand-written bytes, every length variant, truncation, and the player-side
// builders read back.
#include "link/packet_parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/player_packet_builder.h"
#include "tests/support/hex_bytes.h"

namespace {

using test_support::HexBytes;
using test_support::Zeros;

// Builds a packet whose header agrees with its payload. Tests that need a disagreement change one
// of the two afterwards.
Packet MakePacket(std::uint32_t code, std::uint32_t parameter, std::string payload) {
  Packet packet;
  packet.header.code = code;
  // Taken before the payload is moved from; after the move its size could no longer be relied on.
  packet.header.length = static_cast<std::uint32_t>(payload.size());
  packet.header.parameter = parameter;
  packet.payload = std::move(payload);
  return packet;
}

Packet FromWire(const std::string& bytes) {
  Packet packet;
  EXPECT_TRUE(ReadPacketHeader(bytes, &packet.header));
  // Keeps just the bytes the header counts, as a reader of the stream would. Bytes sent after the
  // counted end, such as the list info trailer, do not reach the parser.
  packet.payload = bytes.substr(kPacketHeaderSize, packet.header.length);
  return packet;
}

// A payload whose byte at packet offset o is o, so that every field read
// shows which offset it came from.
std::string OffsetValuedPayload(std::size_t length) {
  std::string payload(length, '\0');
  // Index 0 becomes 16, the first offset after the header. The longest payload used here is 55
  // bytes and ends at 70, so each value also fits a signed byte and reads back positive.
  for (std::size_t i = 0; i < length; ++i) payload[i] = static_cast<char>(kPacketHeaderSize + i);
  return payload;
}

TEST(PacketParserTest, ListInfoReply) {
  // The payload is a 4-byte total, an 8-byte timestamp and six option bytes, 18 in all. The
  // parameter 99 is there to show that it does not disturb the result.
  const Packet packet = MakePacket(PKT_LIST_INFO_REPLY, 99, HexBytes("00000003 11223344 55667788 010203040506"));
  ListInfoReply reply;
  ASSERT_EQ(ParseListInfoReply(packet, &reply), ParseResult::kOk);
  EXPECT_EQ(reply.list_total, 3u);
  EXPECT_EQ(reply.timestamp, 0x1122334455667788u);
  // The low half is the last four bytes of the timestamp on the wire, as the high bytes come
  // first.
  EXPECT_EQ(reply.timestamp_low(), 0x55667788u);
  EXPECT_EQ(reply.options, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));

  // The built reply carries the 4 uncounted bytes after its counted end.
  const std::string wire = BuildListInfoReply(reply, "\x01\x02");
  ASSERT_EQ(wire.size(), kPacketHeaderSize + kListInfoReplyLength + kListInfoTrailerSize);
  // A two-byte trailer is filled up to four with zeros. The explicit length 4 is needed, since a
  // plain literal would end at the first zero byte.
  EXPECT_EQ(wire.substr(wire.size() - 4), std::string("\x01\x02\0\0", 4));
  ListInfoReply back;
  // FromWire cuts at the counted length, so the trailer is gone before this parse.
  ASSERT_EQ(ParseListInfoReply(FromWire(wire), &back), ParseResult::kOk);
  EXPECT_EQ(back.timestamp, reply.timestamp);
  EXPECT_EQ(back.options, reply.options);
}

TEST(PacketParserTest, ListPart1RecordsFromHandWrittenBytes) {
  // Record 1: F0 "1", empty title, album "A", artist "BC", language "eng".
  // Record 2: language with a zero unit ("en"), all texts empty.
  const std::string payload = HexBytes(
      "00000007"
      "01000102 0065006e0067 0031 0041 00420043"
      "00000000 0065006e0000");
  ListPart1Reply reply;
  // The parameter carries the number of records. A record starts with four count bytes for index,
  // title, album and artist, then three language units without a count, then the texts. Record 1
  // has counts 1, 0, 1, 2 and takes 4 + 6 + 8 = 18 bytes; record 2 takes the bare 10. With the
  // first index that makes 32 bytes.
  ASSERT_EQ(ParseListPart1Reply(MakePacket(PKT_LIST_PART1_REPLY, 2, payload), &reply), ParseResult::kOk);
  EXPECT_FALSE(reply.none);
  EXPECT_EQ(reply.first_index, 7u);
  ASSERT_EQ(reply.records.size(), 2u);
  EXPECT_EQ(reply.records[0].index, u"1");
  EXPECT_EQ(reply.records[0].title, u"");
  EXPECT_EQ(reply.records[0].album, u"A");
  EXPECT_EQ(reply.records[0].artist, u"BC");
  EXPECT_EQ(reply.records[0].lang, u"eng");
  // The language field is three units wide, and a zero unit ends a shorter one.
  EXPECT_EQ(reply.records[1].lang, u"en");
  EXPECT_EQ(reply.records[1].index, u"");

  // One record fewer than the bytes hold is fine; one more runs past the end.
  ASSERT_EQ(ParseListPart1Reply(MakePacket(PKT_LIST_PART1_REPLY, 1, payload), &reply), ParseResult::kOk);
  // The 10 bytes of record 2 are left unread, and the records of the parse before must be gone
  // from the reused reply.
  EXPECT_EQ(reply.records.size(), 1u);
  EXPECT_EQ(ParseListPart1Reply(MakePacket(PKT_LIST_PART1_REPLY, 3, payload), &reply), ParseResult::kMalformed);
}

TEST(PacketParserTest, ListPart2RecordsFromHandWrittenBytes) {
  // Here a record starts with five count bytes, 0, 1, 1, 2, 0, and has no fixed-width text. The
  // four units that follow are shared out by those counts: one to g1, one to control and two to
  // info.
  const std::string payload = HexBytes("00000000 0001010200 0067 005b 00780079 ");
  ListPart2Reply reply;
  ASSERT_EQ(ParseListPart2Reply(MakePacket(PKT_LIST_PART2_REPLY, 1, payload), &reply), ParseResult::kOk);
  ASSERT_EQ(reply.records.size(), 1u);
  EXPECT_EQ(reply.records[0].g0, u"");
  EXPECT_EQ(reply.records[0].g1, u"g");
  EXPECT_EQ(reply.records[0].control, u"[");
  EXPECT_EQ(reply.records[0].info, u"xy");
  EXPECT_EQ(reply.records[0].g4, u"");
}

TEST(PacketParserTest, ListRepliesWithoutRecordsOrWithAnImpossibleCount) {
  ListPart1Reply one;
  ListPart2Reply two;
  // 0xFFFFFFFF: no records, even though record bytes follow; a reply without
  // the index is accepted too.
  const std::string junk = HexBytes("00000005 01000000 006500000000 0031");
  ASSERT_EQ(ParseListPart1Reply(MakePacket(PKT_LIST_PART1_REPLY, kListRecordCountNone, junk), &one), ParseResult::kOk);
  EXPECT_TRUE(one.none);
  EXPECT_TRUE(one.records.empty());
  // The index is still read when the payload holds it, even though no record is.
  EXPECT_EQ(one.first_index, 5u);
  ASSERT_EQ(ParseListPart2Reply(MakePacket(PKT_LIST_PART2_REPLY, kListRecordCountNone, ""), &two), ParseResult::kOk);
  EXPECT_TRUE(two.none);

  // Zero records is a real, empty reply.
  ASSERT_EQ(ParseListPart1Reply(MakePacket(PKT_LIST_PART1_REPLY, 0, HexBytes("00000009")), &one), ParseResult::kOk);
  // The reply object still had its none flag set from the parse above, so this also shows that the
  // flag is cleared.
  EXPECT_FALSE(one.none);
  EXPECT_EQ(one.first_index, 9u);

  // A count far beyond the bytes is refused at once, not by allocating it.
  for (std::uint32_t count : {0xFFFFFFFEu, 0x7FFFFFFFu, 2u}) {
    // 12 bytes follow the index. A part 1 record needs at least 10, four counts and six bytes of
    // language, so even a count of 2 cannot fit.
    EXPECT_EQ(ParseListPart1Reply(MakePacket(PKT_LIST_PART1_REPLY, count, junk), &one), ParseResult::kMalformed)
        << count;
    // Read as part 2, the first record takes 7 of the 12 bytes. The second then has the counts 0,
    // 0, 0, 0 and 0x31, and the last one asks for 49 units with no bytes left.
    EXPECT_EQ(ParseListPart2Reply(MakePacket(PKT_LIST_PART2_REPLY, count, junk), &two), ParseResult::kMalformed)
        << count;
  }
  // A counted list reply must carry its first index.
  EXPECT_EQ(ParseListPart1Reply(MakePacket(PKT_LIST_PART1_REPLY, 0, "\0\0\0"), &one), ParseResult::kMalformed);
}

TEST(PacketParserTest, ListRepliesRoundTripThroughThePlayerBuilder) {
  ListPart1Reply part1;
  part1.first_index = 40;
  // The title ends in a surrogate pair, which counts as two units, so its count is 8. The second
  // record has empty texts and a two-letter language, the shortest kind of record with a padded
  // field.
  part1.records = {{u"000123", u"Title \U0001F3A4", u"Album", u"Artist", u"chi"}, {u"000124", u"", u"", u"", u"ko"}};
  ListPart1Reply back1;
  ASSERT_EQ(ParseListPart1Reply(FromWire(BuildListPart1Reply(part1)), &back1), ParseResult::kOk);
  EXPECT_EQ(back1.first_index, 40u);
  ASSERT_EQ(back1.records.size(), 2u);
  EXPECT_EQ(back1.records[0].title, part1.records[0].title);
  EXPECT_EQ(back1.records[0].artist, u"Artist");
  EXPECT_EQ(back1.records[1].lang, u"ko");
  // The size function must agree with what the builder writes. By the record layout the first
  // takes 10 + 2 * 25 = 60 bytes and the second 10 + 2 * 6 = 22, which gives 16 + 4 + 82 = 102.
  EXPECT_EQ(BuildListPart1Reply(part1).size(),
            kPacketHeaderSize + 4 + Part1RecordSize(part1.records[0]) + Part1RecordSize(part1.records[1]));

  ListPart2Reply part2;
  part2.first_index = 3;
  part2.records = {{u"a", u"b", u"ctrl", u"info", u"e"}};
  ListPart2Reply back2;
  ASSERT_EQ(ParseListPart2Reply(FromWire(BuildListPart2Reply(part2)), &back2), ParseResult::kOk);
  ASSERT_EQ(back2.records.size(), 1u);
  EXPECT_EQ(back2.records[0].control, u"ctrl");
  EXPECT_EQ(back2.records[0].info, u"info");
  EXPECT_EQ(back2.records[0].g4, u"e");

  ListPart2Reply none;
  none.none = true;
  const Packet none_packet = FromWire(BuildListPart2Reply(none));
  // The flag travels as the special count in the parameter, not as a count of zero, which would
  // mean a real but empty reply.
  EXPECT_EQ(none_packet.header.parameter, kListRecordCountNone);
  ASSERT_EQ(ParseListPart2Reply(none_packet, &back2), ParseResult::kOk);
  EXPECT_TRUE(back2.none);

  // A counted text longer than one count byte allows is cut to 255 units.
  ListPart1Reply long_title;
  long_title.records = {{u"1", std::u16string(300, u'x'), u"", u"", u"eng"}};
  // The cut has to happen in the count and in the text alike. If all 300 units were written after
  // a count of 255, the language or the next record would be read from the wrong place.
  ASSERT_EQ(ParseListPart1Reply(FromWire(BuildListPart1Reply(long_title)), &back1), ParseResult::kOk);
  EXPECT_EQ(back1.records[0].title.size(), 255u);
}

TEST(PacketParserTest, StatusOfEveryLength) {
  StatusReply s;
  // Length 16: no mixer part.
  ASSERT_EQ(ParseStatusReply(MakePacket(PKT_STATUS_REPLY, 0, OffsetValuedPayload(16)), &s), ParseResult::kOk);
  // The byte at offset 16 is a flag: any value but zero, here 16, would do to mark the code as
  // present. The code itself is the next four bytes, 17 to 20, written in hex below as 0x11 to
  // 0x14.
  EXPECT_TRUE(s.lock_code_present);
  EXPECT_EQ(s.lock_code, "\x11\x12\x13\x14");
  EXPECT_EQ(s.transport_switch, 21);
  EXPECT_EQ(s.queue_edit_switch, 22);
  EXPECT_EQ(s.keyboard_mode, 23);
  EXPECT_EQ(s.picture_switch, 24);
  EXPECT_EQ(s.picture_filter, 25);
  EXPECT_EQ(s.index_mode, 26);
  EXPECT_EQ(s.feature_bits, 27);
  EXPECT_EQ(s.pitch, 28);
  EXPECT_EQ(s.tempo, 29);
  EXPECT_EQ(s.vocal, 30);
  EXPECT_EQ(s.stored31, 31);
  EXPECT_FALSE(s.has_mixer);
  EXPECT_TRUE(s.levels.empty());

  // Length 41: kind, selection, value and 19 levels.
  ASSERT_EQ(ParseStatusReply(MakePacket(PKT_STATUS_REPLY, 0, OffsetValuedPayload(41)), &s), ParseResult::kOk);
  // Offsets 16 to 56: kind at 32, selection at 33, the 4-byte value at 34 to 37, then 19 levels
  // from 38 to 56.
  EXPECT_TRUE(s.has_mixer);
  EXPECT_EQ(s.mixer_kind, 32);
  EXPECT_EQ(s.mixer_selection, 33);
  EXPECT_EQ(s.mixer_value, 0x22232425u);
  ASSERT_EQ(s.levels.size(), 19u);
  EXPECT_EQ(s.levels.front(), 38);
  EXPECT_EQ(s.levels.back(), 56);

  // Length 54: kind, value and 31 levels; no selection.
  ASSERT_EQ(ParseStatusReply(MakePacket(PKT_STATUS_REPLY, 0, OffsetValuedPayload(54)), &s), ParseResult::kOk);
  EXPECT_EQ(s.mixer_kind, 32);
  // Byte 33 holds 33 in this payload too, and the reused reply still had 33 from the parse before.
  // Zero shows that the byte is not taken as a selection and that the old value is cleared.
  EXPECT_EQ(s.mixer_selection, 0);
  EXPECT_EQ(s.mixer_value, 0x22232425u);
  ASSERT_EQ(s.levels.size(), 31u);
  // The levels run from 38 to 68. The payload goes on to 69, so its last byte belongs to no level.
  EXPECT_EQ(s.levels.back(), 68);

  // Signed bytes, and a lock code that is absent.
  std::string payload = Zeros(16);
  // Subtracting 16 turns an offset in the packet into an index in the payload. 0xFE read as a
  // signed byte is -2.
  payload[28 - 16] = '\xFE';
  // Puts a digit where the code would be while the flag at offset 16 stays zero: the flag decides,
  // and the digit must not show up in lock_code.
  payload[17 - 16] = '9';
  ASSERT_EQ(ParseStatusReply(MakePacket(PKT_STATUS_REPLY, 0, payload), &s), ParseResult::kOk);
  EXPECT_EQ(s.pitch, -2);
  EXPECT_FALSE(s.lock_code_present);
  EXPECT_EQ(s.lock_code, "");

  // The length picks the layout, so the neighbours of 16, 41 and 54 are refused instead of being
  // read as the nearest shorter form.
  for (std::size_t length : {0, 15, 17, 40, 42, 53, 55}) {
    EXPECT_EQ(ParseStatusReply(MakePacket(PKT_STATUS_REPLY, 0, OffsetValuedPayload(length)), &s),
              ParseResult::kMalformed)
        << length;
  }
}

TEST(PacketParserTest, StatusRoundTripsThroughThePlayerBuilder) {
  for (std::uint32_t length : {kStatusLengthBasic, kStatusLength19, kStatusLength31}) {
    StatusReply s;
    // The length set here selects the layout the builder writes; the fields below have to suit it.
    s.length = length;
    s.lock_code_present = true;
    s.lock_code = "1234";
    s.keyboard_mode = 2;
    s.index_mode = 6;
    s.feature_bits = 7;
    s.pitch = -3;
    s.tempo = 2;
    s.vocal = 1;
    s.mixer_kind = length == kStatusLength31 ? 2 : 1;
    // Just the 19-level layout has a place for the selection. A value set for the 31-level one
    // would not come back and would break the comparison below.
    s.mixer_selection = length == kStatusLength19 ? 2 : 0;
    // The top bit is set, which would show up if the value passed through a signed or a narrower
    // type.
    s.mixer_value = 0x80000001u;
    s.levels.assign(length == kStatusLength31 ? 31 : 19, -5);
    const std::string wire = BuildStatusReply(s);
    ASSERT_EQ(wire.size(), kPacketHeaderSize + length);
    StatusReply back;
    ASSERT_EQ(ParseStatusReply(FromWire(wire), &back), ParseResult::kOk) << length;
    EXPECT_EQ(back.lock_code, "1234");
    EXPECT_EQ(back.keyboard_mode, 2);
    EXPECT_EQ(back.index_mode, 6);
    EXPECT_EQ(back.feature_bits, 7);
    EXPECT_EQ(back.pitch, -3);
    EXPECT_EQ(back.vocal, 1);
    // The mixer fields were filled in for this length as well, but the 16-byte form has no room
    // for them, so they must not come back.
    if (length == kStatusLengthBasic) {
      EXPECT_FALSE(back.has_mixer);
    } else {
      EXPECT_EQ(back.mixer_kind, s.mixer_kind);
      EXPECT_EQ(back.mixer_selection, s.mixer_selection);
      EXPECT_EQ(back.mixer_value, 0x80000001u);
      EXPECT_EQ(back.levels, s.levels);
    }
  }
}

TEST(PacketParserTest, MixerOfEveryLength) {
  MixerReply m;
  // The 20-byte form has no kind byte: the selection is at offset 16 and 19 levels follow, from 17
  // to 35.
  ASSERT_EQ(ParseMixerReply(MakePacket(PKT_MIXER_REPLY, 0, OffsetValuedPayload(20)), &m), ParseResult::kOk);
  EXPECT_FALSE(m.kind_present);
  EXPECT_TRUE(m.selection_present);
  EXPECT_EQ(m.selection, 16);
  ASSERT_EQ(m.levels.size(), 19u);
  EXPECT_EQ(m.levels.front(), 17);
  EXPECT_EQ(m.levels.back(), 35);

  std::string payload = OffsetValuedPayload(38);
  // In the 38-byte form the length no longer settles the layout; the first byte does. It is set by
  // hand because the offset pattern would put 16 there.
  payload[0] = 1;  // kind 1: 19 levels after a selection
  ASSERT_EQ(ParseMixerReply(MakePacket(PKT_MIXER_REPLY, 0, payload), &m), ParseResult::kOk);
  EXPECT_TRUE(m.kind_present);
  EXPECT_FALSE(m.thirty_one_level());
  EXPECT_EQ(m.selection, 17);
  ASSERT_EQ(m.levels.size(), 19u);
  // Levels start at 22 in both 38-byte layouts. With 19 of them the last is at 40, and the bytes
  // from 41 to 53 are left alone.
  EXPECT_EQ(m.levels.front(), 22);
  EXPECT_EQ(m.levels.back(), 40);

  payload[0] = kMixerKind31;  // kind 2: 31 levels, no selection
  // The same 38 bytes with one changed are now read as 31 levels, from 22 to 52. The selection of
  // the previous parse must be marked absent.
  ASSERT_EQ(ParseMixerReply(MakePacket(PKT_MIXER_REPLY, 0, payload), &m), ParseResult::kOk);
  EXPECT_TRUE(m.thirty_one_level());
  EXPECT_FALSE(m.selection_present);
  ASSERT_EQ(m.levels.size(), 31u);
  EXPECT_EQ(m.levels.front(), 22);
  EXPECT_EQ(m.levels.back(), 52);

  // Zero, and the neighbours of the two valid lengths 20 and 38.
  for (std::size_t length : {0, 19, 21, 37, 39}) {
    EXPECT_EQ(ParseMixerReply(MakePacket(PKT_MIXER_REPLY, 0, OffsetValuedPayload(length)), &m), ParseResult::kMalformed)
        << length;
  }

  // The player builder's three layouts read back.
  for (std::int8_t kind : {std::int8_t{0}, std::int8_t{kMixerKind31}}) {
    MixerReply sent;
    sent.length = kMixerLengthKind;
    sent.kind = kind;
    // The 31-level layout does not carry a selection, so it is left at 0 to make the comparison
    // below hold.
    sent.selection = kind == kMixerKind31 ? 0 : 2;
    sent.levels.assign(kind == kMixerKind31 ? 31 : 19, -1);
    MixerReply back;
    ASSERT_EQ(ParseMixerReply(FromWire(BuildMixerReply(sent)), &back), ParseResult::kOk);
    EXPECT_EQ(back.kind, kind);
    EXPECT_EQ(back.selection, sent.selection);
    EXPECT_EQ(back.levels, sent.levels);
  }
  // The 20-byte form is built apart from the loop, since it has no kind to vary.
  MixerReply sent;
  sent.length = kMixerLength19;
  sent.selection = 1;
  sent.levels.assign(19, 9);
  ASSERT_EQ(ParseMixerReply(FromWire(BuildMixerReply(sent)), &m), ParseResult::kOk);
  EXPECT_EQ(m.selection, 1);
  EXPECT_EQ(m.levels, sent.levels);
}

TEST(PacketParserTest, QueueBlocks) {
  QueueReply queue;
  // Length 0: an empty queue.
  ASSERT_EQ(ParseQueueReply(MakePacket(PKT_QUEUE_REPLY, 0, ""), &queue), ParseResult::kOk);
  EXPECT_TRUE(queue.blocks.empty());
  EXPECT_TRUE(ListedQueueEntries(queue).empty());

  // One block by hand: entry 0 is a song (never listed), entry 1 is 1111 with
  // pitch -1, tempo 2 and a full 20-unit name, entry 2 ends the list.
  std::string block = Zeros(kQueueBlockSize);
  // A block holds twelve entries, stored column by column: song numbers of 4 bytes from 0, pitches
  // of one byte from 48, tempos from 60 and names of 40 bytes from 72. Entry 1 therefore has its
  // song at 4, and 0x457 there is 1111.
  block.replace(0, 4, HexBytes("00000063"));
  block.replace(4, 4, HexBytes("00000457"));
  block.replace(12, 4, HexBytes("00000009"));  // after the end: not listed
  // Index 1 in the pitch column and in the tempo column; 0xFF as a signed byte is -1.
  block[48 + 1] = '\xFF';
  block[60 + 1] = 2;
  const std::u16string full_name = u"ABCDEFGHIJKLMNOPQRST";
  for (std::size_t i = 0; i < 20; ++i) {
    // Entry 1 has the second name field, 40 bytes after the first. A unit is stored high byte
    // first, so the letter goes into the odd byte and the zero before it stays. All 20 units are
    // used, so no zero unit marks the end of this name.
    block[72 + 40 + 2 * i + 1] = static_cast<char>(full_name[i]);
  }
  // A second block whose entry 1 is 0 adds nothing; 7 stray bytes are ignored.
  std::string empty_block = Zeros(kQueueBlockSize);
  // Entry 0 is filled to show that it does not make the block count: listing starts at entry 1 and
  // stops there.
  empty_block.replace(0, 4, HexBytes("00000005"));
  ASSERT_EQ(ParseQueueReply(MakePacket(PKT_QUEUE_REPLY, 0, block + empty_block + Zeros(7)), &queue), ParseResult::kOk);
  // Both blocks are kept as received, entry 0 included. Leaving entries out is the work of
  // ListedQueueEntries, not of the parser.
  ASSERT_EQ(queue.blocks.size(), 2u);
  EXPECT_EQ(queue.blocks[0].songs[0], 0x63u);
  const std::vector<QueueEntry> listed = ListedQueueEntries(queue);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].song, 1111u);
  EXPECT_EQ(listed[0].pitch, -1);
  EXPECT_EQ(listed[0].tempo, 2);
  EXPECT_EQ(listed[0].name, full_name);

  // The player builder: 25 entries take three blocks of 11.
  std::vector<QueueEntry> entries;
  // Starts at 1 because song 0 ends a list. Of the twelve entries in a block the first is never
  // listed, so 25 songs spread as 11, 11 and 3.
  for (std::uint32_t i = 1; i <= 25; ++i) {
    // The counter is unsigned, so it is made an int before the minus sign. The pitches repeat -1,
    // -2, 0, which would reveal entries that slipped by one at a block border.
    entries.push_back({i, static_cast<std::int8_t>(-static_cast<int>(i % 3)), 1, u"n"});
  }
  const std::string wire = BuildQueueReply(QueueReplyFromEntries(entries));
  EXPECT_EQ(wire.size(), kPacketHeaderSize + 3 * kQueueBlockSize);
  ASSERT_EQ(ParseQueueReply(FromWire(wire), &queue), ParseResult::kOk);
  const std::vector<QueueEntry> back = ListedQueueEntries(queue);
  ASSERT_EQ(back.size(), 25u);
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].song, entries[i].song);
    EXPECT_EQ(back[i].pitch, entries[i].pitch);
  }
  // No entries means no block at all, the zero-length form accepted as an empty queue at the top
  // of this test.
  EXPECT_EQ(BuildQueueReply(QueueReplyFromEntries({})).size(), kPacketHeaderSize);
}

TEST(PacketParserTest, NoticesAndFavourites) {
  Notice notice;
  const std::u16string forty(40, u'z');
  // The text is 43 units long and the field holds 40, so "cut" is lost without an error.
  ASSERT_EQ(ParseNotice(FromWire(BuildNotice(forty + u"cut")), &notice), ParseResult::kOk);
  EXPECT_EQ(notice.text, forty);
  ASSERT_EQ(ParseNotice(FromWire(BuildNotice(u"[Call] room 3")), &notice), ParseResult::kOk);
  EXPECT_EQ(notice.text, u"[Call] room 3");

  TimeoutNotice timeout{u"Time is up", u"Desk", 90000};
  TimeoutNotice timeout_back;
  ASSERT_EQ(ParseTimeoutNotice(FromWire(BuildTimeoutNotice(timeout)), &timeout_back), ParseResult::kOk);
  EXPECT_EQ(timeout_back.text, timeout.text);
  EXPECT_EQ(timeout_back.name, timeout.name);
  EXPECT_EQ(timeout_back.time_ms, 90000u);

  const std::vector<std::uint32_t> songs = {11, 22, 0, 44};
  FavLoadReply load;
  ASSERT_EQ(ParseFavLoadReply(FromWire(BuildFavLoadReply(0, songs)), &load), ParseResult::kOk);
  ASSERT_EQ(load.songs.size(), kFavSlotsShort);
  // Song slots are not ended by a zero: the 44 after the empty slot is still read. The slots
  // behind the four songs are filled up, so the number read is that of the layout, not of the list
  // passed in.
  EXPECT_EQ(load.songs[3], 44u);
  // One parser serves the short and the long reply; the code in the header tells it how many slots
  // to expect.
  ASSERT_EQ(ParseFavLoadReply(FromWire(BuildFavLoadLongReply(0, songs)), &load), ParseResult::kOk);
  ASSERT_EQ(load.songs.size(), kFavSlotsLong);
  EXPECT_EQ(load.songs[1], 22u);
  // Not found, with no numbers: fine. Found, with numbers missing: malformed.
  ASSERT_EQ(ParseFavLoadReply(MakePacket(PKT_FAV_LOAD_REPLY, 1, ""), &load), ParseResult::kOk);
  EXPECT_EQ(load.result, 1u);
  EXPECT_TRUE(load.songs.empty());
  // 512 bytes are 128 numbers, too few for the long reply. A result of 0 means found, and then the
  // numbers are required.
  EXPECT_EQ(ParseFavLoadReply(MakePacket(PKT_FAV_LOAD_LONG_REPLY, 0, Zeros(512)), &load), ParseResult::kMalformed);

  FavResultReply result;
  ASSERT_EQ(ParseFavResultReply(FromWire(BuildFavCreateReply(1)), &result), ParseResult::kOk);
  EXPECT_EQ(result.result, 1u);
  ASSERT_EQ(ParseFavResultReply(FromWire(BuildFavSaveLongReply(0)), &result), ParseResult::kOk);
  EXPECT_EQ(result.result, 0u);
  // The load reply also has its result in the parameter, but it belongs to another parser and is
  // refused by its code.
  EXPECT_EQ(ParseFavResultReply(FromWire(BuildFavLoadReply(0, songs)), &result), ParseResult::kWrongCode);
}

// Every message cut short at every length: never a read past the bytes, and
// every cut that loses a needed byte is reported.
TEST(PacketParserTest, TruncatedPayloadsAreMalformed) {
  ListPart1Reply part1;
  part1.records = {{u"12", u"t", u"a", u"b", u"eng"}};
  ListPart2Reply part2;
  part2.records = {{u"", u"", u"[x]", u"i", u""}};
  StatusReply status41;
  status41.length = kStatusLength19;
  MixerReply mixer38;
  mixer38.length = kMixerLengthKind;
  using Parse = std::function<ParseResult(const Packet&)>;
  struct Case {
    const char* name;
    std::string wire;
    Parse parse;
    // The default can never equal a cut length, so messages without a shorter form have no length
    // skipped.
    std::size_t shorter_variant = SIZE_MAX;  // a shorter length that is valid
  };
  const Case cases[] = {
      {"list info", BuildListInfoReply({}),
       [](const Packet& p) {
         ListInfoReply r;
         return ParseListInfoReply(p, &r);
       }},
      {"part 1", BuildListPart1Reply(part1),
       [](const Packet& p) {
         ListPart1Reply r;
         return ParseListPart1Reply(p, &r);
       }},
      {"part 2", BuildListPart2Reply(part2),
       [](const Packet& p) {
         ListPart2Reply r;
         return ParseListPart2Reply(p, &r);
       }},
      {"status 41", BuildStatusReply(status41),
       [](const Packet& p) {
         StatusReply r;
         return ParseStatusReply(p, &r);
       },
       kStatusLengthBasic},
      {"mixer 38", BuildMixerReply(mixer38),
       [](const Packet& p) {
         MixerReply r;
         return ParseMixerReply(p, &r);
       },
       kMixerLength19},
      {"fav load", BuildFavLoadReply(0, {}),
       [](const Packet& p) {
         FavLoadReply r;
         return ParseFavLoadReply(p, &r);
       }},
      {"notice", BuildNotice(u"hello"),
       [](const Packet& p) {
         Notice r;
         return ParseNotice(p, &r);
       }},
      {"timeout notice", BuildTimeoutNotice({}),
       [](const Packet& p) {
         TimeoutNotice r;
         return ParseTimeoutNotice(p, &r);
       }},
  };
  for (const Case& c : cases) {
    // The uncounted list info trailer is already gone here. Were it kept, cuts inside it would
    // lose nothing the parser needs, and the reply would still parse.
    const Packet whole = FromWire(c.wire);
    ASSERT_EQ(c.parse(whole), ParseResult::kOk) << c.name;
    for (std::size_t length = 0; length < whole.payload.size(); ++length) {
      // Declared length cut to match, and a header that still declares more.
      Packet cut = whole;
      cut.payload.resize(length);
      // Here the header still declares the full length. This must fail even at a length that is
      // valid by itself: 16 bytes under a header that says 41 are a broken reply, not a basic one.
      EXPECT_EQ(c.parse(cut), ParseResult::kMalformed) << c.name << " at " << length;
      cut.header.length = static_cast<std::uint32_t>(length);
      // With the header corrected as well, a 41-byte status cut to 16 is a proper basic reply, and
      // a 38-byte mixer cut to 20 is a proper 19-level one. Skipped after the first check, so that
      // one still runs at this length.
      if (length == c.shorter_variant) continue;
      EXPECT_EQ(c.parse(cut), ParseResult::kMalformed) << c.name << " at " << length;
    }
  }
}

TEST(PacketParserTest, OtherCodesAreNotParsed) {
  const Packet notice = FromWire(BuildNotice(u"x"));
  ListInfoReply info;
  QueueReply queue;
  StatusReply status;
  EXPECT_EQ(ParseListInfoReply(notice, &info), ParseResult::kWrongCode);
  // The queue parser ignores stray bytes that do not fill a block, so without the check of the
  // code a short message of another kind could pass as an empty queue.
  EXPECT_EQ(ParseQueueReply(notice, &queue), ParseResult::kWrongCode);
  EXPECT_EQ(ParseStatusReply(notice, &status), ParseResult::kWrongCode);
}

}  // namespace
