/*
 * Keeps the simulated room's status and mixer levels, changes them by text assignment or player
 * command, and builds the two replies that report them. Set and ApplyCommand both write to the
 * same status_, levels_ and level_set_, and BuildStatus and BuildMixer read them afresh at each
 * call, so a change shows in the next reply built. A level counts as stored only while its
 * level_set_ flag is true; otherwise Level looks up the default for the mixer kind in force at
 * that moment. ApplyCommand handles its named commands first and passes the rest to
 * ApplyChannelCommand, which reads the argument differently for each mixer kind.
 */
#include "tools/cuepad-playersim/room_status.h"

#include <algorithm>
#include <charconv>

#include "link/mixer_channels.h"
#include "link/player_packet_builder.h"

namespace playersim {
namespace {

// Parses the whole text or fails: trailing characters, an empty string and overflow are all
// refused, and *out is written only on success. The sign is taken off before the 0x prefix because
// from_chars accepts no prefix, so "-0x10" becomes "10" in base 16 and yields -16.
bool ParseNumber(std::string_view text, long long min, long long max, long long* out) {
  int base = 10;
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // More than two characters are needed, so a bare "0x" stays decimal, stops at the 'x' and is
  // refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (negative) value = -value;
  if (value < min || value > max) return false;
  *out = value;
  return true;
}

}  // namespace

RoomStatus::RoomStatus() {
  status_.length = kStatusLength19;
  status_.mixer_value = 0xFFFFFFFFu;
  // A simulated room shows the transport bar and lets the queue be edited.
  status_.transport_switch = 1;
  status_.queue_edit_switch = 1;
  // and the client's own keyboard.
  status_.keyboard_mode = 1;
}

// Defaults are looked up at each call and not copied into levels_, so a change of mixer kind also
// changes every level that has not been set.
std::int8_t RoomStatus::Level(std::size_t slot) const {
  if (level_set_[slot]) return levels_[slot];
  for (const MixerChannel& c : MixerTable(status_.mixer_kind == kMixerKind31)) {
    if (static_cast<std::size_t>(c.slot) == slot) return static_cast<std::int8_t>(c.default_level);
  }
  return 0;
}

// Checks neither argument: slot must index levels_, and callers clamp the value or pass a small
// fixed one, since the cast to eight bits would wrap a larger number.
void RoomStatus::SetLevel(std::size_t slot, int value) {
  levels_[slot] = static_cast<std::int8_t>(value);
  level_set_[slot] = true;
}

// Returns false and changes nothing when the mixer in use has no channel for the command.
bool RoomStatus::ApplyChannelCommand(std::uint16_t command, std::uint16_t argument) {
  if (status_.mixer_kind == kMixerKind31) {
    const MixerChannel* c = MixerChannelByCommand31(command);
    if (c == nullptr) return false;
    // On this mixer the argument is the new level itself, so one above the channel's maximum, such
    // as 65535, lands on the maximum.
    SetLevel(static_cast<std::size_t>(c->slot), std::clamp(static_cast<int>(argument), c->minimum, c->maximum));
    return true;
  }
  bool raise = false;
  const MixerChannel* c = MixerChannelByCommand19(command, &raise);
  if (c == nullptr) return false;
  const std::size_t slot = static_cast<std::size_t>(c->slot);
  int level = 0;
  if (c->format == kFormatPitch) {
    // The level is carried in the command number: a command three above the channel's base command
    // asks for level 3, and the argument is not used.
    level = command - c->command;
  } else {
    const int steps = argument == 0 ? 1 : argument;
    // Steps count from the effective level, so the first step on an unset channel starts at its
    // table default. An argument of 0 moves one step.
    level = Level(slot) + (raise ? steps : -steps);
  }
  SetLevel(slot, std::clamp(level, c->minimum, c->maximum));
  return true;
}

bool RoomStatus::Set(std::string_view assignment, std::string* error) {
  // Splits at the first '=', so any later one belongs to the value.
  std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    *error = "'" + std::string(assignment) + "' is not KEY=VALUE";
    return false;
  }
  std::string_view key = assignment.substr(0, eq), value = assignment.substr(eq + 1);
  // Always returns false, which lets each refusal fill in the error text and leave in one
  // statement.
  auto bad = [&](const char* range) {
    *error = "status key '" + std::string(key) + "' takes " + range + ", not '" + std::string(value) + "'";
    return false;
  };
  long long n = 0;
  // The range is checked before the narrowing cast, so 300 is refused and not stored as 44.
  auto byte = [&](std::uint8_t* field) {
    if (!ParseNumber(value, 0, 255, &n)) return bad("0 to 255");
    *field = static_cast<std::uint8_t>(n);
    return true;
  };
  auto signed_byte = [&](std::int8_t* field) {
    if (!ParseNumber(value, INT8_MIN, INT8_MAX, &n)) return bad("-128 to 127");
    *field = static_cast<std::int8_t>(n);
    return true;
  };

