/*
 * Turns the player's mixer channels into rows on screen, and changes to those rows into player
 * commands. The rows live as "name|level|format" text in the link view's mixer list:
 * BuildMixerList fills it, the row handlers parse a line, write its new level back and send the
 * command, and FillMixerRows draws it. ViewMixer's state tells two kinds of mixer apart, one sent
 * absolute levels and one sent mostly steps. Drawing is skipped while m_lastDrawn equals the first
 * line to show, so code that changes a line must set it to -1.
 */
#include "features/mixer/mixer_panel.h"

#include <cstdio>
#include <cstdlib>

#include "features/mixer/player_controls.h"
#include "link/link_state.h"
#include "link/player_commands.h"
#include "link/server_link.h"
#include "shell/mainframe.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/check_box.h"
#include "ui/toolkit/image_button.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"

namespace {

// The cast through unsigned char keeps a byte above 0x7F from being sign-extended into a unit such
// as 0xFF80.
std::u16string Ascii(const char* text) {
  std::u16string out;
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

// Takes an optional sign and then digits only; an empty text or a lone sign fails, and out is
// written only on success. The bound is tested before each multiplication, so the largest value
// accepted is 1000009 and a 32-bit long cannot overflow.
bool ReadInt(std::u16string_view text, int* out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i == text.size()) return false;
  long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9' || value > 100000) return false;
    value = value * 10 + (text[i] - u'0');
  }
  *out = static_cast<int>(negative ? -value : value);
  return true;
}

// Levels count half decibels: -20 reads "-10.0dB" and 3 reads "+1.5dB".
std::u16string Decibels(int level) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.1fdB", level * 0.5);
  return Ascii(text);
}

bool ThirtyOne(CSonglistView& view) { return ViewMixer(view).thirty_one_level != 0; }

CListState& State(CSonglistView& view) { return view.Catalogue().ActiveListState(); }

std::vector<std::u16string>& Lines(CSonglistView& view) { return view.LinkView().mixer_list.lines; }

bool MixerPageShows(CSonglistView& view) { return State(view).m_pageMode == kPageMixer; }

// The line of a row: list offset + row, plus the scroll position on the list
// panel (the mixer panel does not scroll). -1 outside the mixer list.
int LineIndex(CSonglistView& view, int row, int panel) {
  const int index = State(view).m_baseOffset + row + (panel == 0 ? view.ScrollPosition() : 0);
  return index >= 0 && index < static_cast<int>(Lines(view).size()) ? index : -1;
}

bool ReadLine(CSonglistView& view, int index, MixerLine* line) {
  return index >= 0 && index < static_cast<int>(Lines(view).size()) &&
         ParseMixerLine(Lines(view)[static_cast<std::size_t>(index)], line);
}

// Does not check the index, so call it only after ReadLine succeeded for the same one. Setting
// m_lastDrawn to -1 makes the next FillMixerRows draw the new level although the page has not
// scrolled.
void WriteLine(CSonglistView& view, int index, const MixerLine& line) {
  Lines(view)[static_cast<std::size_t>(index)] = MixerLineText(line);
  State(view).m_lastDrawn = -1;
}

// The memory is kept per format, not per row, so it still fits its channel after scrolling.
// Formats without a slot give null, which callers must test.
int* MuteMemory(CSonglistView& view, int format) {
  return format >= 0 && format < kMuteMemorySlots ? &view.m_muteMemory[static_cast<std::size_t>(format)] : nullptr;
}

void Send(CSonglistView& view, const MixerChannel& c, int old_level, int new_level, LevelSource source) {
  LevelCommand command;
  if (LevelChangeCommand(ThirtyOne(view), c, old_level, new_level, source, &command)) {
    SendPlayerCommand(view, command.command, command.argument);
  }
}

void SetTextColour(CDXUTControl* control, unsigned colour) {
  if (control == nullptr) return;
  if (CDXUTElement* e = control->GetElement(0)) {
    for (int state : {DXUT_STATE_NORMAL, DXUT_STATE_FOCUS, DXUT_STATE_MOUSEOVER, DXUT_STATE_PRESSED}) {
      e->FontColor.States[state] = colour;
    }
    // Current is the colour DXUT draws with and blends towards the state's colour; setting it too
    // makes the change show at once instead of fading in.
    e->FontColor.Current = colour;
  }
}

