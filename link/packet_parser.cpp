/*
 * Turns received packets into the message structs. Each parser first checks the code, then cuts
 * the payload to the bytes that are both held and declared, and then reads fields at the packet
 * offsets of the layout. Most fill a local struct and hand it over only on success, so a failed
 * parse leaves the caller's output alone; the shared list parser instead writes into its output as
 * it goes. The list replies are parsed in two stages: first into views of the packet's bytes,
 * then, for callers that want owned text, into decoded strings. ListedQueueEntries works
 * afterwards on a parsed queue reply.
 */
#include "link/packet_parser.h"

#include <algorithm>

#include "link/byte_io.h"

namespace {

// Layouts are written with offsets from the start of the packet, as the
// messages are described; the payload starts at kPacketHeaderSize.
constexpr std::size_t At(std::size_t packet_offset) { return packet_offset - kPacketHeaderSize; }

// The payload bytes actually held: never more than were received, never more
// than the header declares.
std::string_view Payload(const Packet& packet) {
  // Going through a string_view makes substr return a view into the packet instead of a temporary
  // string, which would leave the result dangling.
  std::string_view payload = packet.payload;
  return payload.substr(0, std::min<std::size_t>(payload.size(), packet.header.length));
}

// All four counts stand before the texts, with the 6 language bytes in between, so the counts have
// to be kept until the texts are read. Counts 5, 3, 0 and 4 make a record of 4 + 6 + 24 = 34
// bytes. The record receives views into the payload, not copies.
bool ReadRecord(byte_io::ByteReader* reader, Part1RecordBytes* record) {
  std::uint8_t counts[kPart1FieldCount];
  for (std::uint8_t& count : counts) {
    if (!reader->ReadU8(&count)) return false;
  }
  // The order of these reads is the wire order; && stops at the first field that runs past the
  // payload.
  return reader->ReadBytes(2 * kLangUnits, &record->lang) &&
         reader->ReadBytes(2 * std::size_t{counts[0]}, &record->index) &&
         reader->ReadBytes(2 * std::size_t{counts[1]}, &record->title) &&
         reader->ReadBytes(2 * std::size_t{counts[2]}, &record->album) &&
         reader->ReadBytes(2 * std::size_t{counts[3]}, &record->artist);
}

// As for part 1, but with five counts and no language field, so a record with empty texts is just
// 5 bytes long.
bool ReadRecord(byte_io::ByteReader* reader, Part2RecordBytes* record) {
  std::uint8_t counts[kPart2FieldCount];
  for (std::uint8_t& count : counts) {
    if (!reader->ReadU8(&count)) return false;
  }
  return reader->ReadBytes(2 * std::size_t{counts[0]}, &record->g0) &&
         reader->ReadBytes(2 * std::size_t{counts[1]}, &record->g1) &&
         reader->ReadBytes(2 * std::size_t{counts[2]}, &record->control) &&
         reader->ReadBytes(2 * std::size_t{counts[3]}, &record->info) &&
         reader->ReadBytes(2 * std::size_t{counts[4]}, &record->g4);
}

// Shared shape of the two list replies: parameter = record count (or none),
// +16 first index, then the records packed one after another.
template <typename Record>
ParseResult ParseListReplyBytes(const Packet& packet, std::uint32_t code, std::size_t min_record_size,
                                ListReplyBytes<Record>* out) {
  if (packet.header.code != code) return ParseResult::kWrongCode;
  const std::string_view payload = Payload(packet);
  const std::uint32_t count = packet.header.parameter;
  // The output is cleared before anything is read, so an object used again for the next reply does
  // not keep old records, even when this parse fails.
  out->none = false;
  out->first_index = 0;
  out->records.clear();
  if (count == kListRecordCountNone) {
    // No records; the index is not needed, so a reply without one is fine.
    out->none = true;
    byte_io::GetU32(payload, At(16), &out->first_index);
    return ParseResult::kOk;
  }
  byte_io::ByteReader reader(payload);
  // This read also moves the reader past the index, so that what remains is records only.
  if (!reader.ReadU32(&out->first_index)) return ParseResult::kMalformed;
  // The count comes from the wire: it can promise more records than the bytes
  // could hold. Fail early and never reserve more than the bytes allow.
  if (count > reader.remaining() / min_record_size) return ParseResult::kMalformed;
  // The division above bounds this allocation. With 96 bytes left after the index, at most 9
  // part-1 records of 10 bytes or 19 part-2 records of 5 bytes pass.
  out->records.resize(count);
  for (Record& record : out->records) {
    if (!ReadRecord(&reader, &record)) {
      // The minimum size does not cover the texts, so a record can still run out of bytes here.
      // The records read before it are dropped too, and the caller gets either the full count or
      // none.
      out->records.clear();
      return ParseResult::kMalformed;
    }
  }
  // Bytes left over after the last record are ignored.
  return ParseResult::kOk;
}

std::u16string Text(std::string_view bytes) { return byte_io::DecodeUtf16Be(bytes); }

// Reads count signed bytes, one per level, starting at a payload offset. On failure the vector
// already has its full size but is only partly filled, so callers must discard it.
bool ReadLevels(std::string_view payload, std::size_t offset, std::size_t count, std::vector<std::int8_t>* levels) {
  levels->assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (!byte_io::GetI8(payload, offset + i, &(*levels)[i])) return false;
  }
  return true;
}

}  // namespace

