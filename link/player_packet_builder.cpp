/*
 * Encodes the player's replies and notices as whole packets, header included. Replies with a fixed
 * layout start as a zeroed packet and have fields put at offsets counted from the packet's first
 * byte, the payload starting at 16, so whatever is not put stays zero. Lists and the queue vary in
 * size and are written in order to a ByteWriter, then wrapped by EncodePacket. Offsets and field
 * order must agree with what the parsers read.
 */
#include "link/player_packet_builder.h"

#include <algorithm>

#include "link/byte_io.h"

namespace {

// Record sizes and record writers both cut through here, so they agree on a text's length. The
// view points into text, which must outlive it.
std::u16string_view Counted(const std::u16string& text) { return byte_io::CutUnits(text, kCountedTextMaxUnits); }

// The packet has the full slots whatever songs holds: three songs fill offsets 16, 20 and 24 and
// the rest stay zero, while songs beyond slots are dropped.
std::string Numbers(std::uint32_t code, std::uint32_t result, std::span<const std::uint32_t> songs, std::size_t slots) {
  std::string bytes = EncodeZeroedPacket(code, static_cast<std::uint32_t>(4 * slots), result);
  const std::size_t count = std::min(songs.size(), slots);
  for (std::size_t i = 0; i < count; ++i) byte_io::PutU32(&bytes, 16 + 4 * i, songs[i]);
  return bytes;
}

// first_index is written even for a none reply, whose payload is just those 4 bytes. The count
// kListRecordCountNone tells it from a list that merely has 0 records.
template <typename Record, typename WriteRecord>
std::string ListReply(std::uint32_t code, bool none, std::uint32_t first_index, const std::vector<Record>& records,
                      WriteRecord write) {
  byte_io::ByteWriter payload;
  payload.WriteU32(first_index);
  if (!none) {
    for (const Record& record : records) write(payload, record);
  }
  const std::uint32_t count = none ? kListRecordCountNone : static_cast<std::uint32_t>(records.size());
  return EncodePacket(code, count, payload.bytes());
}

// Levels missing from the vector leave their bytes as they were, zero in a fresh packet. The cast
// keeps the bit pattern, so -3 is sent as 0xFD.
void WriteLevels(std::string* bytes, std::size_t offset, const std::vector<std::int8_t>& levels, std::size_t count) {
  for (std::size_t i = 0; i < count && i < levels.size(); ++i) {
    byte_io::PutU8(bytes, offset + i, static_cast<std::uint8_t>(levels[i]));
  }
}

}  // namespace

std::string BuildListInfoReply(const ListInfoReply& reply, std::string_view trailer) {
  std::string bytes = EncodeZeroedPacket(PKT_LIST_INFO_REPLY, kListInfoReplyLength, 0);
  byte_io::PutU32(&bytes, 16, reply.list_total);
  byte_io::PutU64(&bytes, 20, reply.timestamp);
  for (std::size_t i = 0; i < kListOptionCount; ++i) {
    byte_io::PutU8(&bytes, 28 + i, reply.options[i]);
  }
  // The trailer is cut or zero-padded to its fixed size and follows the packet without being
  // counted in the length given to the header, kListInfoReplyLength.
  std::string tail(trailer.substr(0, std::min(trailer.size(), kListInfoTrailerSize)));
  tail.resize(kListInfoTrailerSize, '\0');
  return bytes + tail;
}

// Must stay in step with the record writer in BuildListPart1Reply. Each UTF-16 unit takes two
// bytes, so texts of 3, 10, 0 and 5 units add 36 to the fixed part.
std::size_t Part1RecordSize(const Part1Record& r) {
  return kPart1RecordFixedSize +
         2 * (Counted(r.index).size() + Counted(r.title).size() + Counted(r.album).size() + Counted(r.artist).size());
}

std::size_t Part2RecordSize(const Part2Record& r) {
  return kPart2RecordFixedSize + 2 * (Counted(r.g0).size() + Counted(r.g1).size() + Counted(r.control).size() +
                                      Counted(r.info).size() + Counted(r.g4).size());
}

