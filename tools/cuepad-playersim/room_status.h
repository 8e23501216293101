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
// Levels not given start at the channel table's defaults of the mixer kind
// (0 for slots no channel uses).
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

// Limits of the pitch and tempo the simulated player accepts.
inline constexpr int kShiftLimit = 12;

class RoomStatus {
 public:
  RoomStatus();

  // Sets one KEY=VALUE (see above). Returns false with an error text for an
  // unknown key or a value out of range.
  bool Set(std::string_view assignment, std::string* error);

  // Applies a player command that the status reports (pitch, tempo, vocal
  // channel, music source, recording, staff call, light preset, mixer reset,
  // and every channel command of both mixer tables, link/mixer_channels.h,
  // within the channel's range). Returns true when the command is one of
  // these: the status or the mixer is then reported again.
  bool ApplyCommand(std::uint16_t command, std::uint16_t argument);

  std::uint32_t length() const { return status_.length; }
  const StatusReply& status() const { return status_; }

  std::string BuildStatus() const;
  std::string BuildMixer() const;

 private:
  StatusReply status_;
  std::uint32_t mixer_length_ = kMixerLength19;
  bool mixer_length_set_ = false;
  // A level not set (by --set or a command) reads as the table default of
  // the mixer in use; a mixer reset forgets every level set.
  std::int8_t Level(std::size_t slot) const;
  void SetLevel(std::size_t slot, int value);
  bool ApplyChannelCommand(std::uint16_t command, std::uint16_t argument);
  std::array<std::int8_t, kMixerLevels31> levels_{};
  std::array<bool, kMixerLevels31> level_set_{};
};

// The --help text of the keys.
const char* StatusKeysHelp();

}  // namespace playersim