ParseResult ParseListInfoReply(const Packet& packet, ListInfoReply* out) {
  if (packet.header.code != PKT_LIST_INFO_REPLY) return ParseResult::kWrongCode;
  const std::string_view payload = Payload(packet);
  // Total, timestamp and options take 4 + 8 + 6 = 18 bytes. This one test covers the reads below,
  // which is why their results are not checked. A longer payload is accepted.
  if (payload.size() < kListInfoReplyLength) return ParseResult::kMalformed;
  ListInfoReply reply;
  byte_io::GetU32(payload, At(16), &reply.list_total);
  byte_io::GetU64(payload, At(20), &reply.timestamp);
  for (std::size_t i = 0; i < kListOptionCount; ++i) {
    byte_io::GetU8(payload, At(28) + i, &reply.options[i]);
  }
  *out = reply;
  return ParseResult::kOk;
}

// Passes the size of a record whose texts are all empty, which is the divisor of the count check.
ParseResult ParseListPart1ReplyBytes(const Packet& packet, ListPart1ReplyBytes* out) {
  return ParseListReplyBytes(packet, PKT_LIST_PART1_REPLY, kPart1RecordFixedSize, out);
}

ParseResult ParseListPart2ReplyBytes(const Packet& packet, ListPart2ReplyBytes* out) {
  return ParseListReplyBytes(packet, PKT_LIST_PART2_REPLY, kPart2RecordFixedSize, out);
}

ParseResult ParseListPart1Reply(const Packet& packet, ListPart1Reply* out) {
  // The views in here point into the packet, so the texts are decoded before returning and the
  // reply no longer depends on the packet.
  ListPart1ReplyBytes bytes;
  const ParseResult result = ParseListPart1ReplyBytes(packet, &bytes);
  if (result != ParseResult::kOk) return result;
  ListPart1Reply reply;
  reply.none = bytes.none;
  reply.first_index = bytes.first_index;
  reply.records.reserve(bytes.records.size());
  for (const Part1RecordBytes& r : bytes.records) {
    // The language goes through DecodeFixedText because it is a fixed field that may hold zero
    // units; the other texts have exactly the length their counts gave.
    reply.records.push_back(
        Part1Record{Text(r.index), Text(r.title), Text(r.album), Text(r.artist), byte_io::DecodeFixedText(r.lang)});
  }
  *out = std::move(reply);
  return ParseResult::kOk;
}

ParseResult ParseListPart2Reply(const Packet& packet, ListPart2Reply* out) {
  ListPart2ReplyBytes bytes;
  const ParseResult result = ParseListPart2ReplyBytes(packet, &bytes);
  if (result != ParseResult::kOk) return result;
  ListPart2Reply reply;
  reply.none = bytes.none;
  reply.first_index = bytes.first_index;
  reply.records.reserve(bytes.records.size());
  for (const Part2RecordBytes& r : bytes.records) {
    reply.records.push_back(Part2Record{Text(r.g0), Text(r.g1), Text(r.control), Text(r.info), Text(r.g4)});
  }
  *out = std::move(reply);
  return ParseResult::kOk;
}

