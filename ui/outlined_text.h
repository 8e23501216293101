// Text drawn straight onto the back buffer with a drop shadow and a glow made
// of square rings around it: the notice of the player (notice.h) and any other
// text that stands over the scene without a dialog behind it. It draws with
// the view's three overlay fonts (0 small, 1 middle, 2 large) through the
// view's sprite.
//
// A drawer is set up, started (the sprite begins a batch), asked to draw any
// number of texts, and finished (the batch is drawn). Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "ui/gfx/font.h"
#include "ui/gfx/sprite.h"
#include "ui/gfx/types.h"

// A colour as four components from 0 to 1.
struct OutlinedColor {
  float r = 1, g = 1, b = 1, a = 1;
};

// ⌊c · 255 + 0.5⌋ per component, clamped to 0..255, as an ARGB word.
gfx::Color PackOutlinedColor(const OutlinedColor& c);

// How far the shadow of each overlay font falls from the text.
inline constexpr int kShadowOffsetX[3] = {3, 5, 7};
inline constexpr int kShadowOffsetY[3] = {5, 7, 9};
// Alpha scale of the glow for the first, second and third ring; further
// rings draw it unscaled.
inline constexpr float kRingAlphaScale[3] = {0.1f, 0.2f, 0.4f};

class COutlinedText {
 public:
  // fonts: the three overlay fonts (any may be null: nothing is drawn with it).
  COutlinedText(const std::array<gfx::Font*, 3>& fonts, gfx::Sprite* sprite);

  // Begins the sprite with alpha blending and texture sorting and a unit
  // scale; now_ms is kept as the start time.
  void Begin(std::uint32_t now_ms);
  void End();
  std::uint32_t StartTime() const { return m_startTime; }

  // The rectangle the text takes with the current font (measured only).
  gfx::Rect Measure(std::u16string_view text) const;
  // Shadow, rings, then the text, with its top-left at (x, y); never clipped.
  // Each shadow copy (drawn with its own overlay font) is moved, when it
  // would stand out of m_shadowBounds, to lie inside it where it can.
  void Draw(std::u16string_view text, int x, int y);

  int m_font = 1;
  OutlinedColor m_textColor{1, 1, 1, 1};
  OutlinedColor m_glowColor{0, 0, 1, 1};
  int m_rings = 3;
  bool m_shadow = true;
  OutlinedColor m_shadowColor{0, 0, 0, 0.3f};
  // Where the shadow copies stay (the screen); empty: anywhere.
  gfx::Rect m_shadowBounds;

 private:
  gfx::Font* FontAt(int index) const;
  void DrawWith(gfx::Font* font, std::u16string_view text, int x, int y, gfx::Color color);

  std::array<gfx::Font*, 3> m_fonts;
  gfx::Sprite* m_sprite;
  std::uint32_t m_startTime = 0;
};
