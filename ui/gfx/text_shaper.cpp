/*
 * Turns one line of text into positioned glyphs in a single pass from left to right. The text is
 * first cleaned and composed, and every later offset counts UTF-16 units of that prepared string,
 * not of the caller's text. It is then cut into directional runs in visual order, each of these
 * into items of one script and one face, and each item is shaped by HarfBuzz. One fractional pen
 * runs through all the items, so their order decides where glyphs land. Where ICU fails, plainer
 * text or a single left-to-right run is used instead.
 */
#include "ui/gfx/text_shaper.h"

#include <unicode/ubidi.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cmath>

#include "ui/gfx/text_layout.h"

namespace gfx {
namespace {

// Control characters draw nothing: a tab is a space, the rest (line breaks)
// a zero-width space, which HarfBuzz hides.
std::u16string Prepared(std::u16string_view text) {
  std::u16string s(text);
  // Each replacement is one unit for one unit, so only the composition below can change the
  // length.
  for (char16_t& u : s) {
    if (u == u'\t') {
      u = u' ';
    } else if (u < 0x20 || u == 0x7F) {
      u = 0x200B;
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return s;
  if (unorm2_isNormalized(nfc, s.data(), int32_t(s.size()), &status) || U_FAILURE(status)) return s;
  status = U_ZERO_ERROR;
  // The 16 spare units are a first guess. If they are too few, ICU returns the length needed and
  // the call is repeated with exactly that size. The status is reset first, because ICU functions
  // do nothing when handed a failure code.
  std::u16string out(s.size() + 16, u'\0');
  int32_t n = unorm2_normalize(nfc, s.data(), int32_t(s.size()), out.data(), int32_t(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(std::size_t(n), u'\0');
    status = U_ZERO_ERROR;
    n = unorm2_normalize(nfc, s.data(), int32_t(s.size()), out.data(), int32_t(out.size()), &status);
  }
  if (U_FAILURE(status)) return s;
  out.resize(std::size_t(n));
  return out;
}

// True when text holds a character of a right-to-left script or a bidi
// control: only then is the bidi algorithm run.
bool NeedsBidi(const std::u16string& text) {
  for (char16_t u : text) {
    // High surrogates count too, since some right-to-left scripts lie above U+FFFF; an emoji
    // therefore also runs the algorithm, which costs time but changes nothing in plain
    // left-to-right text.
    if ((u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF) ||
        (u >= 0x200E && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) ||
        (u >= 0xD800 && u <= 0xDBFF)) {
      return true;
    }
  }
  return false;
}

struct Span {
  std::size_t start = 0, length = 0;
  bool rtl = false;
};

// The directional runs of text in visual order (left to right).
std::vector<Span> VisualRuns(const std::u16string& text) {
  std::vector<Span> out;
  if (NeedsBidi(text)) {
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(text.size()), 0, &status);
    if (U_SUCCESS(status)) {
      // The first strong character sets the paragraph's direction, left-to-right if there is none.
      ubidi_setPara(bidi, text.data(), int32_t(text.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
      const int32_t runs = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
      for (int32_t i = 0; U_SUCCESS(status) && i < runs; ++i) {
        int32_t start = 0, length = 0;
        UBiDiDirection dir = ubidi_getVisualRun(bidi, i, &start, &length);
        out.push_back({std::size_t(start), std::size_t(length), dir == UBIDI_RTL});
      }
      ubidi_close(bidi);
      if (U_SUCCESS(status)) return out;
      // A failure part way drops the runs gathered so far, otherwise the fallback run would repeat
      // their text.
      out.clear();
    }
  }
  out.push_back({0, text.size(), false});
  return out;
}

bool IsWeak(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// Characters that belong with the one before them: marks, joiners and
// variation selectors.
bool Attaches(hb_unicode_funcs_t* funcs, char32_t c) {
  switch (hb_unicode_general_category(funcs, c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
      return true;
    default:
      return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
  }
}

struct Item {
  std::size_t start = 0, length = 0;
  int face = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
};

// Splits text[span) (one direction) into runs of one script and one face, in
// logical order. Characters of no script of their own (spaces, digits,
// punctuation, marks) take the script around them.
std::vector<Item> Itemise(FontFaces* faces, const std::u16string& text, const Span& span) {
  hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
  std::vector<Item> items;
  const std::u16string_view view(text);
  const std::size_t end = span.start + span.length;
  hb_script_t script = HB_SCRIPT_COMMON;
  {
    // Looks ahead for the first real script, so that leading weak characters take it: in "(abc"
    // the bracket becomes Latin. With none in the span, it stays Common.
    std::size_t i = span.start;
    while (i < end && IsWeak(script)) script = hb_unicode_script(funcs, NextChar(view, &i));
    if (IsWeak(script)) script = HB_SCRIPT_COMMON;
  }
  int face = -1;
  std::size_t i = span.start;
  while (i < end) {
    const std::size_t at = i;
    const char32_t c = NextChar(view, &i);
    hb_script_t sc = hb_unicode_script(funcs, c);
    const bool weak = IsWeak(sc);
    if (weak) sc = script;
    const bool attaches = Attaches(funcs, c);
    // A mark or joiner keeps the face of the character before it, because HarfBuzz can only place
    // it on its base when both are in one run.
    int f = attaches && face >= 0 ? face : faces->FaceFor(c, sc, face, weak);
    if (items.empty() || f != items.back().face || sc != items.back().script) {
      items.push_back({at, 0, f, sc});
    }
    // Measured up to i, so both halves of a surrogate pair are counted. "ab, где" gives a Latin
    // item of 4 units and a Cyrillic one of 3.
    items.back().length = i - items.back().start;
    face = f;
    script = sc;
  }
  return items;
}

}  // namespace

ShapedText ShapeText(FontFaces* faces, std::u16string_view text) {
  ShapedText out;
  if (faces == nullptr || faces->Count() == 0 || text.empty()) return out;
  const std::u16string s = Prepared(text);
  hb_buffer_t* buffer = hb_buffer_create();
  double pen = 0;  // 26.6 pixels
  for (const Span& span : VisualRuns(s)) {
    std::vector<Item> items = Itemise(faces, s, span);
    // Items come in logical order; in a right-to-left span the last one is drawn leftmost.
    if (span.rtl) std::reverse(items.begin(), items.end());
    for (const Item& item : items) {
      const FontFace& face = faces->Face(item.face);
      hb_buffer_clear_contents(buffer);
      // The whole string is passed with the item's range, so HarfBuzz sees the neighbouring
      // characters as context for joining letters. Clearing the buffer also dropped direction,
      // script and language, hence they are set for each item.
      hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(s.data()), int(s.size()), unsigned(item.start),
                          int(item.length));
      hb_buffer_set_direction(buffer, span.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_set_script(buffer, item.script);
      hb_buffer_set_language(buffer, hb_language_get_default());
      hb_shape(face.hb, buffer, nullptr, 0);
      unsigned n = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
      ShapedRun run;
      run.face = item.face;
      run.rtl = span.rtl;
      run.script = item.script;
      run.text = s.substr(item.start, item.length);
      run.first = out.glyphs.size();
      run.count = n;
      run.x = int(std::lround(pen / 64.0));
      for (unsigned g = 0; g < n; ++g) {
        ShapedGlyph sg;
        sg.face = item.face;
        // After shaping, this field holds a glyph id, no longer a character.
        sg.glyph = info[g].codepoint;
        // Only the result is rounded, never the pen, so errors don't add up: three advances of 672
        // (10.5 pixels) put glyphs at 0, 11 and 21 and end at 32, not 33.
        sg.x = int(std::lround((pen + pos[g].x_offset * face.scale) / 64.0));
        // HarfBuzz offsets grow upwards, ShapedGlyph's downwards.
        sg.y = -int(std::lround(pos[g].y_offset * face.scale / 64.0));
        pen += pos[g].x_advance * face.scale;
        out.glyphs.push_back(sg);
      }
      out.runs.push_back(std::move(run));
    }
  }
  hb_buffer_destroy(buffer);
  out.width = int(std::lround(pen / 64.0));
  return out;
}

}  // namespace gfx
