// The room's state as the player reports it: lock code, keyboard and index
// modes, feature bits, pitch, tempo, vocal channel and the mixer, with the
// status and mixer replies made from it.
//
// Every field is set by name, from --set KEY=VALUE on the command line and
// from the control channel's "status" command (the same keys):
//   length=16|41|54     status reply length (also --status-length)
//   mixer-length=20|38  mixer reply length
//   lock=DDDD|none      lock code, four digits, or no code
//   keyboard=N picture-switch=N picture-filter=N index-mode=N features=N
//   pitch=N tempo=N vocal=N stored31=N
//   mixer-kind=N mixer-selection=N mixer-value=N
//   levels=a,b,c,...    mixer levels from level 0
//   level.I=N           one mixer level (I from 0 to 30)
// Numbers are decimal or 0x-prefixed hexadecimal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/packet_header.h"
#include "link/packet_messages.h"
#include "link/player_commands.h"

namespace playersim {

// Player commands beyond link/player_commands.h that change what the status
// or the mixer reports.
inline constexpr std::uint16_t kCmdMixerReset = 0x271;
inline constexpr std::uint16_t kCmdSourceBgm = 0x247;
inline constexpr std::uint16_t kCmdSourceIn2 = 0x249;
inline constexpr std::uint16_t kCmdRecord = 0x29c;
inline constexpr std::uint16_t kCmdStaffCall = 0x29e;
// Levels of the 31-level mixer that report the recording and the staff call.
inline constexpr std::size_t kRecordLevel = 28;
inline constexpr std::size_t kCallLevel = 30;
// Limits of the pitch and tempo the simulated player accepts.
inline constexpr int kShiftLimit = 12;
// The level every mixer channel starts at and returns to on a mixer reset.
inline constexpr std::int8_t kDefaultLevel = 10;

class RoomStatus {
 public:
  RoomStatus();

  // Sets one KEY=VALUE (see above). Returns false with an error text for an
  // unknown key or a value out of range.
  bool Set(std::string_view assignment, std::string* error);

  // Applies a player command that the status reports (pitch, tempo, vocal
  // channel, music source, recording, staff call, mixer reset). Returns
  // true when the status or the mixer changed.
  bool ApplyCommand(std::uint16_t command, std::uint16_t argument);

  std::uint32_t length() const { return status_.length; }
  const StatusReply& status() const { return status_; }

  std::string BuildStatus() const;
  std::string BuildMixer() const;

 private:
  StatusReply status_;
  std::uint32_t mixer_length_ = kMixerLength19;
  bool mixer_length_set_ = false;
  std::array<std::int8_t, kMixerLevels31> levels_{};
};

// The --help text of the keys.
const char* StatusKeysHelp();

}  // namespace playersim