  if (key == "length") {
    if (!ParseNumber(value, 0, 255, &n) || (n != kStatusLengthBasic && n != kStatusLength19 && n != kStatusLength31)) {
      return bad("16, 41 or 54");
    }
    status_.length = static_cast<std::uint32_t>(n);
    // Fills in the kind only while it is 0; a kind that was already chosen stays, and a later
    // mixer-kind assignment still replaces this one.
    if (status_.length == kStatusLength31 && status_.mixer_kind == 0) status_.mixer_kind = kMixerKind31;
    return true;
  }
  if (key == "mixer-length") {
    if (!ParseNumber(value, 0, 255, &n) || (n != kMixerLength19 && n != kMixerLengthKind)) return bad("20 or 38");
    mixer_length_ = static_cast<std::uint32_t>(n);
    // From here on the chosen length holds even if the mixer kind changes, because BuildMixer
    // stops deriving it.
    mixer_length_set_ = true;
    return true;
  }
  if (key == "lock") {
    if (value == "none") {
      status_.lock_code_present = false;
      status_.lock_code.clear();
      return true;
    }
    // The code is checked and kept as text, so leading zeros survive: "0042" stays four
    // characters.
    if (value.size() != 4 || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return bad("four digits or 'none'");
    }
    status_.lock_code_present = true;
    status_.lock_code = std::string(value);
    return true;
  }
  if (key == "transport") return byte(&status_.transport_switch);
  if (key == "queue-edit") return byte(&status_.queue_edit_switch);
  if (key == "keyboard") return byte(&status_.keyboard_mode);
  if (key == "picture-switch") return byte(&status_.picture_switch);
  if (key == "picture-filter") return byte(&status_.picture_filter);
  if (key == "index-mode") return byte(&status_.index_mode);
  if (key == "features") return byte(&status_.feature_bits);
  if (key == "pitch") return signed_byte(&status_.pitch);
  if (key == "tempo") return signed_byte(&status_.tempo);
  if (key == "vocal") return signed_byte(&status_.vocal);
  if (key == "stored31") return signed_byte(&status_.stored31);
  if (key == "mixer-kind") return byte(&status_.mixer_kind);
  if (key == "mixer-selection") return byte(&status_.mixer_selection);
  if (key == "mixer-value") {
    if (!ParseNumber(value, 0, UINT32_MAX, &n)) return bad("a 32-bit number");
    status_.mixer_value = static_cast<std::uint32_t>(n);
    return true;
  }
  if (key == "levels") {
    std::size_t i = 0;
    // The <= gives a trailing comma one more, empty piece, which ParseNumber refuses; an empty
    // list fails the same way. For "5,-3", at goes 0, 2, 5 and the loop ends with slots 0 and 1
    // set. Slots past the end of the list keep their state.
    for (std::size_t at = 0; at <= value.size(); ++i) {
      std::size_t comma = std::min(value.find(',', at), value.size());
      if (i >= levels_.size() || !ParseNumber(value.substr(at, comma - at), INT8_MIN, INT8_MAX, &n)) {
        return bad("up to 31 numbers from -128 to 127 separated by commas");
      }
      levels_[i] = static_cast<std::int8_t>(n);
      level_set_[i] = true;
      at = comma + 1;
    }
    return true;
  }
  if (key.substr(0, 6) == "level.") {
    long long index = 0;
    if (!ParseNumber(key.substr(6), 0, static_cast<long long>(levels_.size()) - 1, &index)) {
      *error = "no mixer level '" + std::string(key) + "' (level.0 to level.30)";
      return false;
    }
    level_set_[static_cast<std::size_t>(index)] = true;
    return signed_byte(&levels_[static_cast<std::size_t>(index)]);
  }
  *error = "unknown status key '" + std::string(key) + "'";
  return false;
}