void SetPressedColour(CDXUTControl* control, unsigned colour) {
  if (control == nullptr) return;
  // Only the pressed state changes, so the button's other states keep their colours. FillMixerRows
  // marks a muted channel this way.
  if (CDXUTElement* e = control->GetElement(0)) e->FontColor.States[DXUT_STATE_PRESSED] = colour;
}

void SetStatic(CSongDXUTDialog& dialog, int id, const std::u16string& text) {
  if (CDXUTStatic* s = dialog.GetStatic(id)) s->SetText(text);
}

void ShowControl(CDXUTControl* control, bool shown) {
  if (control != nullptr) control->SetVisible(shown);
}

void SourceCaption(CSonglistView& view) {
  if (CDXUTButton* b = view.m_screen.listPanel.GetButton(IDC_LIST_SAVE)) {
    b->SetText(MixerLevelText(false, kFormatMusicSource, ViewMixer(view).selection));
  }
}

}  // namespace

// Needs a name that is not empty and two numbers; anything after a third '|' is ignored.
// "Echo|-12|4" gives level -12 and format 4. The result is built in a local, so a line that fails
// leaves out untouched.
bool ParseMixerLine(std::u16string_view line, MixerLine* out) {
  const std::size_t a = line.find(u'|');
  if (a == std::u16string_view::npos || a == 0) return false;
  const std::size_t b = line.find(u'|', a + 1);
  if (b == std::u16string_view::npos) return false;
  MixerLine l;
  l.name = std::u16string(line.substr(0, a));
  const std::size_t c = line.find(u'|', b + 1);
  if (!ReadInt(line.substr(a + 1, b - a - 1), &l.level) ||
      !ReadInt(line.substr(b + 1, c == std::u16string_view::npos ? std::u16string_view::npos : c - b - 1), &l.format)) {
    return false;
  }
  *out = std::move(l);
  return true;
}

// The inverse of ParseMixerLine. The name is written as it is and so must not contain '|', or the
// numbers would be read from the wrong fields.
std::u16string MixerLineText(const MixerLine& line) {
  char numbers[40];
  std::snprintf(numbers, sizeof numbers, "|%d|%d", line.level, line.format);
  return line.name + Ascii(numbers);
}

std::u16string MixerLevelText(bool thirty_one_level, int format, int level) {
  char text[32];
  if (thirty_one_level) {
    // On this kind of mixer a level is a percentage with 0 as mute; formats outside 0 to 23 have
    // no text.
    if (format < 0 || format >= 24) return {};
    if (level == 0) return u"Mute";
    std::snprintf(text, sizeof text, "%d %%", level);
    return Ascii(text);
  }
  switch (format) {
    case kFormatBalance:
      // The number is the distance from 20 in steps of 5 %: below the centre, level 10 reads "R
      // 50%"; above it, level 30 reads "L 50%".
      if (level < kBalanceCentre) {
        std::snprintf(text, sizeof text, "R %d%c", 100 - 5 * level, '%');
      } else if (level == kBalanceCentre) {
        std::snprintf(text, sizeof text, "LR100%c", '%');
      } else {
        std::snprintf(text, sizeof text, "L %d%c", 5 * level - 100, '%');
      }
      return Ascii(text);
    case 14:
    case 15:
    case 16:
    case 17:
      // Levels are tenths of a millisecond: 25 reads "+2.5ms".
      std::snprintf(text, sizeof text, "%+.1fms", level * 0.1);
      return Ascii(text);
    case kFormatPitch:
      // Level 7 is the unchanged pitch and reads " 0"; 5 reads "b2" and 9 reads "#2".
      std::snprintf(text, sizeof text, "%c%d", level <= 6 ? 'b' : level == 7 ? ' ' : '#', std::abs(level - 7));
      return Ascii(text);
    case kFormatMusicSource:
      if (level == 0) return u"BGM";
      if (level == 1) return u"IN1";
      if (level == 2) return u"IN2";
      return {};
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
      // Volumes and microphones: their mute level reads "Mute".
      return level == MuteLevel(false, format) ? u"Mute" : Decibels(level);
    default:
      return {};
  }
}

