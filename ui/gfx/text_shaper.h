// One line of text as glyphs: put in composed form (NFC, so decomposed
// accents draw on their letters), ordered by the Unicode bidirectional
// algorithm (ICU's ubidi), split into runs of one script, one direction and
// one face (FontFaces picks the face for each character), and each run
// shaped by HarfBuzz. The glyphs come out left to right as they are drawn,
// with their pen positions in whole pixels.
#pragma once

#include <hb.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/gfx/font_faces.h"

namespace gfx {

struct ShapedGlyph {
  int face = 0;        // in the FontFaces that shaped it
  unsigned glyph = 0;  // glyph id in that face
  int x = 0;           // pen position from the line's left, pixels
  int y = 0;           // offset from the baseline, pixels (down is positive)
};

// One run as it went to HarfBuzz: the text, its face, direction and script,
// and its glyphs (glyphs[first, first + count)), which start at pen x.
struct ShapedRun {
  int face = 0;
  bool rtl = false;
  hb_script_t script = HB_SCRIPT_COMMON;
  std::u16string text;
  std::size_t first = 0, count = 0;
  int x = 0;
};

struct ShapedText {
  std::vector<ShapedGlyph> glyphs;
  std::vector<ShapedRun> runs;
  int width = 0;  // the pen's advance over the whole line, pixels
};

// Shapes one line (line breaks and tabs draw nothing; a tab advances as a
// space).
ShapedText ShapeText(FontFaces* faces, std::u16string_view text);

}  // namespace gfx