ParseResult ParseFavLoadReply(const Packet& packet, FavLoadReply* out) {
  // The code alone decides how many slots are expected, and with it the bytes needed: 512 for the
  // short reply, 4000 for the long one.
  std::size_t slots;
  if (packet.header.code == PKT_FAV_LOAD_REPLY) {
    slots = kFavSlotsShort;
  } else if (packet.header.code == PKT_FAV_LOAD_LONG_REPLY) {
    slots = kFavSlotsLong;
  } else {
    return ParseResult::kWrongCode;
  }
  const std::string_view payload = Payload(packet);
  FavLoadReply reply;
  reply.result = packet.header.parameter;
  // The numbers are read whatever the result says, and empty slots stay in the list as 0. A
  // not-found reply with too few bytes is still valid and gives an empty list.
  if (payload.size() >= 4 * slots) {
    reply.songs.resize(slots);
    for (std::size_t i = 0; i < slots; ++i) byte_io::GetU32(payload, 4 * i, &reply.songs[i]);
  } else if (reply.result == 0) {
    return ParseResult::kMalformed;  // found, but the numbers are missing
  }
  *out = std::move(reply);
  return ParseResult::kOk;
}

ParseResult ParseFavResultReply(const Packet& packet, FavResultReply* out) {
  const std::uint32_t code = packet.header.code;
  if (code != PKT_FAV_CREATE_REPLY && code != PKT_FAV_SAVE_REPLY && code != PKT_FAV_SAVE_LONG_REPLY) {
    return ParseResult::kWrongCode;
  }
  // The value is passed on without judging it, because non-zero means success for a create but
  // failure for a save. The caller has to look at the packet's code to tell which applies.
  out->result = packet.header.parameter;
  return ParseResult::kOk;
}

ParseResult ParseStatusReply(const Packet& packet, StatusReply* out) {
  if (packet.header.code != PKT_STATUS_REPLY) return ParseResult::kWrongCode;
  const std::string_view payload = Payload(packet);
  const std::uint32_t length = packet.header.length;
  // The length is what selects the variant, so it must be one of the three known values and the
  // bytes held must match it exactly. After this the fixed offsets below lie inside the payload.
  if ((length != kStatusLengthBasic && length != kStatusLength19 && length != kStatusLength31) ||
      payload.size() != length) {
    return ParseResult::kMalformed;
  }
  StatusReply s;
  s.length = length;
  std::uint8_t present = 0;
  byte_io::GetU8(payload, At(16), &present);
  s.lock_code_present = present != 0;
  // The code takes +17 to +20, right before the next field at +21. With the marker at zero these
  // bytes are skipped and the string stays empty.
  if (s.lock_code_present) s.lock_code = std::string(payload.substr(At(17), 4));
  byte_io::GetU8(payload, At(21), &s.transport_switch);
  byte_io::GetU8(payload, At(22), &s.queue_edit_switch);
  byte_io::GetU8(payload, At(23), &s.keyboard_mode);
  byte_io::GetU8(payload, At(24), &s.picture_switch);
  byte_io::GetU8(payload, At(25), &s.picture_filter);
  byte_io::GetU8(payload, At(26), &s.index_mode);
  byte_io::GetU8(payload, At(27), &s.feature_bits);
  byte_io::GetI8(payload, At(28), &s.pitch);
  byte_io::GetI8(payload, At(29), &s.tempo);
  byte_io::GetI8(payload, At(30), &s.vocal);
  byte_io::GetI8(payload, At(31), &s.stored31);
  // The basic form ends at +31, so nothing from +32 on may be read for it.
  if (length != kStatusLengthBasic) {
    s.has_mixer = true;
    byte_io::GetU8(payload, At(32), &s.mixer_kind);
    // Only the 41-byte form has a selection; in the 54-byte form the byte at +33 is left unread
    // and the field stays 0.
    if (length == kStatusLength19) byte_io::GetU8(payload, At(33), &s.mixer_selection);
    byte_io::GetU32(payload, At(34), &s.mixer_value);
    // The levels start at payload byte 22: 19 of them end exactly at 41, and 31 end at 53, inside
    // the 54 bytes.
    if (!ReadLevels(payload, At(38), length == kStatusLength19 ? kMixerLevels19 : kMixerLevels31, &s.levels)) {
      return ParseResult::kMalformed;
    }
  }
  *out = std::move(s);
  return ParseResult::kOk;
}