// The level ToggleMute moves a channel to, in the channel's own units. For balance, pitch and the
// millisecond formats it is the neutral position rather than silence. The remaining channels have
// floors of -41, -51 or -61, which MixerLevelText shows as "Mute", so both must use this function
// to agree.
int MuteLevel(bool thirty_one_level, int format) {
  if (thirty_one_level || format > kFormatPitch) return 0;
  switch (format) {
    case kFormatBalance:
      return kBalanceCentre;
    case 3:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
      return -51;
    case 5:
      return -41;
    case 14:
    case 15:
    case 16:
    case 17:
      return 0;
    case kFormatPitch:
      return 7;
    default:
      return -61;
  }
}

// Works out the command without sending it; false means there is nothing to send. The thirty-one
// level mixer takes the new level itself as argument. The other kind has a command for down and
// the next number for up, with a count of steps as argument, or 0 for a single button press.
bool LevelChangeCommand(bool thirty_one_level, const MixerChannel& c, int old_level, int new_level, LevelSource source,
                        LevelCommand* out) {
  if (thirty_one_level) {
    if (new_level < 0) return false;
    *out = {c.command, static_cast<std::uint16_t>(new_level)};
    return true;
  }
  // Pitch has one command per position, counted up from c.command, and the argument tells a level
  // set directly (1) from a button step (0). A negative level would give a command below the
  // channel's own and is refused.
  if (c.format == kFormatPitch) {
    if (new_level < 0) return false;
    *out = {static_cast<std::uint16_t>(c.command + new_level),
            static_cast<std::uint16_t>(source == LevelSource::kSet ? 1 : 0)};
    return true;
  }
  if (source == LevelSource::kMinus) {
    *out = {c.command, 0};
    return true;
  }
  if (source == LevelSource::kPlus) {
    *out = {static_cast<std::uint16_t>(c.command + 1), 0};
    return true;
  }
  // From -10 to -4 this gives c.command + 1 with 6 steps, and from -4 to -10 c.command with 6. An
  // unchanged level gives no command.
  const int steps = std::abs(new_level - old_level);
  if (steps == 0) return false;
  *out = {static_cast<std::uint16_t>(new_level > old_level ? c.command + 1 : c.command),
          static_cast<std::uint16_t>(steps)};
  return true;
}

// With a link this is the link's live state, so a write through the reference is seen by every
// later reader. Without one it is a shared stand-by that is reset on each call: callers need no
// null check, but nothing written to it lasts.
MixerState& ViewMixer(CSonglistView& view) {
  static MixerState none;
  CServerLink* link = view.frame() != nullptr ? view.frame()->link() : nullptr;
  if (link != nullptr) return link->state().mixer;
  none.Reset();
  return none;
}

void BuildMixerList(CSonglistView& view) {
  const MixerState& m = ViewMixer(view);
  const bool thirty_one = m.thirty_one_level != 0;
  std::vector<std::u16string>& lines = Lines(view);
  // Lines already there are kept, with the levels changed on them; only an empty list is filled
  // from the table.
  if (lines.empty()) {
    const auto table = MixerTable(thirty_one);
    for (std::size_t i = 0; i < table.size(); ++i) {
      const MixerChannel& c = table[i];
      bool offered = c.offered;
      int level = c.default_level;
      // Once the player has reported its mixer, its values replace the table's defaults. The two
      // lookups differ: the bit is chosen by the channel's place in the table, the level by its
      // slot, so reordering the table changes which channels are offered.
      if (m.kind != 0) {
        offered = ((m.value >> i) & 1u) != 0;
        level = m.levels[static_cast<std::size_t>(c.slot)];
      }
      if (offered) lines.push_back(MixerLineText({std::u16string(c.name), level, c.format}));
    }
  }
  // With no channel to offer, the page on screen stays as it is.
  if (lines.empty()) return;
  CListState& state = State(view);
  state.m_pageMode = kPageMixer;
  state.m_list = &view.LinkView().mixer_list;
  state.m_groupText.clear();
  state.m_baseOffset = 0;
  state.m_lineCount = static_cast<int>(lines.size());
  state.m_selectedRow = -1;
  state.m_lastDrawn = -1;
  view.SetScrollRange(static_cast<int>(lines.size()));
  view.SetScrollPosition(0);
  if (!thirty_one) {
    SourceCaption(view);
  } else if (m.level_count > 25) {
    MarkMixerPanel(view);
  }
}

