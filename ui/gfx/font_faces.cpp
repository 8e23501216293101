/*
 * Opens the font file for a requested face and, character by character, picks or opens fallback
 * faces for what it lacks. Open comes first: it sizes the primary face, which stays at index 0,
 * and records the measures that later fallbacks are fitted to. FaceFor then maps a character to an
 * index in faces_, calling OpenFallback when the resolver names a file not yet open. Each face
 * pairs a FreeType face with a HarfBuzz font over the same bytes, which a process-wide cache keeps
 * in memory.
 */
#include "ui/gfx/font_faces.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <hb-ft.h>
#include <unicode/unorm2.h>

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/file_view.h"
#include "ui/gfx/font_resolver.h"

namespace gfx {
namespace {

constexpr int kDpi = 72;
// A fallback face is never scaled beyond these against the primary: a face
// with odd metrics must not come out tiny or huge.
constexpr double kMinScale = 0.75, kMaxScale = 1.33;
constexpr int kHintedLoad = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;

// Font files stay viewed for the life of the process: FreeType reads from
// them for as long as a face is open. A mapped view holds in memory only the
// parts read (a CJK face's file is tens of megabytes; the screen uses a few
// hundred of its glyphs).
const std::string_view* FontBytes(const std::string& path) {
  struct Viewed {
    std::unique_ptr<platform::FileView> view;
    std::string_view bytes;
  };
  static std::map<std::string, Viewed> cache;
  // The returned pointer stays good because map entries do not move when others are added. A file
  // that cannot be viewed is not remembered, so the next call tries it again.
  auto it = cache.find(path);
  if (it != cache.end()) return &it->second.bytes;
  std::unique_ptr<platform::FileView> view = platform::CurrentEnv()->ViewFile(path);
  if (!view) return nullptr;
  Viewed v;
  v.bytes = view->bytes();
  v.view = std::move(view);
  return &cache.emplace(path, std::move(v)).first->second.bytes;
}

// One FreeType library serves all faces opened here; lib stays null when its start fails, which
// OpenFace checks.
FT_Library Library() {
  struct Owner {
    FT_Library lib = nullptr;
    Owner() { FT_Init_FreeType(&lib); }
    ~Owner() {
      if (lib != nullptr) FT_Done_FreeType(lib);
    }
  };
  static Owner owner;
  return owner.lib;
}

FT_Face OpenFace(const std::string& file, int index) {
  const std::string_view* bytes = FontBytes(file);
  if (bytes == nullptr || Library() == nullptr) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(bytes->data()), FT_Long(bytes->size()), index,
                         &face) != 0) {
    return nullptr;
  }
  return face;
}

// What SizeFor measures: the two resolutions that give the wanted size, the line's ascent and
// descent in pixels (descent is negative, below the baseline), and whether boldness must be drawn
// artificially.
struct Sizing {
  unsigned hdpi = kDpi, vdpi = kDpi;
  int ascent = 0, descent = 0;
  bool embolden = false;
};

struct TtfCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using TtfPtr = std::unique_ptr<TTF_Font, TtfCloser>;

// The resolutions at which one line (ascent plus descent) of the face is
// `height` pixels (the em, with em_height) and its average lower-case letter
// `width` pixels wide (0: the face's own width); SDL_ttf measures the face the
// way the interface's fonts always have been.
bool SizeFor(const std::string& file, int index, int height, int width, int weight, bool em_height, Sizing* out) {
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  const std::string_view* bytes = FontBytes(file);
  if (bytes == nullptr) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
  TtfPtr font(TTF_OpenFontIndexDPIRW(rw, 1, height, index, kDpi, kDpi));
  if (!font) return false;
  unsigned vdpi = kDpi, hdpi = kDpi;
  // At 72 dpi a point is a pixel, so the em is already height pixels and only the cell case needs
  // a correction. With height 20 and a cell of 23 pixels, vdpi becomes 72 * 20 / 23, rounded to
  // 63.
  if (!em_height) {
    int cell = TTF_FontAscent(font.get()) - TTF_FontDescent(font.get());
    if (cell > 0) vdpi = static_cast<unsigned>(std::lround(double(kDpi) * height / cell));
  }
  if (width > 0) {
    // The natural width is measured at the final vertical size, with both resolutions equal. If
    // the letters then average 10 pixels at vdpi 63 and width is 8, hdpi becomes 63 * 8 / 10,
    // rounded to 50, which narrows the face without changing its height.
    TTF_SetFontSizeDPI(font.get(), height, vdpi, vdpi);
    int total = 0;
    for (char32_t c = U'a'; c <= U'z'; ++c) {
      int adv = 0;
      if (TTF_GlyphMetrics32(font.get(), c, nullptr, nullptr, nullptr, nullptr, &adv) == 0) total += adv;
    }
    double avg = total / 26.0;
    if (avg > 0) hdpi = static_cast<unsigned>(std::max(1L, std::lround(vdpi * width / avg)));
  } else {
    hdpi = vdpi;
  }
  TTF_SetFontSizeDPI(font.get(), height, hdpi, vdpi);
  out->hdpi = hdpi;
  out->vdpi = vdpi;
  out->ascent = TTF_FontAscent(font.get());
  out->descent = TTF_FontDescent(font.get());
  // The resolver may have had no bold file to give; a style name without "Bold" marks a face whose
  // strokes need thickening.
  if (weight >= 600) {
    const char* style = TTF_FontFaceStyleName(font.get());
    out->embolden = style == nullptr || std::string(style).find("Bold") == std::string::npos;
  }
  return true;
}

