#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "ui/gfx/font_faces.h"
#include "ui/gfx/gl_internal.h"
#include "ui/gfx/text_shaper.h"

namespace gfx::gl {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kAtlasPadding = 1;
// A font's first glyph page is a strip this many rows high (of kAtlasSize
// columns): most fonts draw a few dozen glyphs, and a page costs its size twice
// (the copy Lock hands out and the driver's). A font that needs more rows
// moves on to pages of the full height.
constexpr int kFirstPageRows = 128;
// Shaped lines kept per font; past it the cache starts again (a scrolled
// catalogue shows a new page of titles at a time).
constexpr std::size_t kShapedLinesKept = 4096;

// Glyph pictures packed in shelves on pages of one format: alpha for outline
// glyphs (drawn in the text's colour), ARGB for colour glyphs.
class Atlas {
 public:
  Atlas(Device* device, TextureFormat format) : device_(device), format_(format) {}

  // Finds room for a w × h picture; *page and *dst say where, and *lr is the
  // page locked there (the caller unlocks it).
  bool Place(int w, int h, Texture** page, Rect* dst, LockedRect* lr) {
    if (w <= 0 || h <= 0 || w + kAtlasPadding > kAtlasSize || h + kAtlasPadding > kAtlasSize) return false;
    if (pages_.empty() || shelf_x_ + w + kAtlasPadding > kAtlasSize) {
      shelf_x_ = 0;
      shelf_y_ += shelf_h_ + kAtlasPadding;
      shelf_h_ = 0;
    }
    if (pages_.empty() || shelf_y_ + h + kAtlasPadding > kAtlasSize) {
      const bool strip = pages_.empty() && format_ == TextureFormat::kA8 && h + kAtlasPadding <= kFirstPageRows;
      auto fresh = device_->CreateTexture(kAtlasSize, strip ? kFirstPageRows : kAtlasSize, format_);
      if (!fresh) return false;
      pages_.push_back(std::move(fresh));
      shelf_x_ = shelf_y_ = shelf_h_ = 0;
    }
    if (!MakeRoomFor(shelf_y_ + h + kAtlasPadding)) return false;
    *page = pages_.back().get();
    *dst = MakeRect(shelf_x_, shelf_y_, w, h);
    if (!(*page)->Lock(lr, dst)) return false;
    shelf_x_ += w + kAtlasPadding;
    shelf_h_ = std::max(shelf_h_, h);
    return true;
  }

 private:
  // Makes the last page at least `rows` high: a strip that is full is copied
  // onto a page of the full height, which takes its place. The strip is kept
  // while the font lives, as glyphs already queued for drawing refer to it.
  bool MakeRoomFor(int rows) {
    Texture* strip = pages_.back().get();
    if (strip->Height() >= rows) return true;
    auto page = device_->CreateTexture(kAtlasSize, kAtlasSize, format_);
    if (!page) return false;
    LockedRect from, to;
    if (!strip->Lock(&from)) return false;
    if (page->Lock(&to)) {
      const std::size_t row_bytes = std::size_t(kAtlasSize) * (format_ == TextureFormat::kA8 ? 1 : 4);
      for (int row = 0; row < strip->Height(); ++row) {
        std::memcpy(to.bits + row * to.pitch, from.bits + row * from.pitch, row_bytes);
      }
      page->Unlock();
    } else {
      page.reset();
    }
    strip->Unlock();
    if (!page) return false;
    strips_.push_back(std::move(pages_.back()));
    pages_.back() = std::move(page);
    return true;
  }

  Device* device_;
  TextureFormat format_;
  std::vector<std::unique_ptr<Texture>> pages_;
  std::vector<std::unique_ptr<Texture>> strips_;  // first pages outgrown
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
};

// A glyph's picture in the atlas, placed from its pen position and baseline.
struct GlyphPicture {
  Texture* page = nullptr;  // null: nothing to draw (space, or no picture)
  bool colour = false;
  Rect src;
  float left = 0, top = 0;  // from the pen position and the baseline (up)
  float width = 0, height = 0;
};

// A shaped line as drawn: its glyphs and, once drawn, their pictures.
struct DrawnLine {
  ShapedText shaped;
  std::vector<const GlyphPicture*> pictures;  // filled on the first draw
};

class GlFont : public Font {
 public:
  GlFont(Device* device, const FontDesc& desc)
      : Font(desc), device_(device), alpha_(device, TextureFormat::kA8), colour_(device, TextureFormat::kA8R8G8B8) {}

  bool Open() { return faces_.Open(Desc()); }