// True means the command was recognised, not that a value changed: a pitch already at the limit
// still returns true.
bool RoomStatus::ApplyCommand(std::uint16_t command, std::uint16_t argument) {
  int steps = argument == 0 ? 1 : argument;
  auto shift = [&](std::int8_t* field, int by) {
    *field = static_cast<std::int8_t>(std::clamp(*field + by, -kShiftLimit, kShiftLimit));
    return true;
  };
  switch (command) {
    case kCmdPitchUp:
      return shift(&status_.pitch, steps);
    case kCmdPitchDown:
      return shift(&status_.pitch, -steps);
    case kCmdTempoUp:
      return shift(&status_.tempo, steps);
    case kCmdTempoDown:
      return shift(&status_.tempo, -steps);
    case kCmdVocal:
      if (argument > 2) return false;
      status_.vocal = static_cast<std::int8_t>(argument);
      return true;
    case kCmdRecord:
      // Recording, staff call and light preset are kept as mixer levels, so a mixer reset returns
      // them to their defaults too.
      SetLevel(kSlotRecording, argument != 0 ? 1 : 0);
      return true;
    case kCmdStaffCall:
      SetLevel(kSlotStaffCall, argument != 0 ? 1 : 0);
      return true;
    case kCmdLightPreset:
      if (argument > 4) return false;
      SetLevel(kSlotLightPreset, argument);
      return true;
    case kCmdMixerReset:
      // Clearing the flags is enough, as Level ignores stored numbers without one. Pitch, tempo,
      // vocal and the music source are not levels and stay as they are.
      level_set_.fill(false);
      return true;
    default:
      // The source commands form one consecutive range, and the offset from its first code is the
      // selection stored.
      if (command >= kCmdSourceBgm && command <= kCmdSourceIn2) {
        status_.mixer_selection = static_cast<std::uint8_t>(command - kCmdSourceBgm);
        return true;
      }
      return ApplyChannelCommand(command, argument);
  }
}

std::string RoomStatus::BuildStatus() const {
  // Works on a copy, so the appended levels do not pile up in status_ from one call to the next.
  StatusReply s = status_;
  s.has_mixer = s.length != kStatusLengthBasic;
  for (std::size_t i = 0; i < levels_.size(); ++i) s.levels.push_back(Level(i));
  return BuildStatusReply(s);
}

std::string RoomStatus::BuildMixer() const {
  MixerReply m;
  // Without a chosen length: 38 for the 31-level mixer, which only that
  // length carries, 20 otherwise.
  m.length =
      mixer_length_set_ ? mixer_length_ : (status_.mixer_kind == kMixerKind31 ? kMixerLengthKind : kMixerLength19);
  m.kind_present = m.length == kMixerLengthKind;
  m.kind = static_cast<std::int8_t>(status_.mixer_kind);
  // The length and kind must be filled in before this point, because the reply is asked here which
  // mixer it describes.
  m.selection_present = !m.thirty_one_level();
  m.selection = static_cast<std::int8_t>(status_.mixer_selection);
  for (std::size_t i = 0; i < levels_.size(); ++i) m.levels.push_back(Level(i));
  // All 31 levels were collected above; the smaller mixer's reply carries just the leading
  // kMixerLevels19 of them.
  if (!m.thirty_one_level()) m.levels.resize(kMixerLevels19);
  return BuildMixerReply(m);
}

// Returns a string literal, valid for the whole run. The text is written by hand, so a key, range
// or default changed in Set or the constructor has to be changed here as well.
const char* StatusKeysHelp() {
  return "      length=16|41|54      status reply length (the same as --status-length)\n"
         "      mixer-length=20|38   mixer reply length (default 38 for mixer kind 2, else 20)\n"
         "      lock=DDDD|none       lock code of four digits, or none (the default)\n"
         "      transport=N          transport bar shown (not 0; default 1)\n"
         "      queue-edit=N         queue rows can be edited (not 0; default 1)\n"
         "      keyboard=N           keyboard mode: 0 none, 2 the system keyboard, else the\n"
         "                           client's own (default 1)\n"
         "      picture-switch=N     shared-picture switch\n"
         "      picture-filter=N     shared-picture filter: 0 point, 1 linear, else anisotropic\n"
         "      index-mode=N         index mode 0 to 6\n"
         "      features=N           bit 0 mixer tab, bit 1 staff-call button, bit 2 recording\n"
         "      pitch=N tempo=N      signed shifts\n"
         "      vocal=N              0 stereo, 1 left, 2 right\n"
         "      stored31=N           the signed byte at +31\n"
         "      mixer-kind=N         2 is the 31-level mixer (set by length=54 when 0)\n"
         "      mixer-selection=N    music source of the 19-channel mixer, 0 to 2\n"
         "      mixer-value=N        bit i: row i of the mixer table is offered (default all)\n"
         "      levels=a,b,...       mixer levels from level 0 (default: the channel table's\n"
         "                           defaults of the mixer kind, 0 for other slots)\n"
         "      level.I=N            one mixer level, I from 0 to 30\n"
         "      Numbers are decimal or 0x hexadecimal.\n";
}

}  // namespace playersim
