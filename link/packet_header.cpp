/*
 * Converts between the header struct and its 16 wire bytes, and names message codes. Both
 * directions use the same offsets, 4, 8 and 12 after the magic, so a change to one must be made in
 * the other. EncodePacket and EncodeZeroedPacket both go through EncodePacketHeader and differ in
 * where the length comes from: the payload itself or the caller.
 */
#include "link/packet_header.h"

#include <cstring>

#include "link/byte_io.h"

bool MagicMatches(std::string_view data) {
  // Comparing only what is there lets a caller reject a wrong start before four bytes have
  // arrived. Two bytes "OR" match, "OX" does not, and empty data matches.
  const std::size_t n = data.size() < sizeof(kPacketMagic) ? data.size() : sizeof(kPacketMagic);
  return std::memcmp(data.data(), kPacketMagic, n) == 0;
}

bool ReadPacketHeader(std::string_view data, PacketHeader* out) {
  // The size test is needed besides the magic test, since MagicMatches also accepts a mere prefix.
  if (data.size() < kPacketHeaderSize || !MagicMatches(data)) return false;
  PacketHeader header;
  byte_io::GetU32(data, 4, &header.code);
  byte_io::GetU32(data, 8, &header.length);
  byte_io::GetU32(data, 12, &header.parameter);
  *out = header;
  return true;
}

std::string EncodePacketHeader(const PacketHeader& header) {
  std::string bytes(kPacketHeaderSize, '\0');
  byte_io::PutBytes(&bytes, 0, std::string_view(kPacketMagic, sizeof(kPacketMagic)));
  byte_io::PutU32(&bytes, 4, header.code);
  byte_io::PutU32(&bytes, 8, header.length);
  byte_io::PutU32(&bytes, 12, header.parameter);
  return bytes;
}

std::string EncodePacket(std::uint32_t code, std::uint32_t parameter, std::string_view payload) {
  PacketHeader header;
  header.code = code;
  // The length counts the payload alone; the 16 header bytes are not part of it.
  header.length = static_cast<std::uint32_t>(payload.size());
  header.parameter = parameter;
  std::string bytes = EncodePacketHeader(header);
  bytes.append(payload);
  return bytes;
}

std::string EncodeZeroedPacket(std::uint32_t code, std::uint32_t length, std::uint32_t parameter) {
  PacketHeader header;
  header.code = code;
  header.length = length;
  header.parameter = parameter;
  std::string bytes = EncodePacketHeader(header);
  // Growing the string keeps the header already written and appends zeros: a length of 52 gives 68
  // bytes in total.
  bytes.resize(kPacketHeaderSize + length, '\0');
  return bytes;
}

// Returns string literals, so the result is never null and need not be freed. A new message code
// needs a case here too, or it comes out as the empty string.
const char* PacketCodeName(std::uint32_t code) {
  switch (code) {
    case PKT_LIST_INFO:
      return "PKT_LIST_INFO";
    case PKT_LIST_PART1:
      return "PKT_LIST_PART1";
    case PKT_LIST_PART2:
      return "PKT_LIST_PART2";
    case PKT_RESERVE:
      return "PKT_RESERVE";
    case PKT_QUEUE_EDIT:
      return "PKT_QUEUE_EDIT";
    case PKT_FAV_LOAD:
      return "PKT_FAV_LOAD";
    case PKT_FAV_CREATE:
      return "PKT_FAV_CREATE";
    case PKT_FAV_SAVE:
      return "PKT_FAV_SAVE";
    case PKT_STATUS:
      return "PKT_STATUS";
    case PKT_MIXER:
      return "PKT_MIXER";
    case PKT_PLAYER_CMD:
      return "PKT_PLAYER_CMD";
    case PKT_QUEUE:
      return "PKT_QUEUE";
    case PKT_LIST_INFO_REPLY:
      return "PKT_LIST_INFO_REPLY";
    case PKT_LIST_PART1_REPLY:
      return "PKT_LIST_PART1_REPLY";
    case PKT_LIST_PART2_REPLY:
      return "PKT_LIST_PART2_REPLY";
    case PKT_FAV_LOAD_REPLY:
      return "PKT_FAV_LOAD_REPLY";
    case PKT_FAV_CREATE_REPLY:
      return "PKT_FAV_CREATE_REPLY";
    case PKT_FAV_SAVE_REPLY:
      return "PKT_FAV_SAVE_REPLY";
    case PKT_FAV_LOAD_LONG_REPLY:
      return "PKT_FAV_LOAD_LONG_REPLY";
    case PKT_FAV_SAVE_LONG_REPLY:
      return "PKT_FAV_SAVE_LONG_REPLY";
    case PKT_STATUS_REPLY:
      return "PKT_STATUS_REPLY";
    case PKT_MIXER_REPLY:
      return "PKT_MIXER_REPLY";
    case PKT_QUEUE_REPLY:
      return "PKT_QUEUE_REPLY";
    case PKT_NOTICE:
      return "PKT_NOTICE";
    case PKT_TIMEOUT_NOTICE:
      return "PKT_TIMEOUT_NOTICE";
    default:
      return "";
  }
}
