// Parsers for every request the client sends: what a simulated player (and
// the tests) read from the link.
//
// Same rules as packet_parser.h: only the received payload is read; a payload
// shorter than the request's layout gives ParseResult::kMalformed. Longer
// payloads are accepted and their extra bytes ignored.
#pragma once

#include "link/packet_header.h"
#include "link/packet_messages.h"

// PKT_LIST_INFO, PKT_MIXER and PKT_QUEUE carry nothing but their code.
ParseResult ParseListInfo(const Packet& packet);
ParseResult ParseMixer(const Packet& packet);
ParseResult ParseQueue(const Packet& packet);

ParseResult ParseListPart1(const Packet& packet, ListPartRequest* out);
ParseResult ParseListPart2(const Packet& packet, ListPartRequest* out);
ParseResult ParseReserve(const Packet& packet, ReserveRequest* out);
ParseResult ParseQueueEdit(const Packet& packet, QueueEditRequest* out);
ParseResult ParseFavLoad(const Packet& packet, FavNameRequest* out);
ParseResult ParseFavCreate(const Packet& packet, FavNameRequest* out);
ParseResult ParseFavSave(const Packet& packet, FavSaveRequest* out);
ParseResult ParseStatus(const Packet& packet, StatusRequest* out);
ParseResult ParsePlayerCmd(const Packet& packet, PlayerCmdRequest* out);