// The face's x-height and cap height in ems (0: unknown), from its OS/2 table
// or else its own 'x' and 'H'.
void FaceHeights(FT_Face face, double* x_height, double* cap_height) {
  *x_height = *cap_height = 0;
  if (face->units_per_EM == 0) return;
  const double em = face->units_per_EM;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The two height fields exist only from version 2 of the table on, and FreeType marks a missing
  // table with version 0xFFFF.
  if (os2 != nullptr && os2->version >= 2 && os2->version != 0xFFFF) {
    if (os2->sxHeight > 0) *x_height = os2->sxHeight / em;
    if (os2->sCapHeight > 0) *cap_height = os2->sCapHeight / em;
  }
  auto measure = [&](char32_t c) {
    FT_UInt g = FT_Get_Char_Index(face, c);
    // Unscaled loading gives font units, so dividing by the em makes the result independent of any
    // size set on the face.
    if (g == 0 || FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE) != 0) return 0.0;
    return face->glyph->metrics.horiBearingY / em;
  };
  if (*x_height == 0) *x_height = measure(U'x');
  if (*cap_height == 0) *cap_height = measure(U'H');
}

// The HarfBuzz font holds its own reference to the FreeType face, so both must be released; the
// null checks let a half-opened face be closed too.
void Close(FontFace* f) {
  if (f->hb != nullptr) hb_font_destroy(f->hb);
  if (f->ft != nullptr) FT_Done_Face(f->ft);
  f->hb = nullptr;
  f->ft = nullptr;
}

}  // namespace

FontFaces::~FontFaces() {
  for (FontFace& f : faces_) Close(&f);
}

bool FontFaces::Open(const FontDesc& desc) {
  // A negative height asks for the em to be that many pixels, a positive one for the whole line;
  // zero is raised to 1.
  const bool em_height = desc.height < 0;
  const int h = std::max(1, std::abs(desc.height));
  ResolvedFont rf;
  if (!ResolveFont(platform::Utf16ToUtf8(desc.face), desc.weight, &rf)) return false;
  Sizing sizing;
  if (!SizeFor(rf.file, rf.index, h, desc.width, desc.weight, em_height, &sizing)) return false;
  FontFace face;
  face.ft = OpenFace(rf.file, rf.index);
  if (face.ft == nullptr) return false;
  face.file = rf.file;
  face.index = rf.index;
  face.family = rf.family;
  // FreeType takes sizes in 1/64 point: height 20 becomes 1280.
  face.char_height = long(h) * 64;
  face.hdpi = sizing.hdpi;
  face.vdpi = sizing.vdpi;
  face.embolden = sizing.embolden;
  face.load_flags = kHintedLoad;
  if (FT_Set_Char_Size(face.ft, 0, face.char_height, face.hdpi, face.vdpi) != 0) {
    Close(&face);
    return false;
  }
  // Made after the size is set, because HarfBuzz takes its scale from the face's current size. The
  // load flags must match those used for drawing, or advances and glyphs would disagree.
  face.hb = hb_ft_font_create_referenced(face.ft);
  hb_ft_font_set_load_flags(face.hb, face.load_flags);
  double xh = 0, ch = 0;
  FaceHeights(face.ft, &xh, &ch);
  // The pixels per em in effect: height 20 at vdpi 63 gives 17.5, and an x-height of 0.5 em is
  // then 8.75 pixels.
  const double ppem = double(face.char_height) / 64.0 * face.vdpi / kDpi;
  x_height_ = xh * ppem;
  cap_height_ = ch * ppem;
  ascent_ = sizing.ascent;
  line_height_ = em_height ? sizing.ascent - sizing.descent : h;
  primary_family_ = rf.family;
  weight_ = desc.weight;
  faces_.push_back(std::move(face));
  return true;
}

