// A font in the manner of the D3DX font: made from a face name, a width (0 for
// the face's natural width), a height in pixels and a weight (400 normal, 700
// bold). DrawText places text with the DT_ flags (text_format.h) and draws it
// through a sprite, or only measures it with DT_CALCRECT.
//
// The layout is the same for every device (text_layout.h); a device supplies
// the glyph metrics and the drawing of a run of glyphs.
#pragma once

#include <string>
#include <string_view>

#include "ui/gfx/sprite.h"
#include "ui/gfx/text_format.h"
#include "ui/gfx/text_layout.h"
#include "ui/gfx/types.h"

namespace gfx {

struct FontDesc {
  std::u16string face = u"Arial";
  int width = 0;
  int height = 16;
  int weight = 400;
  bool operator==(const FontDesc&) const = default;
};

class Font : public GlyphMetrics {
 public:
  explicit Font(FontDesc desc) : desc_(std::move(desc)) {}
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font() override = default;

  const FontDesc& Desc() const { return desc_; }

  // Draws text in *rect with format. With DT_CALCRECT nothing is drawn and
  // *rect becomes the rectangle the text takes. Without DT_NOCLIP the glyphs
  // are clipped to *rect. A null sprite draws through the font's own batch.
  // Returns the height of the text: from rect's top to the last line's bottom.
  int DrawText(Sprite* sprite, std::u16string_view text, Rect* rect, unsigned format, Color color);

  // Convenience: the rectangle text takes when laid out in rect.
  Rect CalcRect(std::u16string_view text, const Rect& rect, unsigned format) {
    Rect r = rect;
    DrawText(nullptr, text, &r, format | DT_CALCRECT, 0);
    return r;
  }

  virtual void OnLostDevice() {}
  virtual void OnResetDevice() {}

 protected:
  // Draws text[begin, end) with its top-left at (x, y), clipped to clip when set.
  virtual void DrawRun(Sprite* sprite, std::u16string_view text, std::size_t begin, std::size_t end, int x, int y,
                       Color color, const Rect* clip) = 0;

 private:
  FontDesc desc_;
};

}  // namespace gfx
