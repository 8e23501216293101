// Builders for every message the player sends to the client: what a simulated
// player (and the tests) put on the link.
//
// Each function returns the whole packet ready for one send, with every byte
// the layout does not name zero and texts in UTF-16BE. Counted texts longer
// than 255 units and fixed texts longer than their field are cut (never
// between the halves of a surrogate pair).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/packet_header.h"
#include "link/packet_messages.h"

// PKT_LIST_INFO_REPLY (length 18) followed by the 4 uncounted bytes, which
// are `trailer` (its first 4 bytes, zero-padded).
std::string BuildListInfoReply(const ListInfoReply& reply, std::string_view trailer = {});

// PKT_LIST_PART1_REPLY / PKT_LIST_PART2_REPLY: the parameter is the number of
// records (0xFFFFFFFF when reply.none, which carries no records).
std::string BuildListPart1Reply(const ListPart1Reply& reply);
std::string BuildListPart2Reply(const ListPart2Reply& reply);

// The wire size of one record (for a player that fills replies up to a size).
std::size_t Part1RecordSize(const Part1Record& record);
std::size_t Part2RecordSize(const Part2Record& record);

// PKT_FAV_LOAD_REPLY: result and 128 song numbers (missing ones 0; more are
// not sent). PKT_FAV_LOAD_LONG_REPLY: the same with 1000.
std::string BuildFavLoadReply(std::uint32_t result, std::span<const std::uint32_t> songs);
std::string BuildFavLoadLongReply(std::uint32_t result, std::span<const std::uint32_t> songs);

// The result-only replies.
std::string BuildFavCreateReply(std::uint32_t result);
std::string BuildFavSaveReply(std::uint32_t result);
std::string BuildFavSaveLongReply(std::uint32_t result);

// PKT_STATUS_REPLY of status.length bytes (16, 41 or 54). The lock code bytes
// go in only when lock_code_present; the mixer fields only for 41 and 54
// (levels missing from status.levels are 0). Another length gives a packet
// of that length with the fields that fit (for testing a receiver).
std::string BuildStatusReply(const StatusReply& status);

// PKT_MIXER_REPLY of mixer.length bytes (20 or 38), laid out by length and
// kind. Another length gives a zero payload of that length.
std::string BuildMixerReply(const MixerReply& mixer);

// PKT_QUEUE_REPLY: one 552-byte block per element of reply.blocks.
std::string BuildQueueReply(const QueueReply& reply);

// The blocks that list `entries` in order: 11 entries per block in entries 1
// to 11, entry 0 of each block 0, a partly filled block ended by song 0.
// An empty queue gives no blocks (a reply of length 0).
QueueReply QueueReplyFromEntries(std::span<const QueueEntry> entries);

// PKT_NOTICE: 40 units of text.
std::string BuildNotice(std::u16string_view text);

// PKT_TIMEOUT_NOTICE: 64 units of text, 20 units of name, a time in ms.
std::string BuildTimeoutNotice(const TimeoutNotice& notice);
