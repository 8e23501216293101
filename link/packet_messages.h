// The contents of every message on the player link, as plain structs.
//
// The player's messages (replies and notices) are what the client's parsers
// (packet_parser.h) produce and what the simulated player's builders
// (player_packet_builder.h) take; the client's requests are what its builders
// (packet_builder.h) take and what the player-side parsers
// (client_packet_parser.h) produce. Texts are UTF-16 in memory; fixed fields
// are read up to their first zero unit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/packet_header.h"

// Outcome of parsing one packet. kMalformed: the payload is shorter than the
// layout needs, or a length variant that the message does not have; nothing
// in the output is to be used. kWrongCode: the packet is another message.
enum class ParseResult { kOk, kWrongCode, kMalformed };

// ---- Player to client --------------------------------------------------------

// PKT_LIST_INFO_REPLY.
struct ListInfoReply {
  std::uint32_t list_total = 0;
  std::uint64_t timestamp = 0;                           // the client keeps the low 32 bits
  std::array<std::uint8_t, kListOptionCount> options{};  // options[5] enables Reserve

  std::uint32_t timestamp_low() const { return static_cast<std::uint32_t>(timestamp); }
};

// One record of PKT_LIST_PART1_REPLY: four counted texts and a 3-unit language.
struct Part1Record {
  std::u16string index;   // F0: the song number as text
  std::u16string title;   // F1
  std::u16string album;   // F2
  std::u16string artist;  // F3
  std::u16string lang;    // K: up to 3 units, shorter when it holds zero units
};

// One record of PKT_LIST_PART2_REPLY: five counted texts.
struct Part2Record {
  std::u16string g0;       // not used by the client
  std::u16string g1;       // not used by the client
  std::u16string control;  // G2
  std::u16string info;     // G3
  std::u16string g4;       // not used by the client
};

// PKT_LIST_PART1_REPLY. none: the record count was 0xFFFFFFFF (no records;
// the next index stays as it was).
struct ListPart1Reply {
  bool none = false;
  std::uint32_t first_index = 0;
  std::vector<Part1Record> records;
};

// PKT_LIST_PART2_REPLY, as ListPart1Reply.
struct ListPart2Reply {
  bool none = false;
  std::uint32_t first_index = 0;
  std::vector<Part2Record> records;
};

// The same two replies with every field left as the span of its UTF-16BE
// bytes in the packet (lang: its 3 units as sent, zeros included), for a
// receiver that decodes straight into its own storage. Valid as long as the
// packet they were parsed from.
struct Part1RecordBytes {
  std::string_view index, title, album, artist, lang;
};
struct Part2RecordBytes {
  std::string_view g0, g1, control, info, g4;
};
template <typename Record>
struct ListReplyBytes {
  bool none = false;
  std::uint32_t first_index = 0;
  std::vector<Record> records;
};
using ListPart1ReplyBytes = ListReplyBytes<Part1RecordBytes>;
using ListPart2ReplyBytes = ListReplyBytes<Part2RecordBytes>;

// PKT_FAV_LOAD_REPLY (128 songs) and PKT_FAV_LOAD_LONG_REPLY (1000 songs).
// result 0 means found; songs holds the numbers carried (empty when a
// not-found reply carries none).
struct FavLoadReply {
  std::uint32_t result = 0;
  std::vector<std::uint32_t> songs;
};

// PKT_FAV_CREATE_REPLY (non-zero = created), PKT_FAV_SAVE_REPLY and
// PKT_FAV_SAVE_LONG_REPLY (0 = saved): the result parameter alone.
struct FavResultReply {
  std::uint32_t result = 0;
};

// PKT_STATUS_REPLY, lengths 16, 41 and 54.
struct StatusReply {
  std::uint32_t length = kStatusLengthBasic;
  bool lock_code_present = false;
  std::string lock_code;  // the 4 ANSI bytes at +17; empty unless present
  std::uint8_t transport_switch = 0;
  std::uint8_t queue_edit_switch = 0;
  std::uint8_t keyboard_mode = 0;
  std::uint8_t picture_switch = 0;
  std::uint8_t picture_filter = 0;
  std::uint8_t index_mode = 0;
  std::uint8_t feature_bits = 0;
  std::int8_t pitch = 0;
  std::int8_t tempo = 0;
  std::int8_t vocal = 0;
  std::int8_t stored31 = 0;
  // Lengths 41 and 54 only.
  bool has_mixer = false;
  std::uint8_t mixer_kind = 0;
  std::uint8_t mixer_selection = 0;  // length 41 only
  std::uint32_t mixer_value = 0;
  std::vector<std::int8_t> levels;  // 19 (length 41) or 31 (length 54)
};

// PKT_MIXER_REPLY, lengths 20 and 38.
struct MixerReply {
  std::uint32_t length = kMixerLength19;
  bool kind_present = false;  // length 38
  std::int8_t kind = 0;
  bool selection_present = false;  // length 20, and length 38 with kind != 2
  std::int8_t selection = 0;
  std::vector<std::int8_t> levels;  // 19, or 31 for length 38 with kind 2

  bool thirty_one_level() const { return kind_present && kind == kMixerKind31; }
};

// One 552-byte block of PKT_QUEUE_REPLY: 12 entries side by side.
struct QueueBlock {
  std::array<std::uint32_t, kQueueBlockEntries> songs{};
  std::array<std::int8_t, kQueueBlockEntries> pitch{};
  std::array<std::int8_t, kQueueBlockEntries> tempo{};
  std::array<std::u16string, kQueueBlockEntries> names;
};

// PKT_QUEUE_REPLY: length / 552 blocks.
struct QueueReply {
  std::vector<QueueBlock> blocks;
};

// One listed queue entry (see ListedQueueEntries in packet_parser.h).
struct QueueEntry {
  std::uint32_t song = 0;
  std::int8_t pitch = 0;
  std::int8_t tempo = 0;
  std::u16string name;
};

// PKT_NOTICE.
struct Notice {
  std::u16string text;
};

// PKT_TIMEOUT_NOTICE.
struct TimeoutNotice {
  std::u16string text;  // 64 units at +16
  std::u16string name;  // 20 units at +144
  std::uint32_t time_ms = 0;
};

// ---- Client to player --------------------------------------------------------

// PKT_LIST_PART1 and PKT_LIST_PART2.
struct ListPartRequest {
  std::uint32_t next_index = 0;
  std::uint32_t list_total = 0;
};

// PKT_RESERVE. An empty name leaves the 40-byte field zero.
struct ReserveRequest {
  std::uint32_t song = 0;
  std::int32_t pitch = 0;
  std::int32_t tempo = 0;
  std::u16string name;
};

// PKT_QUEUE_EDIT (operation: QUEUE_EDIT_*; all -1 resets the queue).
struct QueueEditRequest {
  std::int32_t song = 0;
  std::int32_t position = 0;
  std::int32_t operation = 0;
};

// PKT_FAV_LOAD and PKT_FAV_CREATE.
struct FavNameRequest {
  std::u16string name;
};

// PKT_FAV_SAVE: a name and the first 128 slots (0 = empty slot).
struct FavSaveRequest {
  std::u16string name;
  std::array<std::uint32_t, kFavSlotsShort> songs{};
};

// PKT_STATUS: the first parameter byte is 1 when the staff-call marker exists.
struct StatusRequest {
  bool staff_call = false;
};

// PKT_PLAYER_CMD: command in the low 16 bits of the parameter, argument in
// the high 16 bits.
struct PlayerCmdRequest {
  std::uint16_t command = 0;
  std::uint16_t argument = 0;
};
