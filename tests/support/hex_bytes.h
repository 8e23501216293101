// Byte strings written as hex in tests: "4f525632 00000110" -> the 8 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

// Hex digit pairs; spaces and '|' are ignored so fields can be grouped.
std::string HexBytes(std::string_view hex);

// Lower-case hex of bytes, a space after every 4 bytes (for readable failures).
std::string ToHex(std::string_view bytes);

// `count` zero bytes.
inline std::string Zeros(std::size_t count) { return std::string(count, '\0'); }

}  // namespace test_support