  int Advance(char32_t c) const override {
    auto it = advances_.find(c);
    if (it != advances_.end()) return it->second;
    char16_t units[2];
    std::size_t n = 0;
    if (c >= 0x10000) {
      units[n++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
      units[n++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units[n++] = char16_t(c);
    }
    int adv = (c == U'\n' || c == U'\r') ? 0 : Line(std::u16string_view(units, n)).shaped.width;
    advances_.emplace(c, adv);
    return adv;
  }
  int LineHeight() const override { return faces_.LineHeight(); }
  int RunWidth(std::u16string_view text, std::size_t begin, std::size_t end, bool expand_tabs) const override {
    if (expand_tabs && text.substr(begin, end - begin).find(u'\t') != std::u16string_view::npos) {
      return GlyphMetrics::RunWidth(text, begin, end, expand_tabs);
    }
    return Line(text.substr(begin, end - begin)).shaped.width;
  }

 protected:
  void DrawRun(Sprite* sprite, std::u16string_view text, std::size_t begin, std::size_t end, int x, int y, Color color,
               const Rect* clip) override {
    Sprite* s = sprite;
    if (s == nullptr) {
      if (!own_sprite_) own_sprite_ = device_->CreateSprite();
      s = own_sprite_.get();
      if (s == nullptr) return;
      s->Begin(SPRITE_ALPHABLEND);
    }
    DrawnLine& line = Line(text.substr(begin, end - begin));
    if (line.pictures.size() != line.shaped.glyphs.size()) {
      line.pictures.clear();
      for (const ShapedGlyph& g : line.shaped.glyphs) line.pictures.push_back(&Picture(g.face, g.glyph));
    }
    // Colour glyphs keep their own colours and take only the text's alpha.
    const Color colour_tint = (color & 0xFF000000u) | 0x00FFFFFFu;
    const float baseline = float(y + faces_.Ascent());
    for (std::size_t i = 0; i < line.shaped.glyphs.size(); ++i) {
      const GlyphPicture& p = *line.pictures[i];
      if (p.page == nullptr) continue;
      const ShapedGlyph& g = line.shaped.glyphs[i];
      const float gx = float(x + g.x) + p.left, gy = baseline + float(g.y) - p.top;
      s->DrawStretched(p.page, &p.src, RectF{gx, gy, gx + p.width, gy + p.height}, p.colour ? colour_tint : color,
                       clip);
    }
    if (sprite == nullptr) s->End();
  }

 private:
  // The shaped line for text, shaped on first use. Drawing a text asks for
  // its width first and then draws it: the last line found is tried first.
  DrawnLine& Line(std::u16string_view text) const {
    if (last_ != nullptr && last_key_ == text) return *last_;
    auto it = lines_.find(std::u16string(text));
    if (it == lines_.end()) {
      if (lines_.size() >= kShapedLinesKept) lines_.clear();
      DrawnLine line;
      line.shaped = ShapeText(&faces_, text);
      it = lines_.emplace(std::u16string(text), std::move(line)).first;
    }
    last_key_ = it->first;
    last_ = &it->second;
    return it->second;
  }

  const GlyphPicture& Picture(int face, unsigned glyph) {
    const std::uint64_t key = (std::uint64_t(unsigned(face)) << 32) | glyph;
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return it->second;
    GlyphPicture p;
    Rasterise(faces_.Face(face), glyph, &p);
    return pictures_.emplace(key, p).first->second;
  }

  void Rasterise(const FontFace& face, unsigned glyph, GlyphPicture* out) {
    FT_Face ft = face.ft;
    if (FT_Load_Glyph(ft, glyph, face.load_flags) != 0) return;
    FT_GlyphSlot slot = ft->glyph;
    if (face.embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Outline_Embolden(&slot->outline, FT_MulFix(ft->units_per_EM, ft->size->metrics.y_scale) / 24);
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = slot->bitmap;
    const int w = int(bm.width), h = int(bm.rows);
    const bool colour = bm.pixel_mode == FT_PIXEL_MODE_BGRA;
    if (!colour && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    Texture* page = nullptr;
    Rect dst;
    LockedRect lr;
    if (!(colour ? colour_ : alpha_).Place(w, h, &page, &dst, &lr)) return;
    for (int row = 0; row < h; ++row) {
      const std::uint8_t* in = bm.buffer + std::ptrdiff_t(row) * bm.pitch;
      std::uint8_t* o = lr.bits + std::ptrdiff_t(row) * lr.pitch;
      if (!colour) {
        std::memcpy(o, in, std::size_t(w));
        continue;
      }
      // FreeType's colour pixels are premultiplied BGRA; the page keeps
      // straight ARGB words (B, G, R, A bytes in memory).
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* px = in + 4 * x;
        const unsigned a = px[3];
        for (int k = 0; k < 3; ++k) o[4 * x + k] = a == 0 ? 0 : std::uint8_t(std::min(255u, px[k] * 255u / a));
        o[4 * x + 3] = std::uint8_t(a);
      }
    }
    page->Unlock();
    out->page = page;
    out->colour = colour;
    out->src = dst;
    const float scale = float(face.scale);
    out->left = float(slot->bitmap_left) * scale;
    out->top = float(slot->bitmap_top) * scale;
    out->width = float(w) * scale;
    out->height = float(h) * scale;
    if (colour) page->SetFilter(TextureFilter::kLinear);
  }

  Device* device_;
  mutable FontFaces faces_;
  mutable std::unordered_map<std::u16string, DrawnLine> lines_;
  mutable std::u16string last_key_;
  mutable DrawnLine* last_ = nullptr;
  mutable std::unordered_map<char32_t, int> advances_;
  std::unordered_map<std::uint64_t, GlyphPicture> pictures_;
  Atlas alpha_, colour_;
  std::unique_ptr<Sprite> own_sprite_;
};

}  // namespace

std::unique_ptr<Font> MakeFont(Device* device, const FontDesc& desc) {
  auto font = std::make_unique<GlFont>(device, desc);
  if (!font->Open()) return nullptr;
  return font;
}

}  // namespace gfx::gl
