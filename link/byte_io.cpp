/*
 * Reads and writes big-endian integers and UTF-16 text in byte strings. The Get and Put functions
 * work at a given offset and check the range before touching the data; a false return means
 * nothing was read or written. ByteReader builds on the same checks and moves its offset only
 * after a successful read, while ByteWriter appends and so has no range to check. Text comes in
 * two forms: counted, where every unit counts, and fixed, a zero-padded field that ends at its
 * first zero unit.
 */
#include "link/byte_io.h"

#include <bit>
#include <cstring>

namespace byte_io {
namespace {

// Subtracts instead of adding offset and count, as that sum could wrap round for a huge count.
// Size 10, offset 8, count 4: only 2 bytes are left, so it is refused.
bool Fits(std::size_t size, std::size_t offset, std::size_t count) { return offset <= size && count <= size - offset; }

// The cast matters where char is signed: 0x80 would otherwise widen to 0xFFFFFF80 and spoil the
// bytes it is combined with.
std::uint8_t ByteAt(std::string_view data, std::size_t i) { return static_cast<std::uint8_t>(data[i]); }

// Has no range check, so callers must have made sure of four bytes. Bytes 00 00 01 02 give 258.
std::uint32_t LoadU32(std::string_view data, std::size_t offset) {
  return (std::uint32_t{ByteAt(data, offset)} << 24) | (std::uint32_t{ByteAt(data, offset + 1)} << 16) |
         (std::uint32_t{ByteAt(data, offset + 2)} << 8) | std::uint32_t{ByteAt(data, offset + 3)};
}

// Overwrites four bytes that must already exist; it does not grow the string.
void StoreU32(std::string* data, std::size_t offset, std::uint32_t value) {
  (*data)[offset] = static_cast<char>(value >> 24);
  (*data)[offset + 1] = static_cast<char>(value >> 16);
  (*data)[offset + 2] = static_cast<char>(value >> 8);
  (*data)[offset + 3] = static_cast<char>(value);
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

bool GetU8(std::string_view data, std::size_t offset, std::uint8_t* out) {
  if (!Fits(data.size(), offset, 1)) return false;
  *out = ByteAt(data, offset);
  return true;
}

bool GetI8(std::string_view data, std::size_t offset, std::int8_t* out) {
  std::uint8_t value;
  if (!GetU8(data, offset, &value)) return false;
  *out = static_cast<std::int8_t>(value);
  return true;
}

bool GetU32(std::string_view data, std::size_t offset, std::uint32_t* out) {
  if (!Fits(data.size(), offset, 4)) return false;
  *out = LoadU32(data, offset);
  return true;
}

bool GetI32(std::string_view data, std::size_t offset, std::int32_t* out) {
  std::uint32_t value;
  if (!GetU32(data, offset, &value)) return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

bool GetU64(std::string_view data, std::size_t offset, std::uint64_t* out) {
  // One check covers all eight bytes, so both halves can be loaded without another.
  if (!Fits(data.size(), offset, 8)) return false;
  *out = (std::uint64_t{LoadU32(data, offset)} << 32) | LoadU32(data, offset + 4);
  return true;
}

bool PutU8(std::string* data, std::size_t offset, std::uint8_t value) {
  if (!Fits(data->size(), offset, 1)) return false;
  (*data)[offset] = static_cast<char>(value);
  return true;
}

bool PutU32(std::string* data, std::size_t offset, std::uint32_t value) {
  if (!Fits(data->size(), offset, 4)) return false;
  StoreU32(data, offset, value);
  return true;
}

bool PutI32(std::string* data, std::size_t offset, std::int32_t value) {
  return PutU32(data, offset, static_cast<std::uint32_t>(value));
}

bool PutU64(std::string* data, std::size_t offset, std::uint64_t value) {
  // Checked for the full eight bytes first, so a failure cannot leave just the high half written.
  if (!Fits(data->size(), offset, 8)) return false;
  StoreU32(data, offset, static_cast<std::uint32_t>(value >> 32));
  StoreU32(data, offset + 4, static_cast<std::uint32_t>(value));
  return true;
}

bool PutBytes(std::string* data, std::size_t offset, std::string_view bytes) {
  if (!Fits(data->size(), offset, bytes.size())) return false;
  // Replaces as many bytes as it inserts, so the string keeps its size and later offsets stay
  // valid.
  data->replace(offset, bytes.size(), bytes);
  return true;
}

// Returns a view into the caller's text, which must outlive it. The result may be one unit short
// of the limit: a letter followed by a surrogate pair, cut to 2 units, leaves the letter alone.
std::u16string_view CutUnits(std::u16string_view text, std::size_t max_units) {
  if (text.size() <= max_units) return text;
  std::size_t n = max_units;
  // Never keep a high surrogate whose low half was cut off.
  if (n > 0 && IsHighSurrogate(text[n - 1])) --n;
  return text.substr(0, n);
}

std::string EncodeUtf16Be(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

// The result is exactly units * 2 bytes. "AB" in 4 units becomes 00 41 00 42 00 00 00 00; a text
// that fills the field has no zero unit after it.
std::string EncodeFixedText(std::u16string_view text, std::size_t units) {
  std::string bytes = EncodeUtf16Be(CutUnits(text, units));
  bytes.resize(units * 2, '\0');
  return bytes;
}

std::u16string DecodeUtf16Be(std::string_view bytes) {
  std::u16string text;
  AppendUtf16Be(&text, bytes);
  return text;
}

std::u16string DecodeFixedText(std::string_view bytes) {
  std::u16string text;
  AppendUtf16Be(&text, bytes.substr(0, 2 * FixedTextUnits(bytes)));
  return text;
}

// Keeps what out already holds and ignores an odd last byte.
void AppendUtf16Be(std::u16string* out, std::string_view bytes) {
  const std::size_t units = bytes.size() / 2;
  if (units == 0) return;  // an empty view may hold no pointer at all
  const std::size_t at = out->size();
  out->resize(at + units);
  char16_t* to = out->data() + at;
  // Copied whole, then swapped to the machine's order in place, four units
  // at a time.
  std::memcpy(to, bytes.data(), units * sizeof(char16_t));
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kLow = 0x00FF00FF00FF00FFull;
    std::size_t i = 0;
    for (; i + 4 <= units; i += 4) {
      std::uint64_t four;
      std::memcpy(&four, to + i, sizeof four);
      // Swaps the two bytes in each of the four 16-bit lanes at once; the mask keeps bits from
      // crossing into the next lane, so 0x4100 becomes 0x0041 in its own place.
      four = ((four & kLow) << 8) | ((four >> 8) & kLow);
      std::memcpy(to + i, &four, sizeof four);
    }
    // Handles the last one to three units when the count is not a multiple of four.
    for (; i < units; ++i) to[i] = static_cast<char16_t>(__builtin_bswap16(to[i]));
  }
}

std::size_t FixedTextUnits(std::string_view bytes) {
  const std::size_t units = bytes.size() / 2;
  // Looks at whole units only: in 41 00 00 42 the two zeros belong to different units and do not
  // end the text.
  for (std::size_t i = 0; i < units; ++i) {
    if (bytes[2 * i] == '\0' && bytes[2 * i + 1] == '\0') return i;
  }
  return units;
}

bool PutFixedText(std::string* data, std::size_t offset, std::u16string_view text, std::size_t units) {
  // Refuses an oversized field before EncodeFixedText allocates it, and keeps units * 2 from
  // overflowing.
  if (units > data->size() / 2) return false;
  return PutBytes(data, offset, EncodeFixedText(text, units));
}

bool GetFixedText(std::string_view data, std::size_t offset, std::size_t units, std::u16string* out) {
  // The first test also protects the units * 2 in the second from overflowing.
  if (units > data.size() / 2 || !Fits(data.size(), offset, units * 2)) return false;
  *out = DecodeFixedText(data.substr(offset, units * 2));
  return true;
}

bool ByteReader::Skip(std::size_t count) {
  if (count > remaining()) return false;
  offset_ += count;
  return true;
}

bool ByteReader::ReadU8(std::uint8_t* out) {
  if (!GetU8(data_, offset_, out)) return false;
  offset_ += 1;
  return true;
}

bool ByteReader::ReadI8(std::int8_t* out) {
  if (!GetI8(data_, offset_, out)) return false;
  offset_ += 1;
  return true;
}

bool ByteReader::ReadU32(std::uint32_t* out) {
  if (!GetU32(data_, offset_, out)) return false;
  offset_ += 4;
  return true;
}

bool ByteReader::ReadI32(std::int32_t* out) {
  if (!GetI32(data_, offset_, out)) return false;
  offset_ += 4;
  return true;
}

bool ByteReader::ReadU64(std::uint64_t* out) {
  if (!GetU64(data_, offset_, out)) return false;
  offset_ += 8;
  return true;
}

bool ByteReader::ReadBytes(std::size_t count, std::string_view* out) {
  if (count > remaining()) return false;
  *out = data_.substr(offset_, count);
  offset_ += count;
  return true;
}

// Zero units are kept as part of the text, unlike in ReadFixedText.
bool ByteReader::ReadCountedText(std::size_t units, std::u16string* out) {
  if (units > remaining() / 2) return false;
  std::string_view bytes;
  // The result needs no test: units is at most half of what remains, so units * 2 bytes are there.
  ReadBytes(units * 2, &bytes);
  *out = DecodeUtf16Be(bytes);
  return true;
}

bool ByteReader::ReadFixedText(std::size_t units, std::u16string* out) {
  if (units > remaining() / 2) return false;
  std::string_view bytes;
  // The whole field is consumed even if its text ends early, which leaves the reader at the start
  // of the next field.
  ReadBytes(units * 2, &bytes);
  *out = DecodeFixedText(bytes);
  return true;
}

void ByteWriter::WriteU8(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }

void ByteWriter::WriteI8(std::int8_t value) { WriteU8(static_cast<std::uint8_t>(value)); }

void ByteWriter::WriteU32(std::uint32_t value) {
  const std::size_t at = bytes_.size();
  bytes_.resize(at + 4);
  StoreU32(&bytes_, at, value);
}

void ByteWriter::WriteI32(std::int32_t value) { WriteU32(static_cast<std::uint32_t>(value)); }

void ByteWriter::WriteU64(std::uint64_t value) {
  // High half first, the order GetU64 expects.
  WriteU32(static_cast<std::uint32_t>(value >> 32));
  WriteU32(static_cast<std::uint32_t>(value));
}

void ByteWriter::WriteBytes(std::string_view bytes) { bytes_.append(bytes); }

void ByteWriter::WriteZeros(std::size_t count) { bytes_.append(count, '\0'); }

// Writes the units alone, without their count, so the reader has to get that number from
// elsewhere.
void ByteWriter::WriteCountedText(std::u16string_view text) { bytes_.append(EncodeUtf16Be(text)); }

void ByteWriter::WriteFixedText(std::u16string_view text, std::size_t units) {
  bytes_.append(EncodeFixedText(text, units));
}

}  // namespace byte_io
