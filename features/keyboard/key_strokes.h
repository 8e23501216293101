// The key presses that type a character on a US keyboard, as the window's
// input delivers them: the key going down, the character it types, the key
// going up, with Shift held around them when the character is the key's
// upper one (capital letters and the shifted symbols). The in-interface
// keyboard sends these through the view's input, so an edit box takes them
// as it takes a real keyboard's.
#pragma once

#include <vector>

#include "ui/gfx/input_event.h"

// The virtual key that types c and whether Shift must be held; false for a
// character no key of the US layout types.
bool KeyOfCharacter(char16_t c, int* key, bool* shift);

// The events that type c; empty when no key types it.
std::vector<gfx::InputEvent> CharacterStrokes(char16_t c);

// A key pressed and released that types nothing (BackSpace).
std::vector<gfx::InputEvent> KeyStrokes(int key);
