/*
 * Draws a notice as two differently coloured runs that meet on one centred line. DrawNotice
 * overwrites the drawer's public style fields and leaves them changed, so text drawn later with
 * the same drawer inherits the second run's colours unless they are set again.
 */
#include "ui/notice.h"

NoticeParts SplitNotice(std::u16string_view text) {
  const std::size_t apostrophe = text.rfind(u'\'');
  if (apostrophe == std::u16string_view::npos) return {text, {}};
  return {text.substr(0, apostrophe + 1), text.substr(apostrophe + 1)};
}

void DrawNotice(COutlinedText& drawer, std::u16string_view text, int backbuffer_width, int footer_top,
                int backbuffer_height) {
  if (text.empty()) return;
  drawer.m_shadowBounds =
      backbuffer_height > 0 ? gfx::MakeRect(0, 0, backbuffer_width, backbuffer_height) : gfx::Rect{};
  // Set before measuring, because Measure uses the font that m_font selects.
  drawer.m_font = 0;
  drawer.m_shadow = true;
  drawer.m_shadowColor = {0, 0, 0, 0.3f};
  drawer.m_rings = 3;

  const NoticeParts parts = SplitNotice(text);
  const gfx::Rect r1 = drawer.Measure(parts.first);
  const gfx::Rect r2 = drawer.Measure(parts.second);
  const int w1 = r1.Width(), w2 = r2.Width(), h1 = r1.Height();
  // Widths 300 and 500 on 1920 give x = 560, and the second part starts at 860.
  const int x = (backbuffer_width - w1 - w2) / 2;
  const int y = footer_top - h1;

  drawer.m_textColor = {0, 0, 1, 1};
  drawer.m_glowColor = {1, 1, 1, 0.7f};
  drawer.Draw(parts.first, x, y);
  if (parts.second.empty()) return;
  drawer.m_textColor = {1, 1, 1, 1};
  drawer.m_glowColor = {0, 0, 0, 0.7f};
  drawer.Draw(parts.second, x + w1, y);
}
