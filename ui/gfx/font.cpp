/*
 * Lays text out once, then either hands back its bounds or draws it line by line through the
 * device's DrawRun. Empty lines draw nothing but still keep their place in the layout.
 */
#include "ui/gfx/font.h"

#include "ui/gfx/text_format.h"

namespace gfx {

int Font::DrawText(Sprite* sprite, std::u16string_view text, Rect* rect, unsigned format, Color color) {
  if (rect == nullptr) return 0;
  TextLayout layout = LayoutText(*this, text, *rect, format);
  if (format & DT_CALCRECT) {
    *rect = layout.bounds;
    return layout.bounds.Height();
  }
  const Rect clip = *rect;
  const Rect* clip_ptr = (format & DT_NOCLIP) ? nullptr : &clip;
  for (const TextLine& line : layout.lines) {
    if (line.length == 0) continue;
    DrawRun(sprite, text, line.start, line.start + line.length, line.x, line.y, color, clip_ptr);
  }
  return layout.bounds.bottom - rect->top;
}

}  // namespace gfx