// Glyph index 0 is the missing glyph, so it means the face lacks the character.
bool FontFaces::Holds(int face, char32_t c) const {
  return FT_Get_Char_Index(faces_[std::size_t(face)].ft, FT_ULong(c)) != 0;
}

// Takes the character's full canonical decomposition and requires every part in the face: U+1EBF
// needs e, U+0302 and U+0301. False when the character has no decomposition.
bool FontFaces::HoldsParts(int face, char32_t c) const {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) return false;
  UChar parts[16];
  const int32_t n = unorm2_getDecomposition(nfd, UChar32(c), parts, 16, &status);
  if (U_FAILURE(status) || n <= 0) return false;
  const std::u16string_view view(reinterpret_cast<const char16_t*>(parts), std::size_t(n));
  for (std::size_t i = 0; i < view.size();) {
    if (!Holds(face, NextChar(view, &i))) return false;
  }
  return true;
}

int FontFaces::FaceFor(char32_t c, hb_script_t script, int current, bool keep_current) {
  // Staying in the current face avoids switching fonts within a run. This answer depends on the
  // neighbouring text, so it is returned without being stored in face_of_.
  if (keep_current && current >= 0 && current < Count() && Holds(current, c)) return current;
  auto it = face_of_.find(c);
  if (it != face_of_.end()) return it->second;
  const bool emoji = IsEmoji(c);
  int chosen = 0;
  // A composed letter the face lacks is drawn from its parts where the face
  // holds them (HarfBuzz puts the marks on the letter): Vietnamese stays in
  // the face of the words around it.
  if (!emoji && !Holds(0, c) && HoldsParts(0, c)) {
    chosen = 0;
  } else if (emoji || !Holds(0, c)) {
    ResolvedFont rf;
    const char* lang = emoji ? "und-zsye" : LanguageForScript(script);
    if (ResolveFallback(primary_family_, weight_, lang, emoji, c, &rf) ||
        (emoji && ResolveFallback(primary_family_, weight_, "", false, c, &rf))) {
      chosen = -1;
      // A file already open is reused, so many characters from one fallback share a single face.
      // If opening fails, the primary is used and its missing glyph shows.
      for (int i = 0; i < Count() && chosen < 0; ++i) {
        if (faces_[std::size_t(i)].file == rf.file && faces_[std::size_t(i)].index == rf.index) chosen = i;
      }
      if (chosen < 0) chosen = OpenFallback(rf.file, rf.index, rf.family);
      if (chosen < 0) chosen = 0;
    }
  }
  // Failures are stored as well, so an unavailable character costs one search only. The key is the
  // character alone: script counts only at its first lookup.
  face_of_.emplace(c, chosen);
  return chosen;
}