// Besides giving the text, a row other than -1 also sets that row's slider. The range goes first,
// so that the level is set within this channel's range and not the one left by the channel shown
// there before. Pass -1 when only the text is wanted.
std::u16string FormatLevel(CSonglistView& view, int format, int level, int row) {
  const bool thirty_one = ThirtyOne(view);
  if (row != -1) {
    CSongDXUTDialog& dialog = thirty_one ? view.m_screen.mixerPanel : view.m_screen.listPanel;
    const MixerChannel* c = MixerChannelByFormat(thirty_one, format);
    CDXUTSlider* slider = dialog.GetSlider(IDC_LIST_ROW_SLIDER + row);
    if (c != nullptr && slider != nullptr) {
      slider->SetRange(c->minimum, c->maximum);
      slider->SetValue(level);
    }
  }
  return MixerLevelText(thirty_one, format, level);
}

// The first press remembers the level and goes to the mute level, the second goes back. A format 3
// line at -20 keeps -20, moves to -51 and sends 31 steps down; the next press sends 31 steps up
// and clears the memory. Does nothing on the thirty-one level mixer.
void ToggleMute(CSonglistView& view, int row) {
  if (ThirtyOne(view)) return;
  const int index = LineIndex(view, row, 0);
  MixerLine line;
  if (!ReadLine(view, index, &line)) return;
  const MixerChannel* c = MixerChannelByFormat(false, line.format);
  int* memory = MuteMemory(view, line.format);
  if (c == nullptr || memory == nullptr) return;
  int n = 0;
  if (*memory == kMuteNothing) {
    *memory = line.level;
    n = MuteLevel(false, line.format);
  } else {
    n = *memory;
    *memory = kMuteNothing;
  }
  LevelCommand command;
  if (!LevelChangeCommand(false, *c, line.level, n, LevelSource::kSet, &command)) return;
  SendPlayerCommand(view, command.command, command.argument);
  line.level = n;
  WriteLine(view, index, line);
  State(view).m_selectedRow = -1;
}

// Handles both a drag in progress and its end. The stored line keeps the old level until the
// slider is let go, since the steps to send are counted from it.
void SliderReleased(CSonglistView& view, int row, int panel) {
  const bool thirty_one = ThirtyOne(view);
  CSongDXUTDialog& dialog = panel == 0 ? view.m_screen.listPanel : view.m_screen.mixerPanel;
  CDXUTSlider* slider = dialog.GetSlider(IDC_LIST_ROW_SLIDER + row);
  const int index = LineIndex(view, row, panel);
  MixerLine line;
  if (slider == nullptr || !ReadLine(view, index, &line)) return;
  const MixerChannel* c = MixerChannelByFormat(thirty_one, line.format);
  if (c == nullptr) return;
  // While the slider is held only the text follows it; row -1 keeps FormatLevel from setting the
  // slider under the customer's finger.
  if (slider->IsPressed()) {
    SetStatic(dialog, IDC_LIST_ROW_TITLE + row, FormatLevel(view, line.format, slider->GetValue(), -1));
    return;
  }
  const int n = slider->GetValue();
  if (n == line.level) return;
  // A level chosen by hand replaces the one kept by a mute, so the next ToggleMute mutes instead
  // of going back to it.
  if (int* memory = MuteMemory(view, line.format)) *memory = kMuteNothing;
  Send(view, *c, line.level, n, LevelSource::kSet);
  line.level = n;
  WriteLine(view, index, line);
  State(view).m_selectedRow = -1;
}

