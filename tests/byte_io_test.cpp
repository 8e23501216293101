// Text on the wire: UTF-16BE decoding at every length the four-unit steps and
// their tail can meet, appended after existing text, with an odd last byte
// and zero units in fixed fields.
#include "link/byte_io.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ByteIo, Utf16BeDecodesAtEveryLengthAndAppends) {
  // Units whose two bytes differ and have their high bits set in either half.
  const std::u16string all = u"\u00FFA\u80012\uFFFE\u4E2D\U0001F3A4z\u0100\u7F80";
  for (std::size_t n = 0; n <= all.size(); ++n) {
    SCOPED_TRACE(n);
    const std::u16string text = all.substr(0, n);
    const std::string wire = byte_io::EncodeUtf16Be(text);
    EXPECT_EQ(byte_io::DecodeUtf16Be(wire), text);
    EXPECT_EQ(byte_io::DecodeUtf16Be(wire + '\x41'), text) << "an odd last byte is ignored";
    std::u16string out = u"kept|";
    byte_io::AppendUtf16Be(&out, wire);
    EXPECT_EQ(out, u"kept|" + text);
  }
}

TEST(ByteIo, FixedTextEndsAtTheFirstZeroUnit) {
  EXPECT_EQ(byte_io::FixedTextUnits(std::string("\0e\0n\0g", 6)), 3u);
  EXPECT_EQ(byte_io::FixedTextUnits(std::string("\0e\0\0\0g", 6)), 1u);
  // A zero byte is not a zero unit.
  EXPECT_EQ(byte_io::FixedTextUnits(std::string("\x01\0\0\x01", 4)), 2u);
  EXPECT_EQ(byte_io::DecodeFixedText(std::string("\0k\0\0\0r", 6)), u"k");
  EXPECT_EQ(byte_io::DecodeFixedText(std::string(6, '\0')), u"");
}

}  // namespace
