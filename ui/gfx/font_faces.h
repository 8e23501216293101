// The faces one font draws with: the face its name resolves to, and the
// fallback faces fontconfig sorts for the characters that face lacks (by the
// script of the text they stand in, so a Thai title finds a Thai face), each
// open in FreeType and HarfBuzz at the font's size.
//
// A fallback face is scaled so that its x-height (or, lacking one, its cap
// height) matches the primary face's: Latin beside Hangul or Thai in one row
// has one size. A colour face with fixed strikes (emoji) is drawn from its
// strike scaled to the font's em.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ui/gfx/font.h"
#include "ui/gfx/text_layout.h"

namespace gfx {

struct FontFace {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  std::string file;  // the font file and the face within it
  int index = 0;
  std::string family;
  // The size FreeType was given: FT_Set_Char_Size(ft, 0, char_height, hdpi,
  // vdpi), char_height in 26.6 points.
  long char_height = 0;
  unsigned hdpi = 72, vdpi = 72;
  // FreeType's load flags for shaping and drawing (hinted, as the advances are).
  int load_flags = 0;
  bool embolden = false;  // a bold font over a face that has no bold
  bool colour = false;    // glyphs are colour bitmaps
  // Pixels of the face's glyphs (and its positions) to pixels on the screen:
  // 1 but for fixed strikes.
  double scale = 1.0;
};

class FontFaces {
 public:
  FontFaces() = default;
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;
  ~FontFaces();

  // Opens the face desc names at desc's size: one line (ascent plus descent)
  // desc.height pixels (the em, for a negative height), the average
  // lower-case letter desc.width wide (0: the face's own). False when no face
  // opens.
  bool Open(const FontDesc& desc);

  // Pixels from a line's top to its baseline, and from one line's top to the
  // next.
  int Ascent() const { return ascent_; }
  int LineHeight() const { return line_height_; }

  // The face that draws c in text of script. `current` is the face of the
  // character before (-1: none); with keep_current it stays when it holds c
  // (spaces, marks and joiners stay with the letters they follow). Face 0
  // when no installed face holds c.
  int FaceFor(char32_t c, hb_script_t script, int current, bool keep_current);

  int Count() const { return static_cast<int>(faces_.size()); }
  const FontFace& Face(int i) const { return faces_[std::size_t(i)]; }

 private:
  int OpenFallback(const std::string& file, int index, const std::string& family);
  bool Holds(int face, char32_t c) const;
  // True when face holds every character of c's canonical decomposition.
  bool HoldsParts(int face, char32_t c) const;

  std::vector<FontFace> faces_;
  std::string primary_family_;
  int weight_ = 400;
  int ascent_ = 0, line_height_ = 1;
  double x_height_ = 0, cap_height_ = 0;  // the primary's, in pixels
  std::unordered_map<char32_t, int> face_of_;
};

// The fontconfig language tag that picks fonts for script ("th", "hi", "ar",
// ...); empty when the script needs none.
const char* LanguageForScript(hb_script_t script);

// True for the characters drawn from a colour emoji face.
bool IsEmoji(char32_t c);

}  // namespace gfx
