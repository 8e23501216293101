// Plain value types shared by the device layer and everything that draws
// through it: colours, rectangles, points, texture formats and filters.
//
// Colours are 32-bit ARGB words (alpha in the top byte), the layout in which
// the dialogs, the picture channel and the settings give them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gfx {

using Color = std::uint32_t;

constexpr Color MakeArgb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (Color(a & 0xFF) << 24) | (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) | Color(b & 0xFF);
}
constexpr unsigned AlphaOf(Color c) { return (c >> 24) & 0xFF; }
constexpr unsigned RedOf(Color c) { return (c >> 16) & 0xFF; }
constexpr unsigned GreenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(Color c) { return c & 0xFF; }

// Integer rectangle, right and bottom exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool Empty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  constexpr void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  constexpr void Inflate(int dx, int dy) {
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
  }
  constexpr bool operator==(const Rect&) const = default;
};

constexpr Rect MakeRect(int x, int y, int w, int h) { return Rect{x, y, x + w, y + h}; }

inline Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.Empty()) return Rect{};
  return r;
}

struct Point {
  int x = 0, y = 0;
  constexpr bool operator==(const Point&) const = default;
};

struct PointF {
  float x = 0, y = 0;
  constexpr bool operator==(const PointF&) const = default;
};

struct RectF {
  float left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool operator==(const RectF&) const = default;
};

enum class TextureFormat {
  kA8R8G8B8,  // 32-bit words 0xAARRGGBB
  kX8R8G8B8,  // as above, alpha ignored (drawn opaque)
  kA8,        // one byte a pixel: drawn as white of that alpha (glyphs)
};

// Bytes of one pixel of a texture format.
constexpr int BytesPerPixel(TextureFormat format) { return format == TextureFormat::kA8 ? 1 : 4; }

enum class TextureFilter { kPoint, kLinear, kAnisotropic };

// The picture filter byte of the room status: 0 point, 1 linear, anything
// else anisotropic.
constexpr TextureFilter FilterFromSetting(int value) {
  return value == 0 ? TextureFilter::kPoint : value == 1 ? TextureFilter::kLinear : TextureFilter::kAnisotropic;
}

}  // namespace gfx
