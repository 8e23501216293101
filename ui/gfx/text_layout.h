// Places a text in a rectangle the way the D3DX font does: line breaks at
// '\n', word-wrap (DT_WORDBREAK) at the legal breaks of the Unicode line
// breaking rules (ICU: spaces, between East Asian characters, between Thai
// words), each line measured as the font draws it (RunWidth), words longer
// than the line broken between grapheme clusters, left/centre/right and
// top/vertical-centre/bottom alignment. Pure arithmetic over a GlyphMetrics
// source, so fonts of every device share it and tests can run it without one.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/gfx/types.h"

namespace gfx {

// What the layout needs to know of a font, in whole pixels.
class GlyphMetrics {
 public:
  virtual ~GlyphMetrics() = default;
  // Horizontal advance of one character.
  virtual int Advance(char32_t c) const = 0;
  // Distance from one line's top to the next.
  virtual int LineHeight() const = 0;
  // Width of text[begin, end) on one line (tabs as eight spaces with
  // expand_tabs, else as one). By default the sum of the characters'
  // advances; a font that shapes its text (joins letters, stacks marks,
  // kerns) answers for the run as drawn.
  virtual int RunWidth(std::u16string_view text, std::size_t begin, std::size_t end, bool expand_tabs) const;
};

struct TextLine {
  std::size_t start = 0;   // first UTF-16 unit of the line in the text
  std::size_t length = 0;  // UTF-16 units drawn (trailing break spaces excluded)
  int x = 0, y = 0;        // top-left of the line
  int width = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  Rect bounds;  // union of the lines as placed; top-left of rect when empty
};

// Lays out text in rect with DT_ flags. With DT_CALCRECT and a rectangle that
// has no width the text is not wrapped. DT_NOCLIP and DT_CALCRECT do not change
// the placement; callers use them to decide what to draw.
TextLayout LayoutText(const GlyphMetrics& metrics, std::u16string_view text, const Rect& rect, unsigned format);

// Decodes the character at text[*index] (a surrogate pair counts as one) and
// advances *index past it. A lone surrogate reads as U+FFFD.
char32_t NextChar(std::u16string_view text, std::size_t* index);

// Width of text[begin, end) on one line.
int MeasureRun(const GlyphMetrics& metrics, std::u16string_view text, std::size_t begin, std::size_t end);

}  // namespace gfx
