#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/code_page.h"
#include "platform/env.h"
#include "ui/gfx/font_resolver.h"
#include "ui/gfx/gl_internal.h"

namespace gfx::gl {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kAtlasPadding = 1;
// Faces tried, in order, for characters the chosen face lacks.
const char* const kFallbackFaces[] = {"Noto Sans CJK SC", "DejaVu Sans"};
constexpr int kDpi = 72;

// Font files stay in memory for the life of the process: SDL_ttf reads from
// them for as long as a font is open.
const std::string* FontBytes(const std::string& path) {
  static std::map<std::string, std::unique_ptr<std::string>> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return it->second.get();
  auto bytes = std::make_unique<std::string>();
  if (!platform::CurrentEnv()->ReadFile(path, bytes.get())) return nullptr;
  return cache.emplace(path, std::move(bytes)).first->second.get();
}

struct TtfCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using TtfPtr = std::unique_ptr<TTF_Font, TtfCloser>;

// Opens face so that one line (ascent plus descent) is `height` pixels and the
// average lower-case letter `width` pixels wide (0: the face's own width).
TtfPtr OpenSized(const ResolvedFont& rf, int height, int width, int weight, bool em_height) {
  const std::string* bytes = FontBytes(rf.file);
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
    for (const char* face : kFallbackFaces) {
      ResolvedFont fb;
      if (ResolveFont(face, d.weight, &fb) && fb.file != rf.file) {
        if (TtfPtr f = OpenSized(fb, h, d.width, d.weight, em_height)) faces_.push_back(std::move(f));
      }
    }
    return true;
  }

  int Advance(char32_t c) const override { return const_cast<GlFont*>(this)->GetGlyph(c).advance; }
  int LineHeight() const override { return line_height_; }

 protected:
  void DrawRun(Sprite* sprite, std::u16string_view text, std::size_t begin, std::size_t end, int x, int y,
               Color color, const Rect* clip) override {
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
      const Glyph& g = GetGlyph(c);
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
  const Glyph& GetGlyph(char32_t c) {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    TTF_Font* face = nullptr;
    for (auto& f : faces_) {
      if (TTF_GlyphIsProvided32(f.get(), c)) {
        face = f.get();
        break;
      }
    }
    if (face == nullptr && !faces_.empty()) face = faces_[0].get();
    if (face != nullptr && c != U'\n' && c != U'\r') {
      int minx = 0, adv = 0;
      TTF_GlyphMetrics32(face, c, &minx, nullptr, nullptr, nullptr, &adv);
      g.advance = adv;
      if (c != U' ' && c != U'\t') Rasterise(face, c, minx, &g);
    }
    return glyphs_.emplace(c, g).first->second;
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
        auto page = device_->CreateTexture(kAtlasSize, kAtlasSize, TextureFormat::kA8R8G8B8);
        if (page) {
          pages_.push_back(std::move(page));
          shelf_x_ = shelf_y_ = shelf_h_ = 0;
        }
      }
      if (!pages_.empty() && shelf_y_ + h + kAtlasPadding <= kAtlasSize) {
        Texture* page = pages_.back().get();
        Rect dst = MakeRect(shelf_x_, shelf_y_, w, h);
        LockedRect lr;
        if (page->Lock(&lr, &dst)) {
          SDL_LockSurface(argb);
          for (int row = 0; row < h; ++row) {
            std::memcpy(lr.bits + row * lr.pitch, static_cast<const std::uint8_t*>(argb->pixels) + row * argb->pitch,
                        std::size_t(w) * 4);
          }
          SDL_UnlockSurface(argb);
          page->Unlock();
          g->page = static_cast<int>(pages_.size()) - 1;
          g->src = dst;
          g->offset_x = std::min(0, minx);
          g->offset_y = ascent_ - TTF_FontAscent(face);
        }
        shelf_x_ += w + kAtlasPadding;
        shelf_h_ = std::max(shelf_h_, h);
      }
    }
    SDL_FreeSurface(argb);
  }

  Device* device_;
  std::vector<TtfPtr> faces_;
  int ascent_ = 0, line_height_ = 1;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::vector<std::unique_ptr<Texture>> pages_;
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
