// The player link's wire format: the 16-byte packet header, every message
// code in both directions, and the sizes the payloads of those messages rely on.
//
// Every packet on the link is a header followed by `length` payload bytes:
//   +0  4 bytes  magic "ORV2"
//   +4  u32      code
//   +8  u32      length (payload bytes after the header)
//   +12 u32      parameter (meaning depends on the code, 0 when unused)
// All integers are big-endian; texts are UTF-16BE. Client requests have codes
// below 0x8000, the player's messages codes of 0x8000 and above.
//
// Pure data and pure functions; no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::uint16_t SERVER_PORT = 3838;

inline constexpr std::size_t kPacketHeaderSize = 16;
inline constexpr char kPacketMagic[4] = {'O', 'R', 'V', '2'};
inline constexpr std::uint32_t kReplyCodeFlag = 0x8000;

// Requests: client to player.
inline constexpr std::uint32_t PKT_LIST_INFO = 0x110;
inline constexpr std::uint32_t PKT_LIST_PART1 = 0x120;
inline constexpr std::uint32_t PKT_LIST_PART2 = 0x125;
inline constexpr std::uint32_t PKT_RESERVE = 0x140;
inline constexpr std::uint32_t PKT_QUEUE_EDIT = 0x141;
inline constexpr std::uint32_t PKT_FAV_LOAD = 0x200;
inline constexpr std::uint32_t PKT_FAV_CREATE = 0x201;
inline constexpr std::uint32_t PKT_FAV_SAVE = 0x202;
inline constexpr std::uint32_t PKT_STATUS = 0x207;
inline constexpr std::uint32_t PKT_MIXER = 0x20a;
inline constexpr std::uint32_t PKT_PLAYER_CMD = 0x400;
inline constexpr std::uint32_t PKT_QUEUE = 0x420;

// Messages: player to client. Most are the request code + 0x8000; the part-1
// reply is the exception (0x8124 for a 0x120 request).
inline constexpr std::uint32_t PKT_LIST_INFO_REPLY = 0x8110;
inline constexpr std::uint32_t PKT_LIST_PART1_REPLY = 0x8124;
inline constexpr std::uint32_t PKT_LIST_PART2_REPLY = 0x8125;
inline constexpr std::uint32_t PKT_FAV_LOAD_REPLY = 0x8200;
inline constexpr std::uint32_t PKT_FAV_CREATE_REPLY = 0x8201;
inline constexpr std::uint32_t PKT_FAV_SAVE_REPLY = 0x8202;
inline constexpr std::uint32_t PKT_FAV_LOAD_LONG_REPLY = 0x8205;
inline constexpr std::uint32_t PKT_FAV_SAVE_LONG_REPLY = 0x8206;
inline constexpr std::uint32_t PKT_STATUS_REPLY = 0x8207;
inline constexpr std::uint32_t PKT_MIXER_REPLY = 0x820a;
inline constexpr std::uint32_t PKT_QUEUE_REPLY = 0x8420;
inline constexpr std::uint32_t PKT_NOTICE = 0x81000;
inline constexpr std::uint32_t PKT_TIMEOUT_NOTICE = 0x82000;

// The player follows PKT_LIST_INFO_REPLY with this many bytes that its length
// field does not count; the receiver skips them.
inline constexpr std::size_t kListInfoTrailerSize = 4;

// Request payload lengths.
inline constexpr std::uint32_t kListPartLength = 8;
inline constexpr std::uint32_t kReserveLength = 52;
inline constexpr std::uint32_t kQueueEditLength = 52;
inline constexpr std::uint32_t kFavNameLength = 40;
inline constexpr std::uint32_t kFavSaveLength = 552;

