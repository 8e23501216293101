// Big-endian integers and UTF-16BE texts in byte buffers, with bounds checks.
//
// Wire bytes are held in std::string (one char per byte). Readers never read
// past the end of their input: every read reports failure instead, and a failed
// read leaves its output and the reader's position untouched. Writers that
// write at an offset fail without writing when the field does not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace byte_io {

// --- Fixed offsets ---------------------------------------------------------

bool GetU8(std::string_view data, std::size_t offset, std::uint8_t* out);
bool GetI8(std::string_view data, std::size_t offset, std::int8_t* out);
bool GetU32(std::string_view data, std::size_t offset, std::uint32_t* out);
bool GetI32(std::string_view data, std::size_t offset, std::int32_t* out);
bool GetU64(std::string_view data, std::size_t offset, std::uint64_t* out);

bool PutU8(std::string* data, std::size_t offset, std::uint8_t value);
bool PutU32(std::string* data, std::size_t offset, std::uint32_t value);
bool PutI32(std::string* data, std::size_t offset, std::int32_t value);
bool PutU64(std::string* data, std::size_t offset, std::uint64_t value);
bool PutBytes(std::string* data, std::size_t offset, std::string_view bytes);

// --- UTF-16BE text -----------------------------------------------------------

// The longest prefix of text of at most max_units units that does not end
// between the two halves of a surrogate pair.
std::u16string_view CutUnits(std::u16string_view text, std::size_t max_units);

// Every unit of text, high byte first.
std::string EncodeUtf16Be(std::u16string_view text);

// A fixed field of `units` units: text cut with CutUnits, zero-padded.
std::string EncodeFixedText(std::u16string_view text, std::size_t units);

// Counted text: every unit of bytes (an odd last byte is ignored).
std::u16string DecodeUtf16Be(std::string_view bytes);

// A fixed field: the units up to the first zero unit, or all of them when the
// field is full.
std::u16string DecodeFixedText(std::string_view bytes);

// The same decodings appended to *out, for a caller that assembles its own
// text without a string per field.
void AppendUtf16Be(std::u16string* out, std::string_view bytes);
// Units of a fixed field that DecodeFixedText keeps (up to the first zero).
std::size_t FixedTextUnits(std::string_view bytes);

// Writes a fixed text field of `units` units at offset (see EncodeFixedText).
bool PutFixedText(std::string* data, std::size_t offset, std::u16string_view text, std::size_t units);

// Reads a fixed text field of `units` units at offset (see DecodeFixedText).
bool GetFixedText(std::string_view data, std::size_t offset, std::size_t units, std::u16string* out);

// --- Sequential reading ------------------------------------------------------

class ByteReader {
 public:
  explicit ByteReader(std::string_view data) : data_(data) {}

  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return data_.size() - offset_; }

  bool Skip(std::size_t count);
  bool ReadU8(std::uint8_t* out);
  bool ReadI8(std::int8_t* out);
  bool ReadU32(std::uint32_t* out);
  bool ReadI32(std::int32_t* out);
  bool ReadU64(std::uint64_t* out);
  bool ReadBytes(std::size_t count, std::string_view* out);
  // `units` UTF-16BE units as counted text (every unit kept).
  bool ReadCountedText(std::size_t units, std::u16string* out);
  // `units` UTF-16BE units as a fixed field (up to the first zero unit).
  bool ReadFixedText(std::size_t units, std::u16string* out);

 private:
  std::string_view data_;
  std::size_t offset_ = 0;
};

// --- Sequential writing ------------------------------------------------------

class ByteWriter {
 public:
  ByteWriter() = default;

  void WriteU8(std::uint8_t value);
  void WriteI8(std::int8_t value);
  void WriteU32(std::uint32_t value);
  void WriteI32(std::int32_t value);
  void WriteU64(std::uint64_t value);
  void WriteBytes(std::string_view bytes);
  void WriteZeros(std::size_t count);
  // Every unit of text (no count, no terminator).
  void WriteCountedText(std::u16string_view text);
  // A fixed field of `units` units (see EncodeFixedText).
  void WriteFixedText(std::u16string_view text, std::size_t units);

  const std::string& bytes() const { return bytes_; }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace byte_io
