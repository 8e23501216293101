/*
 * Turns a received Packet into a typed request. Each parser compares the header code first; those
 * with a payload layout then take the usable bytes, check them against the layout's minimum length
 * and read big-endian fields at fixed offsets. They fill a local request and assign it to *out
 * only at the end, so a wrong code or short payload leaves *out as it was. ParseStatus and
 * ParsePlayerCmd take their values from the header's parameter and look at no payload.
 */
#include "link/client_packet_parser.h"

#include <algorithm>

#include "link/byte_io.h"

namespace {

// Layout offsets count from the start of the packet, the payload view from the end of the header.
// The subtraction is unsigned, so an offset below kPacketHeaderSize would wrap to a huge value.
constexpr std::size_t At(std::size_t packet_offset) { return packet_offset - kPacketHeaderSize; }

// The smaller of the received size and the header's length counts: 50 bytes received with length
// 40 give 40, with length 100 they give 50.
std::string_view Payload(const Packet& packet) {
  std::string_view payload = packet.payload;
  return payload.substr(0, std::min<std::size_t>(payload.size(), packet.header.length));
}

ParseResult CodeOnly(const Packet& packet, std::uint32_t code) {
  return packet.header.code == code ? ParseResult::kOk : ParseResult::kWrongCode;
}

ParseResult ListPart(const Packet& packet, std::uint32_t code, ListPartRequest* out) {
  if (packet.header.code != code) return ParseResult::kWrongCode;
  const std::string_view payload = Payload(packet);
  ListPartRequest request;
  if (payload.size() < kListPartLength || !byte_io::GetU32(payload, At(16), &request.next_index) ||
      !byte_io::GetU32(payload, At(20), &request.list_total)) {
    return ParseResult::kMalformed;
  }
  *out = request;
  return ParseResult::kOk;
}

ParseResult FavName(const Packet& packet, std::uint32_t code, FavNameRequest* out) {
  if (packet.header.code != code) return ParseResult::kWrongCode;
  FavNameRequest request;
  if (Payload(packet).size() < kFavNameLength ||
      !byte_io::GetFixedText(Payload(packet), At(16), kNameUnits, &request.name)) {
    return ParseResult::kMalformed;
  }
  *out = std::move(request);
  return ParseResult::kOk;
}

}  // namespace

ParseResult ParseListInfo(const Packet& packet) { return CodeOnly(packet, PKT_LIST_INFO); }

ParseResult ParseMixer(const Packet& packet) { return CodeOnly(packet, PKT_MIXER); }

ParseResult ParseQueue(const Packet& packet) { return CodeOnly(packet, PKT_QUEUE); }

ParseResult ParseListPart1(const Packet& packet, ListPartRequest* out) { return ListPart(packet, PKT_LIST_PART1, out); }

ParseResult ParseListPart2(const Packet& packet, ListPartRequest* out) { return ListPart(packet, PKT_LIST_PART2, out); }

// Pitch and tempo are read as signed and can be negative; song is unsigned. The name starts right
// after these three 4-byte fields, at 16 + 12 = 28.
ParseResult ParseReserve(const Packet& packet, ReserveRequest* out) {
  if (packet.header.code != PKT_RESERVE) return ParseResult::kWrongCode;
  const std::string_view payload = Payload(packet);
  ReserveRequest request;
  if (payload.size() < kReserveLength || !byte_io::GetU32(payload, At(16), &request.song) ||
      !byte_io::GetI32(payload, At(20), &request.pitch) || !byte_io::GetI32(payload, At(24), &request.tempo) ||
      !byte_io::GetFixedText(payload, At(28), kNameUnits, &request.name)) {
    return ParseResult::kMalformed;
  }
  *out = std::move(request);
  return ParseResult::kOk;
}

ParseResult ParseQueueEdit(const Packet& packet, QueueEditRequest* out) {
  if (packet.header.code != PKT_QUEUE_EDIT) return ParseResult::kWrongCode;
  const std::string_view payload = Payload(packet);
  QueueEditRequest request;
  if (payload.size() < kQueueEditLength || !byte_io::GetI32(payload, At(16), &request.song) ||
      !byte_io::GetI32(payload, At(20), &request.position) || !byte_io::GetI32(payload, At(24), &request.operation)) {
    return ParseResult::kMalformed;
  }
  *out = request;
  return ParseResult::kOk;
}

ParseResult ParseFavLoad(const Packet& packet, FavNameRequest* out) { return FavName(packet, PKT_FAV_LOAD, out); }

ParseResult ParseFavCreate(const Packet& packet, FavNameRequest* out) { return FavName(packet, PKT_FAV_CREATE, out); }

ParseResult ParseFavSave(const Packet& packet, FavSaveRequest* out) {
  if (packet.header.code != PKT_FAV_SAVE) return ParseResult::kWrongCode;
  const std::string_view payload = Payload(packet);
  FavSaveRequest request;
  if (payload.size() < kFavSaveLength || !byte_io::GetFixedText(payload, At(16), kNameUnits, &request.name)) {
    return ParseResult::kMalformed;
  }
  // The songs follow the 20-unit name: 16 + 20 * 2 = 56, then 4 bytes each, so songs[2] is at
  // packet offset 64. GetU32's result is not looked at here; the loop relies on the kFavSaveLength
  // check above.
  for (std::size_t i = 0; i < kFavSlotsShort; ++i) {
    byte_io::GetU32(payload, At(56) + 4 * i, &request.songs[i]);
  }
  *out = std::move(request);
  return ParseResult::kOk;
}

ParseResult ParseStatus(const Packet& packet, StatusRequest* out) {
  if (packet.header.code != PKT_STATUS) return ParseResult::kWrongCode;
  // Only the top byte counts: 0x01000000 and 0x01000005 both give true, 0x02000000 gives false.
  out->staff_call = (packet.header.parameter >> 24) == 1;
  return ParseResult::kOk;
}

ParseResult ParsePlayerCmd(const Packet& packet, PlayerCmdRequest* out) {
  if (packet.header.code != PKT_PLAYER_CMD) return ParseResult::kWrongCode;
  // The parameter holds two 16-bit values: 0x00050003 gives command 3 and argument 5.
  out->command = static_cast<std::uint16_t>(packet.header.parameter & 0xFFFF);
  out->argument = static_cast<std::uint16_t>(packet.header.parameter >> 16);
  return ParseResult::kOk;
}
