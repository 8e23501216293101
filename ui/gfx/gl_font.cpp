#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/file_view.h"
#include "ui/gfx/font_resolver.h"
#include "ui/gfx/gl_internal.h"

namespace gfx::gl {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kAtlasPadding = 1;
// A font's first glyph page is a strip this many rows high (of kAtlasSize
// columns): most fonts draw a few dozen glyphs, and a page costs its size twice
// (the copy Lock hands out and the driver's). A font that needs more rows
// moves on to pages of the full height.
constexpr int kFirstPageRows = 128;
// Faces tried, in order, for characters the chosen face lacks.
const char* const kFallbackFaces[] = {"Noto Sans CJK SC", "DejaVu Sans"};
constexpr int kDpi = 72;

// Font files stay viewed for the life of the process: SDL_ttf reads from
// them for as long as a font is open. A mapped view holds in memory only the
// parts read (a CJK face's file is tens of megabytes; the screen uses a few
// hundred of its glyphs).
const std::string_view* FontBytes(const std::string& path) {
  struct Viewed {
    std::unique_ptr<platform::FileView> view;
    std::string_view bytes;
  };
  static std::map<std::string, Viewed> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return &it->second.bytes;
  std::unique_ptr<platform::FileView> view = platform::CurrentEnv()->ViewFile(path);
  if (!view) return nullptr;
  Viewed v;
  v.bytes = view->bytes();
  v.view = std::move(view);
  return &cache.emplace(path, std::move(v)).first->second.bytes;
}

struct TtfCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using TtfPtr = std::unique_ptr<TTF_Font, TtfCloser>;

// Opens face so that one line (ascent plus descent) is `height` pixels and the
// average lower-case letter `width` pixels wide (0: the face's own width).
TtfPtr OpenSized(const ResolvedFont& rf, int height, int width, int weight, bool em_height) {
  const std::string_view* bytes = FontBytes(rf.file);
  if (bytes == nullptr) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
  TtfPtr font(TTF_OpenFontIndexDPIRW(rw, 1, height, rf.index, kDpi, kDpi));
  if (!font) return nullptr;
  unsigned vdpi = kDpi, hdpi = kDpi;
  if (!em_height) {
    int cell = TTF_FontAscent(font.get()) - TTF_FontDescent(font.get());
    if (cell > 0) vdpi = static_cast<unsigned>(std::lround(double(kDpi) * height / cell));
  }
  if (width > 0) {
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
  if (weight >= 600) {
    const char* style = TTF_FontFaceStyleName(font.get());
    if (style == nullptr || std::string(style).find("Bold") == std::string::npos) {
      TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    }
  }
  return font;
}

struct Glyph {
  int advance = 0;
  // Made when the glyph is first drawn, not when it is measured: laying out
  // text (fitting fonts to their boxes) needs no pictures.
  bool rasterised = false;
  TTF_Font* face = nullptr;
  int minx = 0;
  int page = -1;  // -1: nothing to draw (space, or not renderable)
  Rect src;
  int offset_x = 0, offset_y = 0;
};

class GlFont : public Font {
 public:
  GlFont(Device* device, const FontDesc& desc) : Font(desc), device_(device) {}

  bool Open() {
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    const FontDesc& d = Desc();
    const bool em_height = d.height < 0;
    const int h = std::max(1, std::abs(d.height));
    ResolvedFont rf;
    if (!ResolveFont(platform::Utf16ToUtf8(d.face), d.weight, &rf)) return false;
    TtfPtr primary = OpenSized(rf, h, d.width, d.weight, em_height);
    if (!primary) return false;
    ascent_ = TTF_FontAscent(primary.get());
    line_height_ = em_height ? ascent_ - TTF_FontDescent(primary.get()) : h;
    faces_.push_back(std::move(primary));
    primary_file_ = rf.file;
    height_ = h;
    em_height_ = em_height;
    return true;
  }

  int Advance(char32_t c) const override { return const_cast<GlFont*>(this)->Metrics(c).advance; }
  int LineHeight() const override { return line_height_; }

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
    int pen = x;
    std::size_t i = begin;
    while (i < end) {
      char32_t c = NextChar(text, &i);
      const Glyph& g = Drawable(c);
      if (g.page >= 0) {
        float gx = float(pen + g.offset_x), gy = float(y + g.offset_y);
        s->DrawStretched(pages_[g.page].get(), &g.src,
                         RectF{gx, gy, gx + float(g.src.Width()), gy + float(g.src.Height())}, color, clip);
      }
      pen += g.advance;
    }
    if (sprite == nullptr) s->End();
  }

 private:
  Glyph& Metrics(char32_t c) {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    g.rasterised = true;  // until a face has a picture for it
    TTF_Font* face = nullptr;
    for (std::size_t i = 0; face == nullptr && (i < faces_.size() || OpenNextFallback()); ++i) {
      if (TTF_GlyphIsProvided32(faces_[i].get(), c)) face = faces_[i].get();
    }
    if (face == nullptr && !faces_.empty()) face = faces_[0].get();
    if (face != nullptr && c != U'\n' && c != U'\r') {
      int minx = 0, adv = 0;
      TTF_GlyphMetrics32(face, c, &minx, nullptr, nullptr, nullptr, &adv);
      g.advance = adv;
      if (c != U' ' && c != U'\t') {
        g.rasterised = false;
        g.face = face;
        g.minx = minx;
      }
    }
    return glyphs_.emplace(c, g).first->second;
  }

  // The fallback faces are opened in their order when a character is first
  // missing from the faces open so far: each face costs FreeType's tables,
  // and most fonts never need one. False when none is left.
  bool OpenNextFallback() {
    const FontDesc& d = Desc();
    while (next_fallback_ < std::size(kFallbackFaces)) {
      ResolvedFont fb;
      const char* name = kFallbackFaces[next_fallback_++];
      if (!ResolveFont(name, d.weight, &fb) || fb.file == primary_file_) continue;
      if (TtfPtr f = OpenSized(fb, height_, d.width, d.weight, em_height_)) {
        faces_.push_back(std::move(f));
        return true;
      }
    }
    return false;
  }

  const Glyph& Drawable(char32_t c) {
    Glyph& g = Metrics(c);
    if (!g.rasterised) {
      g.rasterised = true;
      Rasterise(g.face, c, g.minx, &g);
    }
    return g;
  }

  void Rasterise(TTF_Font* face, char32_t c, int minx, Glyph* g) {
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(face, c, white);
    if (rendered == nullptr) return;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (argb == nullptr) return;
    const int w = argb->w, h = argb->h;
    if (w > 0 && h > 0 && w + kAtlasPadding <= kAtlasSize && h + kAtlasPadding <= kAtlasSize) {
      if (pages_.empty() || shelf_x_ + w + kAtlasPadding > kAtlasSize) {
        shelf_x_ = 0;
        shelf_y_ += shelf_h_ + kAtlasPadding;
        shelf_h_ = 0;
      }
      if (pages_.empty() || shelf_y_ + h + kAtlasPadding > kAtlasSize) {
        const int rows = pages_.empty() && h + kAtlasPadding <= kFirstPageRows ? kFirstPageRows : kAtlasSize;
        auto page = device_->CreateTexture(kAtlasSize, rows, TextureFormat::kA8);
        if (page) {
          pages_.push_back(std::move(page));
          shelf_x_ = shelf_y_ = shelf_h_ = 0;
        }
      }
      if (!pages_.empty() && shelf_y_ + h + kAtlasPadding <= kAtlasSize && MakeRoomFor(shelf_y_ + h + kAtlasPadding)) {
        Texture* page = pages_.back().get();
        Rect dst = MakeRect(shelf_x_, shelf_y_, w, h);
        LockedRect lr;
        if (page->Lock(&lr, &dst)) {
          // The picture is white; its alpha is all the page keeps. Only the
          // part with ink is drawn: the clear rows and columns around it
          // (a glyph's picture is a whole line high) would blend to what lies
          // under them, and cost the rasteriser as much as the ink does.
          Rect ink{w, h, 0, 0};
          SDL_LockSurface(argb);
          for (int row = 0; row < h; ++row) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                    row * argb->pitch);
            std::uint8_t* out = lr.bits + row * lr.pitch;
            for (int x = 0; x < w; ++x) {
              out[x] = static_cast<std::uint8_t>(in[x] >> 24);
              if (out[x] != 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, row);
                ink.bottom = std::max(ink.bottom, row + 1);
              }
            }
          }
          SDL_UnlockSurface(argb);
          page->Unlock();
          if (!ink.Empty()) {
            g->page = static_cast<int>(pages_.size()) - 1;
            g->src = MakeRect(dst.left + ink.left, dst.top + ink.top, ink.Width(), ink.Height());
            g->offset_x = std::min(0, minx) + ink.left;
            g->offset_y = ascent_ - TTF_FontAscent(face) + ink.top;
          }
        }
        shelf_x_ += w + kAtlasPadding;
        shelf_h_ = std::max(shelf_h_, h);
      }
    }
    SDL_FreeSurface(argb);
  }

  // Makes the last page at least `rows` high: a strip that is full is copied
  // onto a page of the full height, which takes its place. The strip is kept
  // while the font lives, as glyphs already queued for drawing refer to it.
  bool MakeRoomFor(int rows) {
    Texture* strip = pages_.back().get();
    if (strip->Height() >= rows) return true;
    auto page = device_->CreateTexture(kAtlasSize, kAtlasSize, TextureFormat::kA8);
    if (!page) return false;
    LockedRect from, to;
    if (!strip->Lock(&from)) return false;
    if (page->Lock(&to)) {
      for (int row = 0; row < strip->Height(); ++row) {
        std::memcpy(to.bits + row * to.pitch, from.bits + row * from.pitch, std::size_t(kAtlasSize));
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
  std::vector<TtfPtr> faces_;
  std::string primary_file_;
  int height_ = 1;
  bool em_height_ = false;
  std::size_t next_fallback_ = 0;
  int ascent_ = 0, line_height_ = 1;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::vector<std::unique_ptr<Texture>> pages_;
  std::vector<std::unique_ptr<Texture>> strips_;  // first pages outgrown
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
  std::unique_ptr<Sprite> own_sprite_;
};

}  // namespace

std::unique_ptr<Font> MakeFont(Device* device, const FontDesc& desc) {
  auto font = std::make_unique<GlFont>(device, desc);
  if (!font->Open()) return nullptr;
  return font;
}

}  // namespace gfx::gl
