/*
 * Drives the pitch and tempo sliders and the vocal radios of the settings popup in both
 * directions. A touch moves the control and sends a player command; a status from the player moves
 * the controls and sends nothing. Pitch and tempo share one set of helpers, and a ShiftControls
 * constant tells them which control ids, offset and commands to use. The values last reported by
 * the player, read through LinkView, are the base a slider's move is measured from.
 */
#include "features/mixer/player_controls.h"

#include <algorithm>
#include <cstdio>

#include "link/player_commands.h"
#include "link/server_link.h"
#include "shell/mainframe.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/radio_button.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"
#include "ui/translations.h"

namespace {

struct ShiftControls {
  bool pitch;
  int slider, label, offset, maximum;
  std::u16string_view caption;
};
constexpr ShiftControls kPitch{
    true, IDC_SETTINGS_PITCH, IDC_SETTINGS_PITCH_LABEL, kPitchSliderOffset, kPitchSliderMax, u"Pitch"};
constexpr ShiftControls kTempo{
    false, IDC_SETTINGS_TEMPO, IDC_SETTINGS_TEMPO_LABEL, kTempoSliderOffset, kTempoSliderMax, u"Tempo"};

int Reported(CSonglistView& view, const ShiftControls& c) {
  return c.pitch ? view.LinkView().pitch : view.LinkView().tempo;
}

void SetLabel(CSonglistView& view, const ShiftControls& c, int value) {
  if (CDXUTStatic* label = view.m_screen.settingsPopup.GetStatic(c.label)) label->SetText(ShiftLabel(c.caption, value));
}

// The distance is measured from the reported value, not from the slider's previous position. A
// pitch slider at 9 means 9 - 6 = 3, and with 1 reported SliderCommand gets 3 and 1.
void SliderChanged(CSonglistView& view, const ShiftControls& c) {
  CDXUTSlider* slider = view.m_screen.settingsPopup.GetSlider(c.slider);
  if (slider == nullptr) return;
  const int value = slider->GetValue() - c.offset;
  SetLabel(view, c, value);
  std::uint16_t command = 0, steps = 0;
  if (SliderCommand(c.pitch, value, Reported(view, c), &command, &steps)) SendPlayerCommand(view, command, steps);
}

// The command goes out before the slider is looked up, so a missing slider does not stop it.
void Step(CSonglistView& view, const ShiftControls& c, int direction) {
  const std::uint16_t command =
      c.pitch ? (direction > 0 ? kCmdPitchUp : kCmdPitchDown) : (direction > 0 ? kCmdTempoUp : kCmdTempoDown);
  SendPlayerCommand(view, command, 0);
  CDXUTSlider* slider = view.m_screen.settingsPopup.GetSlider(c.slider);
  if (slider == nullptr) return;
  // The move is the control's own: no further command for it.
  slider->SetValue(std::clamp(slider->GetValue() + (direction > 0 ? 1 : -1), 0, c.maximum));
  // Read back from the slider after the clamp, so label and slider agree at both ends.
  SetLabel(view, c, slider->GetValue() - c.offset);
}

void Refresh(CSonglistView& view, const ShiftControls& c) {
  const int value = Reported(view, c);
  SetLabel(view, c, value);
  if (CDXUTSlider* slider = view.m_screen.settingsPopup.GetSlider(c.slider)) {
    slider->SetValue(std::clamp(value + c.offset, 0, c.maximum));
  }
}

}  // namespace

// The longest int gives " (-2147483648)", 14 characters and the terminator, which fits digits. The
// output is plain ASCII, so widening it one char at a time is enough.
std::u16string ShiftLabel(std::u16string_view caption, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, " (%d)", value);
  std::u16string text = Translate(caption);
  for (const char* p = digits; *p != '\0'; ++p) text.push_back(static_cast<char16_t>(*p));
  return text;
}

int SendPlayerCommand(CSonglistView& view, std::uint16_t command, std::uint16_t argument) {
  CServerLink* link = view.frame() != nullptr ? view.frame()->link() : nullptr;
  return link != nullptr ? link->PlayerCommand(command, argument) : 0;
}

void PitchSliderChanged(CSonglistView& view) { SliderChanged(view, kPitch); }
void TempoSliderChanged(CSonglistView& view) { SliderChanged(view, kTempo); }
void StepPitch(CSonglistView& view, int direction) { Step(view, kPitch, direction); }
void StepTempo(CSonglistView& view, int direction) { Step(view, kTempo, direction); }

void ChooseVocal(CSonglistView& view, int channel) {
  if (channel < 0 || channel > 2) return;
  SendPlayerCommand(view, kCmdVocal, static_cast<std::uint16_t>(channel));
}

// A hidden popup is skipped because OpenSettingsPopup fills the same controls when it opens.
void RefreshPlayerControls(CSonglistView& view) {
  if (!view.m_screen.settingsPopup.GetVisible()) return;
  Refresh(view, kPitch);
  Refresh(view, kTempo);
  const int vocal = view.LinkView().vocal;
  // Another value would give the id of a control outside the three radios, so the selection then
  // stays as it is.
  if (vocal >= 0 && vocal <= 2) {
    if (CDXUTRadioButton* radio = view.m_screen.settingsPopup.GetRadioButton(IDC_SETTINGS_STEREO + vocal)) {
      radio->SetChecked(true);
    }
  }
}
