// Fitting a caption on a measuring fake: every character is height/2 wide
// (CJK ones height wide) and a line is height high, centred in the box the
// way a button centres its caption.
#include "ui/toolkit/caption_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Surrogates lie above 0x2E80, so a pair counts as two full cells, while the ellipsis takes half a
// height. The division drops the remainder: at height 21 a Latin letter is 10 wide, so "Stereo"
// just fills 60.
int Advance(char16_t c, int height) { return c >= 0x2E80 ? height : height / 2; }

gfx::Rect CentredIn(const gfx::Rect& box, int height, std::u16string_view text) {
  int w = 0;
  for (char16_t c : text) w += Advance(c, height);
  // Text wider than the box gives a negative offset, or zero when it is one pixel over, so it
  // still sticks out of the box.
  const int x = box.left + (box.Width() - w) / 2, y = box.top + (box.Height() - height) / 2;
  return gfx::Rect{x, y, x + w, y + height};
}

TEST(CaptionFit, ShrinksThenShortensKeepingATrailingValue) {
  struct Case {
    const char* what;
    std::u16string text;
    gfx::Rect box;
    int height;
    int floor;
    int wantHeight;
    std::u16string wantText;
    bool wantFits;
  } cases[] = {
      {"fits as it is", u"Home", {0, 0, 100, 40}, 30, 12, 30, u"Home", true},
      {"shrinks to the tallest height that fits", u"Stereo", {0, 0, 60, 40}, 30, 12, 21, u"Stereo", true},
      {"too low a box shrinks it too", u"Go", {0, 0, 100, 20}, 30, 12, 20, u"Go", true},
      {"CJK shrinks by its full-width cells", u"已选歌曲", {0, 0, 100, 60}, 50, 12, 25, u"已选歌曲", true},
      {"at the floor the end gives way, spaces before the ellipsis dropped",
       u"Screen Keyboard",
       {0, 0, 40, 40},
       30,
       10,
       10,
       u"Screen\u2026",
       true},
      {"the value in parentheses stays whole", u"Pitch (+12)", {0, 0, 36, 40}, 30, 8, 8, u"Pi\u2026 (+12)", true},
      {"a font below the floor is not shrunk", u"Record", {0, 0, 20, 40}, 10, 12, 10, u"Rec\u2026", true},
      {"nothing fits: the ellipsis alone", u"Cancel", {0, 0, 4, 40}, 30, 12, 12, u"\u2026", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int measured = 0;
    auto measure = [&](int height, std::u16string_view text) {
      ++measured;
      return CentredIn(c.box, height, text);
    };
    const CaptionFit fit = FitCaptionText(measure, c.text, c.box, c.height, c.floor);
    EXPECT_EQ(fit.height, c.wantHeight);
    EXPECT_EQ(fit.text, c.wantText);
    // Catches a rectangle left over from an earlier height or cut.
    EXPECT_EQ(fit.drawn, CentredIn(c.box, fit.height, fit.text));
    EXPECT_EQ(fit.fits, c.wantFits);
    EXPECT_EQ(fit.fits, RectInside(fit.drawn, c.box));
    // One call per height from 30 down to 10 would already make 21, so the bound rules out a
    // search in single steps.
    EXPECT_LT(measured, 12) << "measured once per height tried and per cut";
  }
}

TEST(CaptionFit, TheEllipsisNeverSplitsASurrogatePair) {
  const std::u16string text = u"a\U0001F3A4\U0001F3A4\U0001F3A4b";  // microphones, two units each
  // Font and floor are both 16, so only cutting can help. At widths 32 to 39 "a", half a pair and
  // the ellipsis would fit (8 + 16 + 8), but a whole pair needs 48.
  for (int width = 4; width < 40; ++width) {
    SCOPED_TRACE(width);
    const gfx::Rect box{0, 0, width, 20};
    auto measure = [&](int height, std::u16string_view t) { return CentredIn(box, height, t); };
    const CaptionFit fit = FitCaptionText(measure, text, box, 16, 16);
    ASSERT_FALSE(fit.text.empty());
    if (fit.text.back() != kCaptionEllipsis || fit.text.size() < 2) continue;
    const char16_t before = fit.text[fit.text.size() - 2];
    EXPECT_FALSE(before >= 0xD800 && before <= 0xDBFF) << "a high surrogate left alone";
  }
}

// The result counts units from the start; the space before the parenthesis belongs to the part
// that is kept.
TEST(CaptionFit, OnlyATrailingParenthesisedValueIsKept) {
  EXPECT_EQ(CaptionCuttableLength(u"Pitch (+2)"), 5u);
  EXPECT_EQ(CaptionCuttableLength(u"Tempo (0)"), 5u);
  // With nothing before the parenthesis, the whole caption can be cut.
  EXPECT_EQ(CaptionCuttableLength(u"(0)"), 3u);
  EXPECT_EQ(CaptionCuttableLength(u"Pitch (+2) up"), 13u);
  EXPECT_EQ(CaptionCuttableLength(u"Home"), 4u);
}

}  // namespace
