// Fitting a caption into the rectangle it is drawn in. A caption that its
// font would carry past the rectangle is drawn smaller, its font height (and a
// condensed font's width with it) shrunk until the laid-out text lies inside,
// but never below a floor height; a caption that does not fit at the floor
// loses characters from its end, replaced by an ellipsis. A value in
// parentheses at the end ("Pitch (+2)") is kept whole: the ellipsis takes the
// words before it.
//
// Pure arithmetic over a measuring call, so the dialogs of every device share
// it and tests can run it on a measuring fake.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/gfx/types.h"

// No caption is shrunk below this font height (pixels); past it, the ellipsis.
inline constexpr int kCaptionFloorHeight = 12;

inline constexpr char16_t kCaptionEllipsis = u'\u2026';

// The rectangle text takes, laid out in the caption's rectangle, with the
// caption's font at this height.
using CaptionMeasure = std::function<gfx::Rect(int height, std::u16string_view text)>;

struct CaptionFit {
  int height = 0;       // the font height the caption is drawn at
  std::u16string text;  // what is drawn: the caption or its shortened form
  gfx::Rect drawn;      // the rectangle the drawn text takes
  bool fits = false;    // drawn lies inside the caption's rectangle
};

// True when inner lies inside outer (edges may touch).
bool RectInside(const gfx::Rect& inner, const gfx::Rect& outer);

// The caption text fitted into box, starting at the font's own height; the
// floor is min(floor, height), so a font already below it is never shrunk.
CaptionFit FitCaptionText(const CaptionMeasure& measure, std::u16string_view text, const gfx::Rect& box, int height,
                          int floor = kCaptionFloorHeight);

// Where an ellipsis may cut text: the length of the part before a trailing
// value in parentheses (" (+2)"), or the whole length when there is none.
std::size_t CaptionCuttableLength(std::u16string_view text);