std::string BuildListPart1Reply(const ListPart1Reply& reply) {
  return ListReply(PKT_LIST_PART1_REPLY, reply.none, reply.first_index, reply.records,
                   [](byte_io::ByteWriter& w, const Part1Record& r) {
                     const std::u16string_view fields[kPart1FieldCount] = {Counted(r.index), Counted(r.title),
                                                                           Counted(r.album), Counted(r.artist)};
                     // The length bytes come first, then lang, then the texts; both loops walk the
                     // same array so that each length meets its own text.
                     for (auto field : fields) w.WriteU8(static_cast<std::uint8_t>(field.size()));
                     w.WriteFixedText(r.lang, kLangUnits);
                     for (auto field : fields) w.WriteCountedText(field);
                   });
}

std::string BuildListPart2Reply(const ListPart2Reply& reply) {
  return ListReply(PKT_LIST_PART2_REPLY, reply.none, reply.first_index, reply.records,
                   [](byte_io::ByteWriter& w, const Part2Record& r) {
                     const std::u16string_view fields[kPart2FieldCount] = {
                         Counted(r.g0), Counted(r.g1), Counted(r.control), Counted(r.info), Counted(r.g4)};
                     for (auto field : fields) w.WriteU8(static_cast<std::uint8_t>(field.size()));
                     for (auto field : fields) w.WriteCountedText(field);
                   });
}

std::string BuildFavLoadReply(std::uint32_t result, std::span<const std::uint32_t> songs) {
  return Numbers(PKT_FAV_LOAD_REPLY, result, songs, kFavSlotsShort);
}

std::string BuildFavLoadLongReply(std::uint32_t result, std::span<const std::uint32_t> songs) {
  return Numbers(PKT_FAV_LOAD_LONG_REPLY, result, songs, kFavSlotsLong);
}

std::string BuildFavCreateReply(std::uint32_t result) { return EncodeZeroedPacket(PKT_FAV_CREATE_REPLY, 0, result); }

std::string BuildFavSaveReply(std::uint32_t result) { return EncodeZeroedPacket(PKT_FAV_SAVE_REPLY, 0, result); }

std::string BuildFavSaveLongReply(std::uint32_t result) {
  return EncodeZeroedPacket(PKT_FAV_SAVE_LONG_REPLY, 0, result);
}

// s.length picks the layout. At 16 the payload ends at offset 31, so stored31 is the last field to
// fit; the mixer part from 32 belongs to the two longer layouts.
std::string BuildStatusReply(const StatusReply& s) {
  std::string bytes = EncodeZeroedPacket(PKT_STATUS_REPLY, s.length, 0);
  // PutU8 and PutBytes refuse fields that do not fit, so a short length keeps
  // the fields that fit.
  byte_io::PutU8(&bytes, 16, s.lock_code_present ? 1 : 0);
  // Bytes 17 to 20 hold the code, cut or zero-padded to four: "12" becomes '1', '2', 0, 0.
  if (s.lock_code_present) {
    std::string code = s.lock_code.substr(0, std::min<std::size_t>(s.lock_code.size(), 4));
    code.resize(4, '\0');
    byte_io::PutBytes(&bytes, 17, code);
  }
  byte_io::PutU8(&bytes, 21, s.transport_switch);
  byte_io::PutU8(&bytes, 22, s.queue_edit_switch);
  byte_io::PutU8(&bytes, 23, s.keyboard_mode);
  byte_io::PutU8(&bytes, 24, s.picture_switch);
  byte_io::PutU8(&bytes, 25, s.picture_filter);
  byte_io::PutU8(&bytes, 26, s.index_mode);
  byte_io::PutU8(&bytes, 27, s.feature_bits);
  byte_io::PutU8(&bytes, 28, static_cast<std::uint8_t>(s.pitch));
  byte_io::PutU8(&bytes, 29, static_cast<std::uint8_t>(s.tempo));
  byte_io::PutU8(&bytes, 30, static_cast<std::uint8_t>(s.vocal));
  byte_io::PutU8(&bytes, 31, static_cast<std::uint8_t>(s.stored31));
  if (s.length == kStatusLength19 || s.length == kStatusLength31) {
    byte_io::PutU8(&bytes, 32, s.mixer_kind);
    if (s.length == kStatusLength19) byte_io::PutU8(&bytes, 33, s.mixer_selection);
    byte_io::PutU32(&bytes, 34, s.mixer_value);
    WriteLevels(&bytes, 38, s.levels, s.length == kStatusLength19 ? kMixerLevels19 : kMixerLevels31);
  }
  return bytes;
}

