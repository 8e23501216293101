// The 2D batcher in the manner of the D3DX sprite: textured, tinted quads
// between Begin and End, with alpha blending, optional sorting by texture, a 2D
// transform, source rectangles and scaling. Fonts draw their glyphs through it
// and the dialogs draw their flat fills with it (a null texture is a plain fill).
#pragma once

#include "ui/gfx/texture.h"
#include "ui/gfx/types.h"

namespace gfx {

inline constexpr unsigned SPRITE_ALPHABLEND = 0x0010;
inline constexpr unsigned SPRITE_SORT_TEXTURE = 0x0080;

// x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy.
struct Transform2D {
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  static Transform2D Scale(float sx, float sy) { return Transform2D{sx, 0, 0, sy, 0, 0}; }
  static Transform2D Translate(float x, float y) { return Transform2D{1, 0, 0, 1, x, y}; }
  PointF Apply(PointF p) const { return PointF{m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
};

class Sprite {
 public:
  Sprite() = default;
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;
  virtual ~Sprite() = default;

  // Starts a batch. Drawing outside Begin/End starts and ends a batch of its own.
  virtual void Begin(unsigned flags) = 0;
  // Draws what is queued and ends the batch.
  virtual void End() = 0;
  // Draws what is queued and keeps the batch open.
  virtual void Flush() = 0;

  // Applies to everything drawn after it until changed; reset by Begin.
  virtual void SetTransform(const Transform2D& t) = 0;
  virtual Transform2D GetTransform() const = 0;

  // Draws src (the whole texture when null) of texture with its top-left at
  // position, at its own size, tinted by color (ARGB multiplied in).
  void Draw(Texture* texture, const Rect* src, PointF position, Color color);

  // Draws src of texture stretched over dst. With clip, the parts outside clip
  // are cut away (texture coordinates follow). A null texture fills with color.
  virtual void DrawStretched(Texture* texture, const Rect* src, const RectF& dst, Color color,
                             const Rect* clip = nullptr) = 0;

  // A plain fill with a colour per corner: top-left, top-right, bottom-left,
  // bottom-right.
  virtual void FillGradient(const RectF& dst, Color tl, Color tr, Color bl, Color br) = 0;

  void FillRect(const Rect& r, Color color) {
    DrawStretched(nullptr, nullptr, RectF{float(r.left), float(r.top), float(r.right), float(r.bottom)}, color);
  }

  // Device objects follow the device's reset cycle.
  virtual void OnLostDevice() {}
  virtual void OnResetDevice() {}
};

inline void Sprite::Draw(Texture* texture, const Rect* src, PointF position, Color color) {
  Rect s = src ? *src : Rect{0, 0, texture ? texture->Width() : 0, texture ? texture->Height() : 0};
  DrawStretched(texture, &s,
                RectF{position.x, position.y, position.x + float(s.Width()), position.y + float(s.Height())}, color);
}

}  // namespace gfx
