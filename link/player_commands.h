// The player commands of PKT_PLAYER_CMD (the low 16 bits of its parameter),
// as the client sends them and the player acts on them.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kCmdPlay = 0x101;
inline constexpr std::uint16_t kCmdStop = 0x102;
inline constexpr std::uint16_t kCmdNext = 0x103;
inline constexpr std::uint16_t kCmdPitchUp = 0x105;
inline constexpr std::uint16_t kCmdPitchDown = 0x106;
inline constexpr std::uint16_t kCmdTempoUp = 0x107;
inline constexpr std::uint16_t kCmdTempoDown = 0x108;
inline constexpr std::uint16_t kCmdPause = 0x10b;
inline constexpr std::uint16_t kCmdVocal = 0x10c;