// Moves a channel of the list panel by one, down for a negative direction and up otherwise. The
// step starts from the slider's value, and at the channel's minimum or maximum nothing is sent.
void StepLevel(CSonglistView& view, int row, int direction) {
  const bool thirty_one = ThirtyOne(view);
  CDXUTSlider* slider = view.m_screen.listPanel.GetSlider(IDC_LIST_ROW_SLIDER + row);
  const int index = LineIndex(view, row, 0);
  MixerLine line;
  if (slider == nullptr || !ReadLine(view, index, &line)) return;
  const MixerChannel* c = MixerChannelByFormat(thirty_one, line.format);
  if (c == nullptr) return;
  if (int* memory = MuteMemory(view, line.format)) *memory = kMuteNothing;
  const int v = slider->GetValue();
  int n = v;
  if (direction < 0) {
    if (!(c->minimum < v)) return;
    n = v - 1;
  } else {
    if (!(v < c->maximum)) return;
    n = v + 1;
  }
  slider->SetValue(n);
  // Kept because the line is overwritten before the command is made.
  const int old_level = line.level;
  line.level = n;
  WriteLine(view, index, line);
  State(view).m_selectedRow = -1;
  Send(view, *c, old_level, n, direction < 0 ? LevelSource::kMinus : LevelSource::kPlus);
}

// Sets the lines to the table's defaults here and sends one reset command, not one per channel. It
// needs a mixer the player has reported, and not the thirty-one level kind.
void ResetMixer(CSonglistView& view) {
  const MixerState& m = ViewMixer(view);
  if (m.kind == 0 || m.thirty_one_level != 0) return;
  for (std::size_t i = 0; i < Lines(view).size(); ++i) {
    MixerLine line;
    if (!ReadLine(view, static_cast<int>(i), &line)) continue;
    if (const MixerChannel* c = MixerChannelByFormat(false, line.format)) {
      line.level = c->default_level;
      WriteLine(view, static_cast<int>(i), line);
    }
  }
  State(view).m_selectedRow = -1;
  SendPlayerCommand(view, kCmdMixerReset, 0);
  view.ShowHome();
}

void NextMusicSource(CSonglistView& view) {
  MixerState& m = ViewMixer(view);
  if (m.kind == 0 || m.thirty_one_level != 0) return;
  // Goes round 0, 1, 2 and back to 0. The inner remainder brings a value from outside that range
  // back into it: 7 becomes 1 and then 2.
  m.selection = ((m.selection % 3) + 1) % 3;
  SendPlayerCommand(view, static_cast<std::uint16_t>(kCmdSourceBgm + m.selection), 0);
}

void ChooseLightPreset(CSonglistView& view, int preset) {
  if (preset < 0 || preset > 4) preset = 0;
  SendPlayerCommand(view, kCmdLightPreset, static_cast<std::uint16_t>(preset));
}

// Asks for the opposite of the state last reported. The stored level is not changed here, so the
// button's colour follows that state and not the press. ToggleStaffCall works the same way.
void ToggleRecording(CSonglistView& view) {
  SendPlayerCommand(view, kCmdRecord, ViewMixer(view).levels[kSlotRecording] != 0 ? 0 : 1);
}

void ToggleStaffCall(CSonglistView& view) {
  SendPlayerCommand(view, kCmdStaffCall, ViewMixer(view).levels[kSlotStaffCall] != 0 ? 0 : 1);
}

