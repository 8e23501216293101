#include "features/keyboard/phonetic_typing.h"

#include "catalogue/phonetic_keys.h"
#include "catalogue/search_keyword.h"
#include "features/keyboard/key_captions.h"
#include "features/keyboard/pinyin_syllables.h"
#include "features/keyboard/search_box.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/ime_edit_box.h"

namespace {

constexpr std::uint32_t kLangIdChineseSingapore = 0x1004;
constexpr char16_t kToneMarks[] = u"ˇˋˊ˙";

PhoneticInput CurrentInput(const CSonglistView& view) {
  return PhoneticInputFor(CDXUTIMEEditBox::GetInputLanguage(), view.m_focusedEditId);
}

// What the box shows of the composition.
std::u16string Shown(const std::u16string& composed, PhoneticInput input) {
  return input == PhoneticInput::kPinyin ? SplitPinyinSyllables(composed) : composed;
}

// The composition reaches the box the way an input method's does: as the
// window's text-editing event, at the next frame (an empty one ends it).
// Sent again after every key the composition takes, since the tap on the key
// took the focus from the box for a moment, and with it the composition.
void ShowComposition(CSonglistView& view, PhoneticInput input) {
  gfx::InputEvent e;
  e.type = gfx::InputType::kTextEditing;
  e.text = Shown(view.m_keyComposition, input);
  e.cursor = static_cast<int>(e.text.size());
  view.InjectInput(e);
}

bool Composes(char16_t c, PhoneticInput input, const std::u16string& composed) {
  if (input == PhoneticInput::kZhuyin) return IsBopomofoLetter(c);
  if (c >= u'a' && c <= u'z') return true;
  return c == u'\'' && !composed.empty() && composed.back() != u'\'';
}

bool IsToneMark(char16_t c) { return std::u16string_view(kToneMarks).find(c) != std::u16string_view::npos; }

}  // namespace

PhoneticInput PhoneticInputFor(std::uint32_t input_language, int target_edit_id) {
  if (target_edit_id != IDC_LIST_SEARCH) return PhoneticInput::kNone;
  if (input_language == kLangIdChineseTaiwan) return PhoneticInput::kZhuyin;
  if (input_language == kLangIdChineseChina || input_language == kLangIdChineseSingapore) return PhoneticInput::kPinyin;
  return PhoneticInput::kNone;
}

bool ComposeKey(CSonglistView& view, int key_id) {
  const PhoneticInput input = CurrentInput(view);
  std::u16string& composed = view.m_keyComposition;
  if (input == PhoneticInput::kNone) {
    composed.clear();
    return false;
  }
  const bool composing = !composed.empty();
  switch (key_id) {
    case IDC_KEY_CAPS:
    case IDC_KEY_SHIFT:
      if (composing) ShowComposition(view, input);
      return false;
    case IDC_KEY_ENTER:
      return false;  // EndKeyComposition
    case IDC_KEY_BACKSPACE:
      if (!composing) return false;
      composed.pop_back();
      ShowComposition(view, input);
      // Its last letter gone, the list is searched with the box's text as
      // after a change of it (an empty box ends the search).
      if (composed.empty()) SearchFieldChanged(view);
      return true;
    default:
      break;
  }
  const KeyLayout layout = input == PhoneticInput::kZhuyin ? KeyLayout::kZhuyin : KeyLayout::kLatin;
  const char16_t c = KeyCharacter(key_id, view.m_capsLock, view.m_keyShift, layout);
  if (view.m_capsLock == 0 && view.m_keyShift == 0 && c != 0 && Composes(c, input, composed)) {
    composed.push_back(c);
    ShowComposition(view, input);
    return true;
  }
  if (composing) {
    ShowComposition(view, input);
    return true;
  }
  // A tone key types nothing.
  return layout == KeyLayout::kZhuyin && view.m_capsLock == 0 && view.m_keyShift == 0 && IsToneMark(c);
}

std::u16string EndKeyComposition(CSonglistView& view, const std::u16string& box_text) {
  const PhoneticInput input = CurrentInput(view);
  if (view.m_keyComposition.empty() || input == PhoneticInput::kNone) {
    view.m_keyComposition.clear();
    return box_text;
  }
  const std::u16string shown = Shown(view.m_keyComposition, input);
  view.m_keyComposition.clear();
  CDXUTIMEEditBox::ClearComposition();
  return CompositionKeyword(box_text, shown, CDXUTIMEEditBox::GetInputLanguage());
}
