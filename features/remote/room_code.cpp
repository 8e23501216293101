/*
 * Makes room codes from random bytes by rejection sampling, and checks given ones for shape and
 * for equality.
 */
#include "features/remote/room_code.h"

#include "platform/random_bytes.h"

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Bytes at or above this would make some characters likelier than others.
constexpr unsigned kUnbiasedBelow = 256 - 256 % kAlphabet.size();

}  // namespace

std::string MakeRoomCode() {
  std::string code;
  unsigned char bytes[32];
  while (code.size() < kRoomCodeLength) {
    if (!platform::RandomBytes(bytes, sizeof(bytes))) return {};
    for (unsigned char b : bytes) {
      // 36 * 7 = 252, so bytes 252 to 255 are skipped and each character stands for exactly seven
      // byte values.
      if (b >= kUnbiasedBelow || code.size() == kRoomCodeLength) continue;
      code.push_back(kAlphabet[b % kAlphabet.size()]);
    }
  }
  return code;
}

bool IsRoomCodeShape(std::string_view text) {
  if (text.size() != kRoomCodeLength) return false;
  for (char c : text) {
    if (kAlphabet.find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool RoomCodeMatches(std::string_view given, std::string_view code) {
  if (code.empty() || given.size() != code.size()) return false;
  unsigned char diff = 0;
  // Differences gather in diff with no early exit, so the time taken does not tell which character
  // was wrong.
  for (std::size_t i = 0; i < code.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ code[i]);
  return diff == 0;
}
