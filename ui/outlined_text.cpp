/*
 * Builds outlined text by drawing the same string repeatedly through one sprite: shadows first,
 * then glow rings from the outermost inwards, then the text on top. Draw reads the public style
 * fields at each call, so they must be set beforehand, and its calls belong between Begin and End.
 * Measure does not touch the sprite.
 */
#include "ui/outlined_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

unsigned ComponentByte(float c) {
  // Rounds halves up, so 0.5 gives 128; clamping before the cast keeps negative values out of the
  // unsigned conversion.
  const float v = std::floor(c * 255.0f + 0.5f);
  return static_cast<unsigned>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

gfx::Color PackOutlinedColor(const OutlinedColor& c) {
  return gfx::MakeArgb(ComponentByte(c.a), ComponentByte(c.r), ComponentByte(c.g), ComponentByte(c.b));
}

COutlinedText::COutlinedText(const std::array<gfx::Font*, 3>& fonts, gfx::Sprite* sprite)
    : m_fonts(fonts), m_sprite(sprite) {}

void COutlinedText::Begin(std::uint32_t now_ms) {
  m_startTime = now_ms;
  if (m_sprite == nullptr) return;
  m_sprite->Begin(gfx::SPRITE_ALPHABLEND | gfx::SPRITE_SORT_TEXTURE);
  m_sprite->SetTransform(gfx::Transform2D::Scale(1.0f, 1.0f));
}

void COutlinedText::End() {
  if (m_sprite != nullptr) m_sprite->End();
}

gfx::Font* COutlinedText::FontAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_fonts.size())) return nullptr;
  return m_fonts[static_cast<std::size_t>(index)];
}

gfx::Rect COutlinedText::Measure(std::u16string_view text) const {
  gfx::Font* font = FontAt(m_font);
  if (font == nullptr) return {};
  return font->CalcRect(text, gfx::Rect{}, gfx::DT_LEFT | gfx::DT_TOP | gfx::DT_NOCLIP);
}

void COutlinedText::DrawWith(gfx::Font* font, std::u16string_view text, int x, int y, gfx::Color color) {
  if (font == nullptr) return;
  gfx::Rect rc{x, y, x, y};
  font->DrawText(m_sprite, text, &rc, gfx::DT_LEFT | gfx::DT_TOP | gfx::DT_NOCLIP, color);
}

void COutlinedText::Draw(std::u16string_view text, int x, int y) {
  if (m_shadow) {
    const gfx::Color shadow = PackOutlinedColor(m_shadowColor);
    for (int f = 0; f < 3; ++f) {
      gfx::Font* font = FontAt(f);
      int sx = x + kShadowOffsetX[f], sy = y + kShadowOffsetY[f];
      if (font != nullptr && !m_shadowBounds.Empty()) {
        const gfx::Rect size = font->CalcRect(text, gfx::Rect{}, gfx::DT_LEFT | gfx::DT_TOP | gfx::DT_NOCLIP);
        // With a right bound of 1920 and a copy 300 wide, an sx of 1700 becomes 1620. If the copy
        // is wider than the bounds, the outer max wins and it starts at the left edge.
        sx = std::max(m_shadowBounds.left, std::min(sx, m_shadowBounds.right - size.Width()));
        sy = std::max(m_shadowBounds.top, std::min(sy, m_shadowBounds.bottom - size.Height()));
      }
      DrawWith(font, text, sx, sy, shadow);
    }
  }
  gfx::Font* font = FontAt(m_font);
  const gfx::Color glow = PackOutlinedColor(m_glowColor);
  // A glow that packs to 0 or 1 keeps its alpha on every ring.
  const bool scale_alpha = glow != 0 && glow != 1;
  for (int ring = 0; ring < m_rings; ++ring) {
    const int radius = m_rings - ring;
    OutlinedColor c = m_glowColor;
    // Ring 0 is the outermost, so three rings brighten towards the text: a glow alpha of 0.7
    // becomes 0.07, 0.14 and 0.28.
    if (scale_alpha && ring < 3) c.a *= kRingAlphaScale[ring];
    const gfx::Color color = PackOutlinedColor(c);
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        // Keeps only the square's border, 8 × radius offsets, so no two rings share an offset and
        // their alpha does not pile up at one position. Three rings draw 24 + 16 + 8 = 48 copies.
        if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
        DrawWith(font, text, x + dx, y + dy, color);
      }
    }
  }
  DrawWith(font, text, x, y, PackOutlinedColor(m_textColor));
}
