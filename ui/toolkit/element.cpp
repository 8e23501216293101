/*
 * Fills the colour table of a control part and moves its current colour toward the entry for a
 * state, channel by channel. Init and Refresh leave Current at the hidden colour, so the next
 * Blend calls fade in from it. SetTexture and SetFont run Init, so state colours of one's own must
 * be set after them.
 */
#include "ui/toolkit/element.h"

#include <cmath>

namespace {
unsigned Lerp(unsigned from, unsigned to, float t) {
  // From 100 to 102 with t = 0.2 this gives 100.4, which rounds back to 100; the extra step then
  // makes it 101.
  float v = float(from) + (float(to) - float(from)) * t;
  long r = std::lround(v);
  // Small fractions still move by one step, so the blend always arrives.
  if (r == long(from) && from != to) r += to > from ? 1 : -1;
  return static_cast<unsigned>(r < 0 ? 0 : r > 255 ? 255 : r);
}
}  // namespace

void DXUTBlendColor::Init(gfx::Color defaultColor, gfx::Color disabledColor, gfx::Color hiddenColor) {
  for (gfx::Color& c : States) c = defaultColor;
  States[DXUT_STATE_DISABLED] = disabledColor;
  States[DXUT_STATE_HIDDEN] = hiddenColor;
  Current = hiddenColor;
}

void DXUTBlendColor::Blend(int state, float elapsedTime, float rate) {
  if (state < 0 || state >= MAX_CONTROL_STATES) return;
  const gfx::Color target = States[state];
  // At rate 0.8 a frame of 1/30 s covers 0.2 of the way, and two of 1/60 s cover the same. Rate 0
  // is handled apart because pow(0, 0) is 1, which would give no progress when no time has passed.
  float t = rate <= 0 ? 1.0f : 1.0f - std::pow(rate, 30.0f * (elapsedTime > 0 ? elapsedTime : 0));
  if (t >= 1.0f) {
    Current = target;
    return;
  }
  Current = gfx::MakeArgb(
      Lerp(gfx::AlphaOf(Current), gfx::AlphaOf(target), t), Lerp(gfx::RedOf(Current), gfx::RedOf(target), t),
      Lerp(gfx::GreenOf(Current), gfx::GreenOf(target), t), Lerp(gfx::BlueOf(Current), gfx::BlueOf(target), t));
}

void CDXUTElement::SetTexture(int texture, const gfx::Rect* rc, gfx::Color defaultTextureColor) {
  iTexture = texture;
  rcTexture = rc ? *rc : gfx::Rect{};
  TextureColor.Init(defaultTextureColor);
}

void CDXUTElement::SetFont(int font, gfx::Color defaultFontColor, unsigned textFormat) {
  iFont = font;
  dwTextFormat = textFormat;
  FontColor.Init(defaultFontColor);
}

void CDXUTElement::Refresh() {
  TextureColor.Current = TextureColor.States[DXUT_STATE_HIDDEN];
  FontColor.Current = FontColor.States[DXUT_STATE_HIDDEN];
}
