/*
 * Converts between grouped hex text and raw bytes for tests, aborting on malformed input rather
 * than returning a partial result.
 */
#include "tests/support/hex_bytes.h"

#include <cstdlib>

namespace test_support {
namespace {

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HexBytes(std::string_view hex) {
  std::string bytes;
  // The first digit of a pair waits here, and -1 means none is waiting: for "4f", 4 is held, then
  // (4 << 4) | 15 gives 0x4f.
  int high = -1;
  for (char c : hex) {
    if (c == ' ' || c == '|') continue;
    const int n = Nibble(c);
    if (n < 0) std::abort();  // a typo in a test's table
    if (high < 0) {
      high = n;
    } else {
      bytes.push_back(static_cast<char>((high << 4) | n));
      high = -1;
    }
  }
  if (high >= 0) std::abort();
  return bytes;
}

std::string ToHex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 4 == 0) hex.push_back(' ');
    // Where char is signed, a byte from 0x80 up would otherwise index kDigits negatively.
    const auto b = static_cast<unsigned char>(bytes[i]);
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0xF]);
  }
  return hex;
}

}  // namespace test_support
