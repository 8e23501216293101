/*
 * Flips the view's reading switch and picks the annotation that suits a line's language code.
 * AnnotatedForLanguage never looks at the switch, so its caller must test m_readingAnnotation
 * first.
 */
#include "features/pages/reading_switch.h"

#include "catalogue/phonetic_keys.h"
#include "catalogue/phonetic_tables.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/button.h"

void FlipReadingSwitch(CSonglistView& view) {
  view.m_readingAnnotation = !view.m_readingAnnotation;
  // The switch has already turned by now, so it works even when the panel has no such button; only
  // the caption is missed.
  if (CDXUTButton* b = view.m_screen.listPanel.GetButton(IDC_LIST_M)) {
    b->SetText(view.m_readingAnnotation ? kReadingsOnCaption : kReadingsOffCaption);
  }
  CListState& state = view.Catalogue().ActiveListState();
  state.m_selectedRow = -1;
  state.m_lastDrawn = -1;
}

std::u16string AnnotatedForLanguage(const CPhoneticTables& tables, std::u16string_view language,
                                    std::u16string_view text) {
  // Without the character readings the Zhuyin annotation would be empty.
  if (tables.ReadingCount() == 0) return std::u16string(text);
  if (language == u"chi" || language == u"zhs") return AnnotatePinyin(tables, text);
  if (language == u"zht") return AnnotateZhuyin(tables, text);
  return std::u16string(text);
}