// Opens a fallback fitted to the primary and returns its index, or -1 with nothing added. It takes
// over the primary's resolutions, so a narrowed or widened primary gets fallbacks stretched alike.
int FontFaces::OpenFallback(const std::string& file, int index, const std::string& family) {
  const FontFace& primary = faces_.front();
  FontFace face;
  face.ft = OpenFace(file, index);
  if (face.ft == nullptr) return -1;
  face.file = file;
  face.index = index;
  face.family = family;
  face.hdpi = primary.hdpi;
  face.vdpi = primary.vdpi;
  // Thickened only beside a thickened primary, and not when the fallback is bold by itself.
  face.embolden = primary.embolden && weight_ >= 600 && !(face.ft->style_flags & FT_STYLE_FLAG_BOLD);
  face.load_flags = kHintedLoad;
  const double primary_ppem = double(primary.char_height) / 64.0 * primary.vdpi / kDpi;
  // Bitmap faces come in fixed sizes and cannot be set to an arbitrary one. On a tie the earlier
  // strike stays.
  if (!FT_IS_SCALABLE(face.ft) && face.ft->num_fixed_sizes > 0) {
    // A colour strike: the one nearest the em, drawn scaled to it.
    int best = 0;
    for (int i = 1; i < face.ft->num_fixed_sizes; ++i) {
      if (std::abs(face.ft->available_sizes[i].y_ppem / 64.0 - primary_ppem) <
          std::abs(face.ft->available_sizes[best].y_ppem / 64.0 - primary_ppem)) {
        best = i;
      }
    }
    if (FT_Select_Size(face.ft, best) != 0) {
      Close(&face);
      return -1;
    }
    face.colour = FT_HAS_COLOR(face.ft);
    face.load_flags = FT_LOAD_DEFAULT | FT_LOAD_COLOR;
    const double strike = face.ft->size->metrics.y_ppem;
    // With a strike of 100 pixels per em and a primary of 20, glyphs are drawn at 0.2 of their
    // size.
    face.scale = strike > 0 ? primary_ppem / strike : 1.0;
    face.char_height = face.ft->available_sizes[best].y_ppem;
  } else {
    double xh = 0, ch = 0;
    FaceHeights(face.ft, &xh, &ch);
    double factor = 1.0;
    // Equal x-heights make mixed text look one size; cap heights stand in when either face has no
    // x-height. A primary x-height of 10 pixels against 0.5 em at 17.5 gives 10 / 8.75, about
    // 1.14, so 1280 becomes 1463.
    if (x_height_ > 0 && xh > 0) {
      factor = x_height_ / (xh * primary_ppem);
    } else if (cap_height_ > 0 && ch > 0) {
      factor = cap_height_ / (ch * primary_ppem);
    }
    factor = std::clamp(factor, kMinScale, kMaxScale);
    face.char_height = std::max(64L, std::lround(double(primary.char_height) * factor));
    if (FT_Set_Char_Size(face.ft, 0, face.char_height, face.hdpi, face.vdpi) != 0) {
      Close(&face);
      return -1;
    }
    if (FT_HAS_COLOR(face.ft)) {
      face.colour = true;
      face.load_flags = FT_LOAD_DEFAULT | FT_LOAD_COLOR;
    }
  }
  face.hb = hb_ft_font_create_referenced(face.ft);
  hb_ft_font_set_load_flags(face.hb, face.load_flags);
  faces_.push_back(std::move(face));
  return Count() - 1;
}

// The language tag that FaceFor hands to the resolver to steer its choice. Han maps to simplified
// Chinese, since the script alone does not tell Chinese from Japanese.
const char* LanguageForScript(hb_script_t script) {
  switch (script) {
    case HB_SCRIPT_THAI:
      return "th";
    case HB_SCRIPT_LAO:
      return "lo";
    case HB_SCRIPT_KHMER:
      return "km";
    case HB_SCRIPT_MYANMAR:
      return "my";
    case HB_SCRIPT_DEVANAGARI:
      return "hi";
    case HB_SCRIPT_BENGALI:
      return "bn";
    case HB_SCRIPT_GURMUKHI:
      return "pa";
    case HB_SCRIPT_GUJARATI:
      return "gu";
    case HB_SCRIPT_ORIYA:
      return "or";
    case HB_SCRIPT_TAMIL:
      return "ta";
    case HB_SCRIPT_TELUGU:
      return "te";
    case HB_SCRIPT_KANNADA:
      return "kn";
    case HB_SCRIPT_MALAYALAM:
      return "ml";
    case HB_SCRIPT_SINHALA:
      return "si";
    case HB_SCRIPT_ARABIC:
      return "ar";
    case HB_SCRIPT_HEBREW:
      return "he";
    case HB_SCRIPT_HAN:
      return "zh-cn";
    case HB_SCRIPT_BOPOMOFO:
      return "zh-tw";
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
      return "ja";
    case HB_SCRIPT_HANGUL:
      return "ko";
    case HB_SCRIPT_CYRILLIC:
      return "ru";
    case HB_SCRIPT_GREEK:
      return "el";
    case HB_SCRIPT_ARMENIAN:
      return "hy";
    case HB_SCRIPT_GEORGIAN:
      return "ka";
    case HB_SCRIPT_ETHIOPIC:
      return "am";
    case HB_SCRIPT_TIBETAN:
      return "bo";
    default:
      return "";
  }
}

// Both ends are included: U+1F600 is an emoji here, while U+2764 takes the ordinary path in
// FaceFor and stays in the primary face if that holds it.
bool IsEmoji(char32_t c) {
  // The pictographs that draw as emoji by default; the older symbols
  // (U+2600...) keep their text faces.
  return c >= 0x1F000 && c <= 0x1FAFF;
}

}  // namespace gfx
