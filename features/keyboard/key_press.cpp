#include "features/keyboard/key_press.h"

// GCC 12 reports a string assignment of one or two characters, inlined from
// the standard library, as an overlapping copy (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <string>

#include "catalogue/list_state.h"
#include "catalogue/phonetic_keys.h"
#include "catalogue/search_keyword.h"
#include "features/keyboard/key_captions.h"
#include "features/keyboard/key_strokes.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/ime_edit_box.h"

namespace {

constexpr int kKeyNothing = IDC_KEY_ROW1_FIRST;  // 204: no caption, no action
// The search field's changes search on the pages below this mode (the
// catalogue pages, the queue and the search results).

void Send(CSonglistView& view, const std::vector<gfx::InputEvent>& events) {
  for (const gfx::InputEvent& e : events) view.InjectInput(e);
}

}  // namespace

void KeyPressed(CSonglistView& view, int key_id) {
  if (key_id < IDC_KEY_FIRST || key_id > IDC_KEY_LAST) return;
  // 1.
  CDXUTEditBox* target = view.EditTarget();
  if (target != nullptr && !target->m_bHasFocus) view.FocusEditTarget();
  view.CancelKeyboardHide();
  const std::u16string before = target != nullptr ? target->GetText() : std::u16string();

  // 2.
  std::u16string keyword;
  switch (key_id) {
    case IDC_KEY_BACKSPACE:
      if (!before.empty()) Send(view, KeyStrokes(gfx::VK_BACK));
      keyword = before;
      break;
    case IDC_KEY_CAPS:
      view.m_capsLock = view.m_capsLock != 0 ? 0 : 1;
      view.m_keyShift = 0;
      view.parts().keyboard->RefreshKeyCaptions(view);
      return;
    case IDC_KEY_SHIFT:
      view.m_keyShift = view.m_keyShift != 0 ? 0 : 1;
      view.parts().keyboard->RefreshKeyCaptions(view);
      return;
    case kKeyNothing:
      return;
    case IDC_KEY_ENTER:
      keyword = before;
      CDXUTDialog::ClearFocus();
      view.SendCentreTouch();
      break;
    case IDC_KEY_SPACE:
      Send(view, CharacterStrokes(u' '));
      keyword = u" ";
      break;
    default: {
      const char16_t c = KeyCharacter(key_id, view.m_capsLock, view.m_keyShift);
      if (c == 0) return;
      Send(view, CharacterStrokes(c));
      keyword.push_back(c);
      break;
    }
  }

  // 3.
  if (view.m_focusedEditId == IDC_LIST_SEARCH && view.Catalogue().ActiveListState().m_pageMode < kPageQueue) {
    view.FindSongs(keyword, "LOCAL");
  }
}
