/*
 * Connects the in-interface keyboard's captions to the view's Caps and Shift state and creates
 * both keyboard objects.
 */
#include "features/keyboard/keyboard_parts.h"

#include <memory>

#include "features/keyboard/key_captions.h"
#include "features/keyboard/key_press.h"
#include "features/keyboard/system_keyboard_part.h"
#include "ui/songlist_view.h"

// The :: in the body reaches the free function, which this method's own name would hide.
void CKeyboardPart::RefreshKeyCaptions(CSonglistView& view) {
  ::RefreshKeyCaptions(view.m_screen.keyboard, view.m_capsLock, view.m_keyShift);
}

void AddKeyboardParts(ViewParts* parts) {
  parts->keyboard = std::make_unique<CKeyboardPart>();
  parts->windows_keyboard = std::make_unique<CViewSystemKeyboard>(ChooseSystemKeyboard());
}
