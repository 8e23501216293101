// The room mixer's two channel tables, as the client lists and sends them and
// the player applies them: the 19-channel mixer (one level slot per row) and
// the 31-level mixer (15 rows over 31 slots). A row's command C lowers its
// level and C + 1 raises it on the 19-channel mixer (the argument is the
// number of steps; 0 from the "-" and "+" buttons, meaning one step), except
// the pitch row, whose C + n sets level n; on the 31-level mixer C sets the
// level given as its argument.
//
// Balance (row 1) follows the same rule as every other row: C + 1 moves the
// level up (towards "L"), C down (towards "R"), by the steps given.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct MixerChannel {
  std::u16string_view name;
  bool offered;  // when the player has not reported a mixer value
  int default_level;
  int minimum, maximum;
  std::uint16_t command;
  int slot;    // index into the reported levels
  int format;  // selects the level text
};

inline constexpr int kMixerRows19 = 19;
inline constexpr int kMixerRows31 = 15;
// Formats of the 19-channel mixer with their own behaviour.
inline constexpr int kFormatBalance = 1;
inline constexpr int kFormatPitch = 18;
inline constexpr int kFormatMusicSource = 19;
inline constexpr int kBalanceCentre = 20;
// Slots of the 31-level mixer beyond the channels.
inline constexpr int kSlotLightPreset = 27;
inline constexpr int kSlotRecording = 28;
inline constexpr int kSlotStaffCall = 30;
// Bits of the mixer value (31-level mixer) that offer the presets and toggles.
inline constexpr std::uint32_t kMixerBitPresets = 1u << 15;
inline constexpr std::uint32_t kMixerBitCall = 1u << 16;
inline constexpr std::uint32_t kMixerBitRecord = 1u << 17;

// The table of the mixer: 15 rows for the 31-level mixer, else 19.
std::span<const MixerChannel> MixerTable(bool thirty_one_level);
// The row of that table whose format number is format; null when none.
const MixerChannel* MixerChannelByFormat(bool thirty_one_level, int format);
// The row of the 19-channel table whose command is command or command - 1 (or,
// for the pitch row, within its C + 0 to C + maximum); null when none. *raise
// tells C + 1 (19-channel) apart.
const MixerChannel* MixerChannelByCommand19(std::uint16_t command, bool* raise);
const MixerChannel* MixerChannelByCommand31(std::uint16_t command);
