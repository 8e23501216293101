// Builders for every request the client sends to the player.
//
// Each function returns the whole packet (16-byte header + payload) ready for
// one send: every byte the layout does not name is zero, texts are UTF-16BE.
// Names longer than their 20-unit field are cut to the field (never between
// the two halves of a surrogate pair).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/packet_header.h"
#include "link/packet_messages.h"

// PKT_LIST_INFO: no payload.
std::string BuildListInfo();

// PKT_LIST_PART1 / PKT_LIST_PART2: next index of that part and the list total.
std::string BuildListPart1(std::uint32_t next_index, std::uint32_t list_total);
std::string BuildListPart2(std::uint32_t next_index, std::uint32_t list_total);

// PKT_RESERVE: song number, pitch and tempo shift, customer name (may be empty:
// the field stays zero).
std::string BuildReserve(std::uint32_t song, std::int32_t pitch, std::int32_t tempo, std::u16string_view name);

// PKT_QUEUE_EDIT: song, queue position and QUEUE_EDIT_* operation; all three
// QUEUE_EDIT_RESET resets the queue.
std::string BuildQueueEdit(std::int32_t song, std::int32_t position, std::int32_t operation);

// PKT_FAV_LOAD / PKT_FAV_CREATE: a list name.
std::string BuildFavLoad(std::u16string_view name);
std::string BuildFavCreate(std::u16string_view name);

// PKT_FAV_SAVE: a list name and up to 128 song numbers (more are not sent;
// missing slots are 0).
std::string BuildFavSave(std::u16string_view name, std::span<const std::uint32_t> songs);

// PKT_STATUS: the first parameter byte is 1 when staff_call, else 0.
std::string BuildStatus(bool staff_call);

// PKT_MIXER: no payload.
std::string BuildMixer();

// PKT_PLAYER_CMD: parameter = (argument << 16) | command.
std::string BuildPlayerCmd(std::uint16_t command, std::uint16_t argument);

// PKT_QUEUE: no payload, parameter 1.
std::string BuildQueue();