void MarkMixerPanel(CSonglistView& view) {
  const MixerState& m = ViewMixer(view);
  CSongDXUTDialog& panel = view.m_screen.mixerPanel;
  const int preset = m.levels[kSlotLightPreset];
  // Presets 1 to 4 have the buttons of their own number, and preset 0 has the fifth.
  const int marked = preset == 0 ? IDC_MIXER_ROW_BUTTON + 5 : IDC_MIXER_ROW_BUTTON + preset;
  for (int id = IDC_MIXER_ROW_BUTTON + 1; id <= IDC_MIXER_ROW_BUTTON + 5; ++id) {
    const bool red = (m.value & kMixerBitPresets) != 0 && id == marked;
    SetTextColour(panel.GetButton(id), red ? kMarkRed : kMixerTextNormal);
  }
  auto toggle = [&](int id, std::uint32_t bit, int slot) {
    unsigned colour = kMixerTextNormal;
    // A function the player does not offer keeps the normal colour; an offered one is red while on
    // and yellow while off.
    if ((m.value & bit) != 0) colour = m.levels[static_cast<std::size_t>(slot)] != 0 ? kMarkRed : kMarkYellow;
    SetTextColour(panel.GetButton(id), colour);
  };
  toggle(IDC_MIXER_CALL, kMixerBitCall, kSlotStaffCall);
  toggle(IDC_MIXER_RECORD, kMixerBitRecord, kSlotRecording);
}

// For use after the mixer state has changed: it updates the caption or the marks at once and
// leaves the rows to the next FillMixerRows.
void RefreshMixerPage(CSonglistView& view) {
  const MixerState& m = ViewMixer(view);
  if (m.thirty_one_level == 0) {
    SourceCaption(view);
  } else if (m.level_count > 25) {
    MarkMixerPanel(view);
  }
  State(view).m_lastDrawn = -1;
}

// Cheap to call repeatedly, as it returns at once unless the page has scrolled or m_lastDrawn was
// set to -1. Panel 0 is the scrolling list; the other panel has a fixed set of rows.
void FillMixerRows(CSonglistView& view, int panel) {
  CListState& state = State(view);
  if (!MixerPageShows(view)) return;
  const int first = state.m_baseOffset + (panel == 0 ? view.ScrollPosition() : 0);
  if (state.m_lastDrawn == first) return;
  state.m_lastDrawn = first;
  const int count = static_cast<int>(Lines(view).size());
  if (panel == 0) {
    CSongDXUTDialog& p = view.m_screen.listPanel;
    for (int r = 0; r < kListRows; ++r) {
      MixerLine line;
      // Rows past the end of the list, and lines that do not parse, count as empty: their controls
      // are hidden and the index button loses its text.
      const bool holds = first + r < count && ReadLine(view, first + r, &line);
      if (CDXUTImageButton* image = p.GetImageButton(IDC_LIST_ROW_SELECT + r)) {
        image->SetVisible(holds);
        image->SetText(u"");
      }
      ShowControl(p.GetSlider(IDC_LIST_ROW_SLIDER + r), holds);
      ShowControl(p.GetButton(IDC_LIST_ROW_MINUS + r), holds);
      ShowControl(p.GetButton(IDC_LIST_ROW_PLUS + r), holds);
      // The list panel is shared with other pages, so the controls a mixer row does not use are
      // hidden here.
      ShowControl(p.GetCheckBox(IDC_LIST_ROW_CHECK + r), false);
      ShowControl(p.GetStatic(IDC_LIST_ROW_TITLE + r), holds);
      ShowControl(p.GetStatic(IDC_LIST_ROW_ARTIST + r), false);
      ShowControl(p.GetStatic(IDC_LIST_ROW_CUSTOMER + r), false);
      CDXUTButton* button = p.GetButton(IDC_LIST_ROW_INDEX + r);
      if (button != nullptr) button->SetText(holds ? line.name : std::u16string());
      if (!holds) continue;
      SetStatic(p, IDC_LIST_ROW_TITLE + r, FormatLevel(view, line.format, line.level, r));
      const int* memory = MuteMemory(view, line.format);
      SetPressedColour(button, memory != nullptr && *memory != kMuteNothing ? kMarkRed : kMixerTextNormal);
    }
    return;
  }
  CSongDXUTDialog& m = view.m_screen.mixerPanel;
  for (int r = 0; r < kMixerRows; ++r) {
    MixerLine line;
    if (!ReadLine(view, r, &line)) continue;
    SetStatic(m, IDC_MIXER_ROW_NAME + r, line.name);
    SetStatic(m, IDC_MIXER_ROW_LEVEL + r, FormatLevel(view, line.format, line.level, r));
  }
}
