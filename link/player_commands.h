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
// The room mixer (link/mixer_channels.h has the channels' own commands).
inline constexpr std::uint16_t kCmdSourceBgm = 0x247;  // + 0, 1, 2: BGM, IN1, IN2
inline constexpr std::uint16_t kCmdSourceIn2 = 0x249;
inline constexpr std::uint16_t kCmdMixerReset = 0x271;
inline constexpr std::uint16_t kCmdLightPreset = 0x29b;  // 0 off, 1 to 4
inline constexpr std::uint16_t kCmdRecord = 0x29c;       // 1 on, 0 off
inline constexpr std::uint16_t kCmdStaffCall = 0x29e;    // 1 on, 0 off
