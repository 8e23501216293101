/*
 * Turns typed arguments into complete request packets. Each builder starts from
 * EncodeZeroedPacket, which writes the header and a zeroed payload, and then puts its fields over
 * the zeros, so unset bytes need no code of their own. Offsets count from the start of the packet,
 * which makes 16 the first payload byte. Requests without a payload carry what they have to say in
 * the header's parameter.
 */
#include "link/packet_builder.h"

#include "link/byte_io.h"

namespace {

// Both list parts share this layout and differ only in the code.
std::string ListPart(std::uint32_t code, std::uint32_t next_index, std::uint32_t list_total) {
  std::string bytes = EncodeZeroedPacket(code, kListPartLength, 0);
  byte_io::PutU32(&bytes, 16, next_index);
  byte_io::PutU32(&bytes, 20, list_total);
  return bytes;
}

std::string FavName(std::uint32_t code, std::u16string_view name) {
  std::string bytes = EncodeZeroedPacket(code, kFavNameLength, 0);
  byte_io::PutFixedText(&bytes, 16, name, kNameUnits);
  return bytes;
}

}  // namespace

std::string BuildListInfo() { return EncodeZeroedPacket(PKT_LIST_INFO, 0, 0); }

std::string BuildListPart1(std::uint32_t next_index, std::uint32_t list_total) {
  return ListPart(PKT_LIST_PART1, next_index, list_total);
}

std::string BuildListPart2(std::uint32_t next_index, std::uint32_t list_total) {
  return ListPart(PKT_LIST_PART2, next_index, list_total);
}

std::string BuildReserve(std::uint32_t song, std::int32_t pitch, std::int32_t tempo, std::u16string_view name) {
  // Three 4-byte numbers and a 40-byte name make up the 52 payload bytes.
  std::string bytes = EncodeZeroedPacket(PKT_RESERVE, kReserveLength, 0);
  byte_io::PutU32(&bytes, 16, song);
  byte_io::PutI32(&bytes, 20, pitch);
  byte_io::PutI32(&bytes, 24, tempo);
  byte_io::PutFixedText(&bytes, 28, name, kNameUnits);
  return bytes;
}

std::string BuildQueueEdit(std::int32_t song, std::int32_t position, std::int32_t operation) {
  // The fields fill only the first 12 of the 52 payload bytes. They are signed because a reset
  // sends -1 in all three.
  std::string bytes = EncodeZeroedPacket(PKT_QUEUE_EDIT, kQueueEditLength, 0);
  byte_io::PutI32(&bytes, 16, song);
  byte_io::PutI32(&bytes, 20, position);
  byte_io::PutI32(&bytes, 24, operation);
  return bytes;
}

std::string BuildFavLoad(std::u16string_view name) { return FavName(PKT_FAV_LOAD, name); }

std::string BuildFavCreate(std::u16string_view name) { return FavName(PKT_FAV_CREATE, name); }

std::string BuildFavSave(std::u16string_view name, std::span<const std::uint32_t> songs) {
  std::string bytes = EncodeZeroedPacket(PKT_FAV_SAVE, kFavSaveLength, 0);
  byte_io::PutFixedText(&bytes, 16, name, kNameUnits);
  // The songs start at 56, after the 16-byte header and the 40-byte name. Slot 127 ends at 568,
  // the end of the packet, so a larger count would not fit.
  const std::size_t count = songs.size() < kFavSlotsShort ? songs.size() : kFavSlotsShort;
  for (std::size_t i = 0; i < count; ++i) byte_io::PutU32(&bytes, 56 + 4 * i, songs[i]);
  return bytes;
}

std::string BuildStatus(bool staff_call) {
  // The marker is the first parameter byte (+12), the high byte of the
  // big-endian parameter.
  return EncodeZeroedPacket(PKT_STATUS, 0, staff_call ? 0x01000000u : 0u);
}

std::string BuildMixer() { return EncodeZeroedPacket(PKT_MIXER, 0, 0); }

std::string BuildPlayerCmd(std::uint16_t command, std::uint16_t argument) {
  // Argument 3 with command 0x213 gives 0x00030213. Widening to an unsigned 32-bit value first
  // keeps a large argument out of the sign bit of an int.
  return EncodeZeroedPacket(PKT_PLAYER_CMD, 0, (std::uint32_t{argument} << 16) | command);
}

std::string BuildQueue() { return EncodeZeroedPacket(PKT_QUEUE, 0, kQueueRequestParameter); }