ParseResult ParseMixerReply(const Packet& packet, MixerReply* out) {
  if (packet.header.code != PKT_MIXER_REPLY) return ParseResult::kWrongCode;
  const std::string_view payload = Payload(packet);
  const std::uint32_t length = packet.header.length;
  // As with the status reply, the declared length picks the layout and must equal the bytes held.
  if ((length != kMixerLength19 && length != kMixerLengthKind) || payload.size() != length) {
    return ParseResult::kMalformed;
  }
  MixerReply m;
  m.length = length;
  bool ok;
  // The short form is one selection byte and 19 levels, 20 bytes in all. It has no kind, so
  // thirty_one_level() is false for it.
  if (length == kMixerLength19) {
    m.selection_present = true;
    byte_io::GetI8(payload, At(16), &m.selection);
    ok = ReadLevels(payload, At(17), kMixerLevels19, &m.levels);
  } else {
    m.kind_present = true;
    byte_io::GetI8(payload, At(16), &m.kind);
    // Both kinds use the same 38-byte payload with the levels from byte 6 on. Kind 2 reads 31 of
    // them; other kinds read 19, ignore the rest and also have a selection at +17.
    if (m.kind == kMixerKind31) {
      ok = ReadLevels(payload, At(22), kMixerLevels31, &m.levels);
    } else {
      m.selection_present = true;
      byte_io::GetI8(payload, At(17), &m.selection);
      ok = ReadLevels(payload, At(22), kMixerLevels19, &m.levels);
    }
  }
  if (!ok) return ParseResult::kMalformed;
  *out = std::move(m);
  return ParseResult::kOk;
}

ParseResult ParseQueueReply(const Packet& packet, QueueReply* out) {
  if (packet.header.code != PKT_QUEUE_REPLY) return ParseResult::kWrongCode;
  const std::string_view payload = Payload(packet);
  QueueReply reply;
  // Only whole blocks count: 1200 bytes give 2 blocks and the last 96 bytes are ignored. Fewer
  // than 552 bytes give an empty queue, which is still kOk.
  const std::size_t count = payload.size() / kQueueBlockSize;
  reply.blocks.resize(count);
  byte_io::ByteReader reader(payload);
  for (QueueBlock& block : reply.blocks) {
    bool ok = true;
    // A block holds four arrays one after another, not 12 complete entries: 48 bytes of songs, 12
    // of pitch, 12 of tempo and 480 of names, 552 together. The loops must keep this order, since
    // the reader only moves forward.
    for (std::uint32_t& song : block.songs) ok = ok && reader.ReadU32(&song);
    for (std::int8_t& pitch : block.pitch) ok = ok && reader.ReadI8(&pitch);
    for (std::int8_t& tempo : block.tempo) ok = ok && reader.ReadI8(&tempo);
    for (std::u16string& name : block.names) ok = ok && reader.ReadFixedText(kNameUnits, &name);
    if (!ok) return ParseResult::kMalformed;  // cannot happen: count is by whole blocks
  }
  *out = std::move(reply);
  return ParseResult::kOk;
}

ParseResult ParseNotice(const Packet& packet, Notice* out) {
  if (packet.header.code != PKT_NOTICE) return ParseResult::kWrongCode;
  Notice notice;
  if (!byte_io::GetFixedText(Payload(packet), At(16), kNoticeUnits, &notice.text)) {
    return ParseResult::kMalformed;
  }
  *out = std::move(notice);
  return ParseResult::kOk;
}

ParseResult ParseTimeoutNotice(const Packet& packet, TimeoutNotice* out) {
  if (packet.header.code != PKT_TIMEOUT_NOTICE) return ParseResult::kWrongCode;
  const std::string_view payload = Payload(packet);
  TimeoutNotice notice;
  // The first text fills +16 to +143 and the name +144 to +183. The time at +204 ends the 192-byte
  // payload, and the 20 bytes between name and time are not read.
  if (!byte_io::GetFixedText(payload, At(16), kTimeoutTextUnits, &notice.text) ||
      !byte_io::GetFixedText(payload, At(144), kTimeoutNameUnits, &notice.name) ||
      !byte_io::GetU32(payload, At(204), &notice.time_ms)) {
    return ParseResult::kMalformed;
  }
  *out = std::move(notice);
  return ParseResult::kOk;
}

// Flattens the blocks into one list in wire order, taking each entry's pitch, tempo and name from
// the same position as its song.
std::vector<QueueEntry> ListedQueueEntries(const QueueReply& reply) {
  std::vector<QueueEntry> entries;
  for (const QueueBlock& block : reply.blocks) {
    // Starts at 1, so the first entry of every block is left out and a block adds at most 11
    // entries.
    for (std::size_t j = 1; j < kQueueBlockEntries; ++j) {
      // A zero ends this block only; the next block is still read. Songs 5, 7, 9, 0, 4 list 7 and
      // 9, and the 4 after the zero is dropped.
      if (block.songs[j] == 0) break;
      entries.push_back({block.songs[j], block.pitch[j], block.tempo[j], block.names[j]});
    }
  }
  return entries;
}