// A length that is neither layout gives a zeroed payload of that length. In the kind layout levels
// start at 22 for either kind, and bytes the kind does not use stay zero.
std::string BuildMixerReply(const MixerReply& m) {
  std::string bytes = EncodeZeroedPacket(PKT_MIXER_REPLY, m.length, 0);
  if (m.length == kMixerLength19) {
    byte_io::PutU8(&bytes, 16, static_cast<std::uint8_t>(m.selection));
    WriteLevels(&bytes, 17, m.levels, kMixerLevels19);
  } else if (m.length == kMixerLengthKind) {
    byte_io::PutU8(&bytes, 16, static_cast<std::uint8_t>(m.kind));
    if (m.kind == kMixerKind31) {
      WriteLevels(&bytes, 22, m.levels, kMixerLevels31);
    } else {
      byte_io::PutU8(&bytes, 17, static_cast<std::uint8_t>(m.selection));
      WriteLevels(&bytes, 22, m.levels, kMixerLevels19);
    }
  }
  return bytes;
}

// A block is stored by column, not by entry. With 12 entries that is 48 bytes of songs, 12 of
// pitch, 12 of tempo and 480 of names: the 552 the parser divides by.
std::string BuildQueueReply(const QueueReply& reply) {
  byte_io::ByteWriter payload;
  for (const QueueBlock& block : reply.blocks) {
    for (std::uint32_t song : block.songs) payload.WriteU32(song);
    for (std::int8_t pitch : block.pitch) payload.WriteI8(pitch);
    for (std::int8_t tempo : block.tempo) payload.WriteI8(tempo);
    for (const std::u16string& name : block.names) payload.WriteFixedText(name, kNameUnits);
  }
  return EncodePacket(PKT_QUEUE_REPLY, 0, payload.bytes());
}

// Each block takes up to 11 entries in slots 1 to 11, so 25 entries give blocks of 11, 11 and 3.
// An entry with song 0 would hide those after it in its block, as the listing stops there.
QueueReply QueueReplyFromEntries(std::span<const QueueEntry> entries) {
  QueueReply reply;
  constexpr std::size_t kPerBlock = kQueueBlockEntries - 1;  // entry 0 is not listed
  for (std::size_t first = 0; first < entries.size(); first += kPerBlock) {
    QueueBlock block;
    for (std::size_t j = 1; j < kQueueBlockEntries && first + j - 1 < entries.size(); ++j) {
      const QueueEntry& entry = entries[first + j - 1];
      block.songs[j] = entry.song;
      block.pitch[j] = entry.pitch;
      block.tempo[j] = entry.tempo;
      block.names[j] = entry.name;
    }
    reply.blocks.push_back(std::move(block));
  }
  return reply;
}

std::string BuildNotice(std::u16string_view text) {
  std::string bytes = EncodeZeroedPacket(PKT_NOTICE, kNoticeLength, 0);
  byte_io::PutFixedText(&bytes, 16, text, kNoticeUnits);
  return bytes;
}

// The offsets leave 128 bytes for the text (64 units) and 60 for the name (30 units); a larger
// unit count would run into the next field.
std::string BuildTimeoutNotice(const TimeoutNotice& notice) {
  std::string bytes = EncodeZeroedPacket(PKT_TIMEOUT_NOTICE, kTimeoutNoticeLength, 0);
  byte_io::PutFixedText(&bytes, 16, notice.text, kTimeoutTextUnits);
  byte_io::PutFixedText(&bytes, 144, notice.name, kTimeoutNameUnits);
  byte_io::PutU32(&bytes, 204, notice.time_ms);
  return bytes;
}
