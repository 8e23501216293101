// The reading annotation of the list: Chinese titles shown with each
// character's reading in brackets after it, pinyin for the "chi" and "zhs"
// lines, Zhuyin for the "zht" lines. The list panel's button 176 turns it on
// and off (the switch is the view's m_readingAnnotation; a reloaded catalogue
// turns it off, CSonglistView::TurnReadingsOff).
#pragma once

#include <string>
#include <string_view>

class CPhoneticTables;
class CSonglistView;

// Button 176: the switch turns round, the button reads "M(m)" when it is on
// and " M " when off, the row selection is dropped and the rows are drawn
// again.
void FlipReadingSwitch(CSonglistView& view);

// The text as a list line of the language shows it while the switch is on:
// annotated for "chi", "zhs" and "zht", unchanged for any other language (and
// without the character readings table).
std::u16string AnnotatedForLanguage(const CPhoneticTables& tables, std::u16string_view language,
                                    std::u16string_view text);
