/*
 * Reads the search box's text, forms its keyword for the current input language and searches the
 * list with it.
 */
#include "features/keyboard/search_box.h"

#include "catalogue/phonetic_keys.h"
#include "catalogue/search_keyword.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/ime_edit_box.h"

std::u16string SearchBoxKeyword(std::u16string_view text, std::uint32_t input_language) {
  // Past this line the "|" is added even when one of the two parts is empty.
  if (input_language != kLangIdChineseTaiwan) return std::u16string(text);
  std::u16string typed, bopomofo;
  SplitTypedAndBopomofo(text, typed, bopomofo);
  return typed + u"|" + bopomofo;
}

bool SearchFieldChanged(CSonglistView& view) {
  constexpr int kSearchFieldPagesBelow = 8;
  if (view.Catalogue().ActiveListState().m_pageMode >= kSearchFieldPagesBelow) return false;
  CDXUTIMEEditBox* box = view.m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH);
  // A missing box is treated as an empty text; the search is still made.
  const std::u16string text = box ? box->GetText() : std::u16string();
  return view.FindSongs(SearchBoxKeyword(text, CDXUTIMEEditBox::GetInputLanguage()), "EVENT");
}
