// The player's pitch, tempo and vocal channel as the settings popup sets
// them: pitch sliders run 0 to 12 (pitch + 6), tempo sliders 0 to 20
// (tempo + 10), their labels "%s (%d)" of the translated "Pitch" or "Tempo"
// and the value. A slider moved sends pitch/tempo up or down by the distance
// from the value the player last reported; "-" and "+" send the command with
// argument 0 and move the slider one step; the vocal radio sends 0x10c.
//
// Window thread only. Without a link nothing is sent; the controls still move.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CSonglistView;

inline constexpr int kPitchSliderOffset = 6, kPitchSliderMax = 12;
inline constexpr int kTempoSliderOffset = 10, kTempoSliderMax = 20;

// "%s (%d)" of the translated caption ("Pitch" or "Tempo") and value.
std::u16string ShiftLabel(std::u16string_view caption, int value);

// Sends PKT_PLAYER_CMD through the frame's link; 0 when the link is down.
int SendPlayerCommand(CSonglistView& view, std::uint16_t command, std::uint16_t argument);

// Slider 47 or 48 changed.
void PitchSliderChanged(CSonglistView& view);
void TempoSliderChanged(CSonglistView& view);
// "-" (direction -1: 53, 55) and "+" (+1: 54, 56).
void StepPitch(CSonglistView& view, int direction);
void StepTempo(CSonglistView& view, int direction);
// Radio 50, 51 or 52: channel 0 stereo, 1 left, 2 right.
void ChooseVocal(CSonglistView& view, int channel);
// After a room status, while the settings popup shows: labels, sliders and
// the vocal radio from the reported values. Nothing is sent.
void RefreshPlayerControls(CSonglistView& view);
