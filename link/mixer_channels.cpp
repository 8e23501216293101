/*
 * Holds the fixed rows of the two mixers and answers lookups over them by a linear scan.
 * MixerTable picks the table for the lookup by format, while each command lookup scans its own
 * table, because the 19-channel commands fold a direction or a level into the number and the
 * 31-level ones do not. The returned pointers refer to constant tables, so callers may keep them
 * and must not free them.
 */
#include "link/mixer_channels.h"

namespace {

// Slot, format and row position are the same number here. Commands are even, which leaves each C +
// 1 free for raising.
constexpr MixerChannel kTable19[kMixerRows19] = {
    {u"Master", true, 0, -61, 0, 0x210, 0, 0},      {u"Balance", true, 20, 0, 40, 0x244, 1, 1},
    {u"Music", true, -30, -61, 0, 0x212, 2, 2},     {u"MIC", true, -18, -51, 12, 0x218, 3, 3},
    {u"Effect", true, -24, -61, 0, 0x220, 4, 4},    {u"Sub", false, -16, -41, 20, 0x214, 5, 5},
    {u"Center", false, -20, -61, 0, 0x216, 6, 6},   {u"MIC 1", true, -20, -51, 12, 0x222, 7, 7},
    {u"MIC 2", true, -20, -51, 12, 0x224, 8, 8},    {u"MIC 3", false, -20, -51, 12, 0x226, 9, 9},
    {u"MIC 4", false, -20, -51, 12, 0x228, 10, 10}, {u"MIC 5", false, -20, -51, 12, 0x230, 11, 11},
    {u"Echo", true, -7, -61, 0, 0x232, 12, 12},     {u"Reverb", true, -15, -61, 0, 0x234, 13, 13},
    {u"L Delay", false, 0, 0, 50, 0x236, 14, 14},   {u"R Delay", false, 0, 0, 50, 0x238, 15, 15},
    {u"C Delay", false, 0, 0, 50, 0x240, 16, 16},   {u"S Delay", false, 0, 0, 50, 0x242, 17, 17},
    {u"Pitch", false, 7, 0, 14, 0x250, 18, 18},
};

// Each command is 0x280 plus the slot. From Mic #4 on the slot runs ahead of the format: that row
// has slot 16 and format 13.
constexpr MixerChannel kTable31[kMixerRows31] = {
    {u"Volume", true, 100, 0, 100, 0x280, 0, 0},       {u"Low EQ 1", false, 50, 0, 100, 0x281, 1, 1},
    {u"Med EQ 1", false, 50, 0, 100, 0x282, 2, 2},     {u"High EQ 1", false, 50, 0, 100, 0x283, 3, 3},
    {u"Radio Mic #1", true, 100, 0, 100, 0x284, 4, 4}, {u"Low EQ 2", false, 50, 0, 100, 0x285, 5, 5},
    {u"Med EQ 2", false, 50, 0, 100, 0x286, 6, 6},     {u"High EQ 2", false, 50, 0, 100, 0x287, 7, 7},
    {u"Radio Mic #2", true, 100, 0, 100, 0x288, 8, 8}, {u"Low EQ 3", false, 50, 0, 100, 0x289, 9, 9},
    {u"Med EQ 3", false, 50, 0, 100, 0x28a, 10, 10},   {u"High EQ 3", false, 50, 0, 100, 0x28b, 11, 11},
    {u"Mic #3", true, 100, 0, 100, 0x28c, 12, 12},     {u"Mic #4", true, 100, 0, 100, 0x290, 16, 13},
    {u"Mic #5", true, 100, 0, 100, 0x294, 20, 14},
};

}  // namespace

std::span<const MixerChannel> MixerTable(bool thirty_one_level) {
  if (thirty_one_level) return kTable31;
  return kTable19;
}

const MixerChannel* MixerChannelByFormat(bool thirty_one_level, int format) {
  for (const MixerChannel& c : MixerTable(thirty_one_level)) {
    if (c.format == format) return &c;
  }
  return nullptr;
}

const MixerChannel* MixerChannelByCommand19(std::uint16_t command, bool* raise) {
  for (const MixerChannel& c : kTable19) {
    if (c.format == kFormatPitch) {
      // With command 0x250 and maximum 14 this row owns 0x250 to 0x25e, so 0x257 means level 7.
      // Under the rule below, 0x251 would count as a raise.
      if (command >= c.command && command <= c.command + c.maximum) {
        *raise = false;
        return &c;
      }
      continue;
    }
    if (command == c.command || command == c.command + 1) {
      *raise = command != c.command;
      return &c;
    }
  }
  // *raise keeps its earlier value here, so it may be read only after a match.
  return nullptr;
}

const MixerChannel* MixerChannelByCommand31(std::uint16_t command) {
  for (const MixerChannel& c : kTable31) {
    if (c.command == command) return &c;
  }
  return nullptr;
}
