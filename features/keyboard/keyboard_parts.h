// The keyboards' parts of the view, as the program plugs them in: the
// in-interface keyboard's captions and keys, and the system's on-screen
// keyboard (chosen once, here: ChooseSystemKeyboard).
#pragma once

#include "ui/view_parts.h"

// The in-interface keyboard: key captions from the view's Caps and Shift
// state (key_captions.h), key presses (key_press.h).
class CKeyboardPart : public IViewKeyboard {
 public:
  void RefreshKeyCaptions(CSonglistView& view) override;
};

// Fills parts->keyboard and parts->windows_keyboard.
void AddKeyboardParts(ViewParts* parts);
