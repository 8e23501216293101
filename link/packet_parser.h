// Parsers for every message the player sends to the client.
//
// Each takes one whole packet (as CStreamReassembler yields it) and fills a
// plain struct. A parser reads only the payload bytes the packet holds: a
// layout that needs more bytes than were received, records or blocks running
// past the end, or a length variant the message does not have, give
// ParseResult::kMalformed and the packet is to be skipped. Record counts from
// the wire never size an allocation by themselves.
#pragma once

#include <vector>

#include "link/packet_header.h"
#include "link/packet_messages.h"

ParseResult ParseListInfoReply(const Packet& packet, ListInfoReply* out);
ParseResult ParseListPart1Reply(const Packet& packet, ListPart1Reply* out);
ParseResult ParseListPart2Reply(const Packet& packet, ListPart2Reply* out);
// The same checks, the fields left as byte spans of the packet.
ParseResult ParseListPart1ReplyBytes(const Packet& packet, ListPart1ReplyBytes* out);
ParseResult ParseListPart2ReplyBytes(const Packet& packet, ListPart2ReplyBytes* out);

// PKT_FAV_LOAD_REPLY (128 numbers) and PKT_FAV_LOAD_LONG_REPLY (1000
// numbers). A found reply (result 0) must carry all its numbers; a not-found
// reply may carry none.
ParseResult ParseFavLoadReply(const Packet& packet, FavLoadReply* out);

// PKT_FAV_CREATE_REPLY, PKT_FAV_SAVE_REPLY, PKT_FAV_SAVE_LONG_REPLY.
ParseResult ParseFavResultReply(const Packet& packet, FavResultReply* out);

// Lengths 16, 41, 54 only; any other length is kMalformed (ignored).
ParseResult ParseStatusReply(const Packet& packet, StatusReply* out);

// Lengths 20 and 38 only; any other length is kMalformed (levels unchanged).
ParseResult ParseMixerReply(const Packet& packet, MixerReply* out);

// length / 552 whole blocks; bytes after the last whole block are ignored.
// Length 0 is a valid, empty queue.
ParseResult ParseQueueReply(const Packet& packet, QueueReply* out);

ParseResult ParseNotice(const Packet& packet, Notice* out);
ParseResult ParseTimeoutNotice(const Packet& packet, TimeoutNotice* out);

// The queue as the client lists it: of each block, entries 1 to 11 in order
// up to the first whose song number is 0; entry 0 is never listed.
std::vector<QueueEntry> ListedQueueEntries(const QueueReply& reply);