// Text field widths, in UTF-16 units.
inline constexpr std::size_t kNameUnits = 20;             // customer and list names
inline constexpr std::size_t kLangUnits = 3;              // part-1 language code
inline constexpr std::size_t kNoticeUnits = 40;           // PKT_NOTICE
inline constexpr std::size_t kTimeoutTextUnits = 64;      // PKT_TIMEOUT_NOTICE, first text
inline constexpr std::size_t kTimeoutNameUnits = 20;      // PKT_TIMEOUT_NOTICE, second text
inline constexpr std::size_t kCountedTextMaxUnits = 255;  // one-byte counts

// Player message payload lengths and layouts.
inline constexpr std::uint32_t kListInfoReplyLength = 18;  // total, timestamp, 6 options
inline constexpr std::size_t kListOptionCount = 6;
inline constexpr std::uint32_t kListRecordCountNone = 0xFFFFFFFF;
inline constexpr std::size_t kPart1RecordFixedSize = 10;  // 4 counts + 3-unit language
inline constexpr std::size_t kPart1FieldCount = 4;
inline constexpr std::size_t kPart2RecordFixedSize = 5;  // 5 counts
inline constexpr std::size_t kPart2FieldCount = 5;
inline constexpr std::size_t kFavSlotsShort = 128;  // save and load reply
inline constexpr std::size_t kFavSlotsLong = 1000;  // long load reply
inline constexpr std::uint32_t kStatusLengthBasic = 16;
inline constexpr std::uint32_t kStatusLength19 = 41;
inline constexpr std::uint32_t kStatusLength31 = 54;
inline constexpr std::uint32_t kMixerLength19 = 20;
inline constexpr std::uint32_t kMixerLengthKind = 38;
inline constexpr int kMixerKind31 = 2;  // mixer kind of the 31-level mixer
inline constexpr std::size_t kMixerLevels19 = 19;
inline constexpr std::size_t kMixerLevels31 = 31;
inline constexpr std::size_t kQueueBlockSize = 552;
inline constexpr std::size_t kQueueBlockEntries = 12;
inline constexpr std::uint32_t kNoticeLength = 80;
inline constexpr std::uint32_t kTimeoutNoticeLength = 192;

// PKT_QUEUE_EDIT operations. All three fields -1 resets the player's queue.
inline constexpr std::int32_t QUEUE_EDIT_REMOVE = 0;
inline constexpr std::int32_t QUEUE_EDIT_UP = 1;
inline constexpr std::int32_t QUEUE_EDIT_DOWN = 2;
inline constexpr std::int32_t QUEUE_EDIT_TOP = 3;
inline constexpr std::int32_t QUEUE_EDIT_BOTTOM = 4;
inline constexpr std::int32_t QUEUE_EDIT_RESET = -1;

// PKT_QUEUE always carries parameter 1.
inline constexpr std::uint32_t kQueueRequestParameter = 1;

struct PacketHeader {
  std::uint32_t code = 0;
  std::uint32_t length = 0;
  std::uint32_t parameter = 0;
};

// One received (or built) packet: its header and exactly `header.length`
// payload bytes when it comes from CStreamReassembler.
struct Packet {
  PacketHeader header;
  std::string payload;
};

// True when the first four bytes of data are the magic. Data shorter than four
// bytes is compared as far as it goes (a prefix of the magic matches).
bool MagicMatches(std::string_view data);

// Reads a header from the first 16 bytes of data. Returns false (and leaves
// *out alone) when data is shorter than 16 bytes or the magic is wrong.
bool ReadPacketHeader(std::string_view data, PacketHeader* out);

// The 16 header bytes for header.
std::string EncodePacketHeader(const PacketHeader& header);

// The whole wire form of a packet: header (with length = payload size) and
// payload.
std::string EncodePacket(std::uint32_t code, std::uint32_t parameter, std::string_view payload);

// A packet of kPacketHeaderSize + length bytes, its header written and every
// payload byte zero: what the builders fill in field by field.
std::string EncodeZeroedPacket(std::uint32_t code, std::uint32_t length, std::uint32_t parameter);

// The name of a message code in either direction ("PKT_RESERVE"), or "" for a
// code this link does not know; for logs and records.
const char* PacketCodeName(std::uint32_t code);
