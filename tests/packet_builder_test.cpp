// Golden bytes of the client's requests, and the player-side parsers reading
// them back.
#include "link/packet_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "link/client_packet_parser.h"
#include "tests/support/hex_bytes.h"

namespace {

using test_support::HexBytes;
using test_support::ToHex;
using test_support::Zeros;

// The name goes into the failure message, since all cases run in one loop and share one line of
// code.
struct GoldenCase {
  const char* name;
  std::string built;
  std::string expected;
};

// A header is four 4-byte words, 16 bytes in all: a fixed start, the code, the payload length and
// the parameter. The arguments are hex digits with the high byte first, so a length of 52 is
// written "00000034".
std::string Header(const char* code, const char* length, const char* parameter) {
  return HexBytes(std::string("4f525632") + code + length + parameter);
}

std::vector<GoldenCase> GoldenCases() {
  // The second number has four different bytes, so a swapped byte order would show.
  std::vector<std::uint32_t> two_songs = {7, 0x01020304};
  // Lengths stay fixed whatever the texts hold. Names fill 40 bytes, 20 units of two bytes, padded
  // with zeros: a reserve is 12 bytes of numbers plus 40, which is 52 or 0x34. A favourites save
  // is 40 plus 128 songs of 4 bytes, which is 552 or 0x228; two songs leave 126 empty slots.
  // Negative numbers go out in two's complement, so -2 is fffffffe. The player command packs
  // argument 3 above command 0x106 as 00030106.
  return {
      {"list info", BuildListInfo(), Header("00000110", "00000000", "00000000")},
      {"list part 1", BuildListPart1(5, 300),
       Header("00000120", "00000008", "00000000") + HexBytes("00000005 0000012c")},
      {"list part 2", BuildListPart2(0x01020304, 1),
       Header("00000125", "00000008", "00000000") + HexBytes("01020304 00000001")},
      {"reserve", BuildReserve(123456, -2, 3, u"Amy\u00e9"),
       Header("00000140", "00000034", "00000000") + HexBytes("0001e240 fffffffe 00000003 0041006d 007900e9") +
           Zeros(32)},
      {"reserve without a name", BuildReserve(1, 0, 0, u""),
       Header("00000140", "00000034", "00000000") + HexBytes("00000001 00000000 00000000") + Zeros(40)},
      {"queue edit", BuildQueueEdit(42, 3, QUEUE_EDIT_TOP),
       Header("00000141", "00000034", "00000000") + HexBytes("0000002a 00000003 00000003") + Zeros(40)},
      {"queue reset", BuildQueueEdit(QUEUE_EDIT_RESET, QUEUE_EDIT_RESET, QUEUE_EDIT_RESET),
       Header("00000141", "00000034", "00000000") + HexBytes("ffffffff ffffffff ffffffff") + Zeros(40)},
      {"favourites load", BuildFavLoad(u"ping"),
       Header("00000200", "00000028", "00000000") + HexBytes("00700069 006e0067") + Zeros(32)},
      {"favourites create", BuildFavCreate(u"\u4e2d"),
       Header("00000201", "00000028", "00000000") + HexBytes("4e2d") + Zeros(38)},
      {"favourites save", BuildFavSave(u"Bo", two_songs),
       Header("00000202", "00000228", "00000000") + HexBytes("0042006f") + Zeros(36) + HexBytes("00000007 01020304") +
           Zeros(4 * 126)},
      {"status", BuildStatus(false), Header("00000207", "00000000", "00000000")},
      {"status with staff call", BuildStatus(true), Header("00000207", "00000000", "01000000")},
      {"mixer", BuildMixer(), Header("0000020a", "00000000", "00000000")},
      {"player command", BuildPlayerCmd(0x106, 3), Header("00000400", "00000000", "00030106")},
      {"queue", BuildQueue(), Header("00000420", "00000000", "00000001")},
  };
}

TEST(PacketBuilderTest, GoldenBytes) {
  for (const GoldenCase& c : GoldenCases()) {
    // Both sides are turned into hex so that a mismatch prints readably; raw bytes would include
    // zeros and control characters.
    EXPECT_EQ(ToHex(c.built), ToHex(c.expected)) << c.name;
  }
}

TEST(PacketBuilderTest, LongNamesAreCutToTheFieldAndNeverSplitAPair) {
  // 25 units: the field keeps the first 20.
  const std::u16string long_name = u"ABCDEFGHIJKLMNOPQRSTUVWXY";
  FavNameRequest request;
  // The builder returns header and payload together. The first 16 bytes are dropped and the header
  // is rebuilt by hand, so this check of the name does not lean on the header reader.
  const Packet load{{PKT_FAV_LOAD, kFavNameLength, 0}, BuildFavLoad(long_name).substr(16)};
  ASSERT_EQ(ParseFavLoad(load, &request), ParseResult::kOk);
  EXPECT_EQ(request.name, long_name.substr(0, 20));

  // A surrogate pair at units 19-20 would be cut in half: it is left out.
  const std::u16string with_pair = u"0123456789012345678\U0001F3A4";
  // The text is 19 digits and a pair, 21 units in all. The field has room for 20, which would take
  // in the first half of the pair and lose the second.
  const std::string packet = BuildReserve(1, 0, 0, with_pair);
  ASSERT_EQ(packet.size(), 16u + kReserveLength);
  // The name starts at 28, after the 16-byte header and 12 bytes of numbers. Its last unit is
  // number 19 counted from zero, 38 bytes further on, and must be padding instead of half a pair.
  EXPECT_EQ(packet.substr(28 + 38, 2), Zeros(2));
  ReserveRequest reserve;
  ASSERT_EQ(ParseReserve(Packet{{PKT_RESERVE, kReserveLength, 0}, packet.substr(16)}, &reserve), ParseResult::kOk);
  EXPECT_EQ(reserve.name, with_pair.substr(0, 19));
}

TEST(PacketBuilderTest, FavSaveSendsOnlyTheFirst128Songs) {
  std::vector<std::uint32_t> songs(200);
  // Each song is its index plus one, so a value read back tells which slot it came from, and no
  // song is 0, the value of an empty slot.
  for (std::size_t i = 0; i < songs.size(); ++i) songs[i] = static_cast<std::uint32_t>(i + 1);
  const std::string packet = BuildFavSave(u"x", songs);
  // The packet keeps its full size: 200 songs make it no longer than two would.
  ASSERT_EQ(packet.size(), 16u + kFavSaveLength);
  FavSaveRequest request;
  ASSERT_EQ(ParseFavSave(Packet{{PKT_FAV_SAVE, kFavSaveLength, 0}, packet.substr(16)}, &request), ParseResult::kOk);
  EXPECT_EQ(request.songs[0], 1u);
  // The last slot holds song 128; songs 129 to 200 were not sent.
  EXPECT_EQ(request.songs[127], 128u);
}

// ---- Player-side parsing of the requests ---------------------------------------

Packet ToPacket(const std::string& bytes) {
  Packet packet;
  // EXPECT_TRUE, because the ASSERT macros return without a value and cannot be used in a function
  // that returns a packet.
  EXPECT_TRUE(ReadPacketHeader(bytes, &packet.header));
  packet.payload = bytes.substr(kPacketHeaderSize);
  return packet;
}

TEST(ClientPacketParserTest, ReadsBackEveryRequest) {
  ListPartRequest part;
  ASSERT_EQ(ParseListPart1(ToPacket(BuildListPart1(5, 300)), &part), ParseResult::kOk);
  EXPECT_EQ(part.next_index, 5u);
  EXPECT_EQ(part.list_total, 300u);
  // The same object is filled again, with other numbers than above, so values left over from part
  // 1 would fail the checks.
  ASSERT_EQ(ParseListPart2(ToPacket(BuildListPart2(7, 9)), &part), ParseResult::kOk);
  EXPECT_EQ(part.next_index, 7u);
  EXPECT_EQ(part.list_total, 9u);

  ReserveRequest reserve;
  ASSERT_EQ(ParseReserve(ToPacket(BuildReserve(123456, -2, 3, u"Amy")), &reserve), ParseResult::kOk);
  EXPECT_EQ(reserve.song, 123456u);
  EXPECT_EQ(reserve.pitch, -2);
  EXPECT_EQ(reserve.tempo, 3);
  EXPECT_EQ(reserve.name, u"Amy");

  QueueEditRequest edit;
  ASSERT_EQ(ParseQueueEdit(ToPacket(BuildQueueEdit(-1, -1, -1)), &edit), ParseResult::kOk);
  EXPECT_EQ(edit.song, -1);
  EXPECT_EQ(edit.position, -1);
  // Three times -1 reads back as the reset operation, which ties the plain number to the constant
  // used in the golden bytes.
  EXPECT_EQ(edit.operation, QUEUE_EDIT_RESET);

  FavNameRequest name;
  ASSERT_EQ(ParseFavLoad(ToPacket(BuildFavLoad(u"ping")), &name), ParseResult::kOk);
  EXPECT_EQ(name.name, u"ping");
  ASSERT_EQ(ParseFavCreate(ToPacket(BuildFavCreate(u"Mine")), &name), ParseResult::kOk);
  EXPECT_EQ(name.name, u"Mine");
  // Load and create requests have the same 40-byte payload, so the code in the header is the one
  // thing that tells them apart.
  EXPECT_EQ(ParseFavCreate(ToPacket(BuildFavLoad(u"Mine")), &name), ParseResult::kWrongCode);

  StatusRequest status;
  ASSERT_EQ(ParseStatus(ToPacket(BuildStatus(true)), &status), ParseResult::kOk);
  EXPECT_TRUE(status.staff_call);
  ASSERT_EQ(ParseStatus(ToPacket(BuildStatus(false)), &status), ParseResult::kOk);
  EXPECT_FALSE(status.staff_call);

  PlayerCmdRequest command;
  // Command and argument share the header's parameter, here 0x0004029b; they have to come apart
  // again without a payload.
  ASSERT_EQ(ParsePlayerCmd(ToPacket(BuildPlayerCmd(0x29b, 4)), &command), ParseResult::kOk);
  EXPECT_EQ(command.command, 0x29b);
  EXPECT_EQ(command.argument, 4);

  EXPECT_EQ(ParseListInfo(ToPacket(BuildListInfo())), ParseResult::kOk);
  EXPECT_EQ(ParseMixer(ToPacket(BuildMixer())), ParseResult::kOk);
  EXPECT_EQ(ParseQueue(ToPacket(BuildQueue())), ParseResult::kOk);
  // Neither request has a payload, so a length check could not catch this mix-up.
  EXPECT_EQ(ParseQueue(ToPacket(BuildMixer())), ParseResult::kWrongCode);
}

TEST(ClientPacketParserTest, ShortPayloadsAreMalformed) {
  // Each parser fills a different request type. The lambdas hide that object and capture nothing,
  // so they convert to one plain function pointer type. Requests without a payload are not in the
  // table, as they have no byte to lose.
  struct Case {
    const char* name;
    std::string packet;
    ParseResult (*parse)(const Packet&);
  };
  const Case cases[] = {
      {"part 1", BuildListPart1(1, 2),
       [](const Packet& p) {
         ListPartRequest r;
         return ParseListPart1(p, &r);
       }},
      {"part 2", BuildListPart2(1, 2),
       [](const Packet& p) {
         ListPartRequest r;
         return ParseListPart2(p, &r);
       }},
      {"reserve", BuildReserve(1, 2, 3, u"n"),
       [](const Packet& p) {
         ReserveRequest r;
         return ParseReserve(p, &r);
       }},
      {"queue edit", BuildQueueEdit(1, 2, 3),
       [](const Packet& p) {
         QueueEditRequest r;
         return ParseQueueEdit(p, &r);
       }},
      {"fav load", BuildFavLoad(u"n"),
       [](const Packet& p) {
         FavNameRequest r;
         return ParseFavLoad(p, &r);
       }},
      {"fav create", BuildFavCreate(u"n"),
       [](const Packet& p) {
         FavNameRequest r;
         return ParseFavCreate(p, &r);
       }},
      {"fav save", BuildFavSave(u"n", {}),
       [](const Packet& p) {
         FavSaveRequest r;
         return ParseFavSave(p, &r);
       }},
  };
  for (const Case& c : cases) {
    Packet whole = ToPacket(c.packet);
    // The uncut packet must parse first; otherwise a failure below would not prove that the
    // missing byte caused it.
    EXPECT_EQ(c.parse(whole), ParseResult::kOk) << c.name;
    // Declared and received lengths short by one byte each give kMalformed.
    Packet cut = whole;
    cut.header.length -= 1;
    cut.payload.pop_back();
    EXPECT_EQ(c.parse(cut), ParseResult::kMalformed) << c.name;
    // A header that promises more bytes than arrived is read only as far as
    // the bytes go.
    Packet lying = whole;
    // The declared length is still right for this message, so a parser that looked at the header
    // alone would read one byte past the payload.
    lying.payload.pop_back();
    EXPECT_EQ(c.parse(lying), ParseResult::kMalformed) << c.name;
  }
}

}  // namespace
