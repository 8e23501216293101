// The list panel's rows: the visible window of the active list state written
// into the ten row controls, paging, the letter groups and the end of a
// search.
//
// The first line index of the window is the scroll bar's position plus the
// state's base offset. Rows are written only when that index differs from the
// one last drawn (a page change sets it to -1 to force a rewrite), so a frame
// that shows the same window costs ten comparisons, not ten rows.
//
// Window thread only.
#pragma once

#include <string>
#include <string_view>

class CSonglistView;

// The texts of one row before they go to the controls.
struct ListRowTexts {
  std::u16string number;      // button 60 + r
  std::u16string title;       // static 70 + r
  std::u16string secondLine;  // static 80 + r
  std::u16string firstLine;   // static 90 + r
  bool muted = false;         // mixer rows: the number in red
};

// "<K>My Song" -> "My Song"; a text without both "<" first and a ">" stays.
std::u16string CutLeadingTag(std::u16string_view text);

// Fills the rows of panel 0 (the list panel) or 1 (the mixer panel, whose
// title statics get the first six rows' titles too). Called every frame
// before the panel is drawn.
void FillListRows(CSonglistView& view, int panel);

// PgUp and PgDn: ten lines up or down within the scroll bar's range; on the
// mixer page the row sliders are reset first.
void PageUp(CSonglistView& view);
void PageDown(CSonglistView& view);

// Buttons 14 and 16: the previous or next letter group, scrolled to.
void PreviousLetterGroup(CSonglistView& view);
void NextLetterGroup(CSonglistView& view);

// List state 0 active again (when the search results were), the search box
// emptied and made the keyboard's target; with a text, scrolled to the first
// line that matches it (see the comparison range in the .cpp).
void EndListSearch(CSonglistView& view, std::u16string_view text);
