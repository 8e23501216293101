// The room mixer on the screen: the mixer list of the offered channels
// ("name|level|format" lines, the list of the mixer page), the level texts,
// the mute toggle with its memory, the sliders and "-"/"+" of the rows, the
// reset, the music source of the 19-channel mixer, and the 31-level mixer's
// panel (six sliders, light presets, Record and Call). The channel tables are
// link/mixer_channels.h.
//
// A line index outside the mixer list stops an operation before anything
// changes. Without a link the controls and the list change and nothing is
// sent. The mute memory (the view's m_muteMemory, by format number) lives as
// long as the view. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/mixer_channels.h"

class CSonglistView;
struct MixerState;

inline constexpr unsigned kMarkRed = 0xFFFF0000;
inline constexpr unsigned kMarkYellow = 0xFFFFFF00;
inline constexpr unsigned kMixerTextNormal = 0xFFFFFFFF;

struct MixerLine {
  std::u16string name;
  int level = 0;
  int format = 0;
};
// False when the line has no name or its numbers cannot be read.
bool ParseMixerLine(std::u16string_view line, MixerLine* out);
std::u16string MixerLineText(const MixerLine& line);

// The level text of a format (see the two mixers' rules in the .cpp).
std::u16string MixerLevelText(bool thirty_one_level, int format, int level);
// The level the mute toggle sets.
int MuteLevel(bool thirty_one_level, int format);

// How a level change came about: a slider or the mute toggle, or "-"/"+".
enum class LevelSource { kSet, kMinus, kPlus };
struct LevelCommand {
  std::uint16_t command = 0;
  std::uint16_t argument = 0;
};
// The command that tells the player about a change of channel c from old_level
// to new_level; false when nothing is to be sent (no steps).
bool LevelChangeCommand(bool thirty_one_level, const MixerChannel& c, int old_level, int new_level, LevelSource source,
                        LevelCommand* out);

// The frame's mixer state (an empty one without a link).
MixerState& ViewMixer(CSonglistView& view);

// Fills the mixer list when it is empty and makes it the list of the mixer
// page (mode 10, first row at the top, nothing selected); then the source
// caption (19 channels) or the panel's marks (31 levels).
void BuildMixerList(CSonglistView& view);
// The level text; with row not -1 the row's slider (120 + row, on the mixer
// panel with the 31-level mixer, else on the list panel) also gets the table
// range of the format and the level.
std::u16string FormatLevel(CSonglistView& view, int format, int level, int row);
// Row r of the list panel (its line: scroll position + r).
void ToggleMute(CSonglistView& view, int row);
// Slider 120 + row changed; panel 0 the list panel, 1 the mixer panel.
void SliderReleased(CSonglistView& view, int row, int panel);
// "-" (direction -1, 130 + row) and "+" (+1, 140 + row).
void StepLevel(CSonglistView& view, int row, int direction);
// Title button on the 19-channel mixer page: every line to its default,
// 0x271 sent, the home page.
void ResetMixer(CSonglistView& view);
// Button 155 on the 19-channel mixer page.
void NextMusicSource(CSonglistView& view);
// The 31-level mixer panel: presets 61 to 64 (1 to 4) and 65 (0), Record, Call.
void ChooseLightPreset(CSonglistView& view, int preset);
void ToggleRecording(CSonglistView& view);
void ToggleStaffCall(CSonglistView& view);
// The red and yellow marks of presets, Call and Record from the report.
void MarkMixerPanel(CSonglistView& view);
// After a mixer report on the mixer page.
void RefreshMixerPage(CSonglistView& view);
// Writes the mixer rows of the list panel (panel 0) or mixer panel (1) when
// the page's rows were marked to be drawn again (last drawn index -1).
void FillMixerRows(CSonglistView& view, int panel);
