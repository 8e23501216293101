#include "features/keyboard/keyboard_parts.h"

#include <memory>

#include "features/keyboard/key_captions.h"
#include "features/keyboard/key_press.h"
#include "features/keyboard/phonetic_typing.h"
#include "features/keyboard/system_keyboard_part.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/ime_edit_box.h"

void CKeyboardPart::RefreshKeyCaptions(CSonglistView& view) {
  const bool zhuyin =
      PhoneticInputFor(CDXUTIMEEditBox::GetInputLanguage(), view.m_focusedEditId) == PhoneticInput::kZhuyin;
  ::RefreshKeyCaptions(view.m_screen.keyboard, view.m_capsLock, view.m_keyShift,
                       zhuyin ? KeyLayout::kZhuyin : KeyLayout::kLatin);
}

void AddKeyboardParts(ViewParts* parts) {
  parts->keyboard = std::make_unique<CKeyboardPart>();
  parts->windows_keyboard = std::make_unique<CViewSystemKeyboard>(ChooseSystemKeyboard());
}
