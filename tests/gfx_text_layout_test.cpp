// Text placement with fixed metrics (every character 10 wide, lines 20 apart):
// wrapping, alignment, measuring; wrapping of complex scripts with a real
// face, measured as shaped; and press-and-hold becoming a right press.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "ui/gfx/font_faces.h"
#include "ui/gfx/null_device.h"
#include "ui/gfx/press_hold.h"
#include "ui/gfx/text_format.h"
#include "ui/gfx/text_layout.h"
#include "ui/gfx/text_shaper.h"

namespace {

using namespace gfx;

// The code point is ignored, so the expected numbers can be worked out by hand: a run is its
// character count times 10 wide, and line tops lie 20 apart.
class FixedMetrics : public GlyphMetrics {
 public:
  int Advance(char32_t) const override { return 10; }
  int LineHeight() const override { return 20; }
};

// The layout keeps only offsets, so text must be the same string that was laid out. Each piece is
// copied out and can be compared after both are gone.
std::vector<std::u16string> Lines(std::u16string_view text, const TextLayout& l) {
  std::vector<std::u16string> out;
  for (const auto& line : l.lines) out.emplace_back(text.substr(line.start, line.length));
  return out;
}

// A width of 80 holds eight characters: "one two" takes 70, while adding "three" would need 130,
// so the break falls at the space before it. A word wider than the line is cut at the width, and
// the spaces at a break belong to neither line. Each CR LF pair counts as one break, so two in a
// row leave one empty line.
TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords) {
  FixedMetrics m;
  struct Case {
    std::u16string text;
    int width;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"one two three", 80, {u"one two", u"three"}},
      {u"one two three", 200, {u"one two three"}},
      {u"abcdefghij", 40, {u"abcd", u"efgh", u"ij"}},
      {u"a  b", 10, {u"a", u"b"}},
      {u"first\nsecond line", 200, {u"first", u"second line"}},
      {u"line\r\n\r\nend", 200, {u"line", u"", u"end"}},
      {u"简体中文繁體", 40, {u"简体中文", u"繁體"}},
      {u"Title / Artist (00001)", 100, {u"Title /", u"Artist", u"(00001)"}},
  };
  for (const auto& c : cases) {
    TextLayout l = LayoutText(m, c.text, MakeRect(0, 0, c.width, 100), DT_WORDBREAK);
    EXPECT_EQ(Lines(c.text, l), c.lines) << std::string(c.text.begin(), c.text.end());
  }
  // Without DT_WORDBREAK nothing wraps.
  TextLayout l = LayoutText(m, u"one two three", MakeRect(0, 0, 40, 100), 0);
  // The text needs 130 in a width of 40 and still stays on one line.
  EXPECT_EQ(l.lines.size(), 1u);
}

// A real face's metrics, as the drawing font answers them: a run's width is
// its shaped width; one character's advance is that character shaped alone.
class ShapedMetrics : public GlyphMetrics {
 public:
  bool Open() { return faces_.Open({u"Arial", 0, 24, 400}); }
  int Advance(char32_t c) const override {
    std::u16string one;
    if (c >= 0x10000) {
      one = {char16_t(0xD800 + ((c - 0x10000) >> 10)), char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
    } else {
      one = {char16_t(c)};
    }
    return Width(one);
  }
  int LineHeight() const override { return faces_.LineHeight(); }
  int RunWidth(std::u16string_view text, std::size_t begin, std::size_t end, bool) const override {
    return Width(text.substr(begin, end - begin));
  }
  int Width(std::u16string_view text) const { return ShapeText(&faces_, text).width; }

 private:
  mutable FontFaces faces_;
};

// Thai without spaces, Devanagari's conjuncts and vowel signs, Arabic's
// joined letters: a line is as wide as it is drawn, ends at a break the
// script allows (Thai between words), and a word wider than the line is cut
// between clusters, so no line starts with a mark.
TEST(TextLayout, ComplexScriptsWrapAsTheyAreDrawn) {
  ShapedMetrics m;
  ASSERT_TRUE(m.Open());
  struct Case {
    std::u16string text;
    std::u16string sets_width;  // the line is this wide (shaped), plus one
    std::vector<std::u16string> lines;
  } cases[] = {
      // Drawn, these fit on one line; their characters' own advances add up to more.
      {u"नमस्ते दुनिया", u"नमस्ते दुनिया", {u"नमस्ते दुनिया"}},
      {u"क्षत्रिय प्रेम", u"क्षत्रिय प्रेम", {u"क्षत्रिय प्रेम"}},
      {u"नमस्ते दुनिया", u"नमस्ते", {u"नमस्ते", u"दुनिया"}},
      {u"สวัสดีครับขอบคุณ", u"สวัสดีครับ", {u"สวัสดีครับ", u"ขอบคุณ"}},
      {u"مرحبا بالعالم", u"بالعالم", {u"مرحبا", u"بالعالم"}},
      {u"مرحبا بالعالم", u"مرحبا بالعالم", {u"مرحبا بالعالم"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const int width = m.Width(c.sets_width) + 1;
    const TextLayout l = LayoutText(m, c.text, MakeRect(0, 0, width, 400), DT_WORDBREAK);
    EXPECT_EQ(Lines(c.text, l), c.lines);
    for (const TextLine& line : l.lines) EXPECT_LE(line.width, width);
  }
  for (const char16_t* text : {u"नमस्ते दुनिया", u"क्षत्रिय प्रेम"}) {
    const std::u16string_view t = text;
    int sum = 0;
    for (std::size_t i = 0; i < t.size();) sum += m.Advance(NextChar(t, &i));
    EXPECT_GT(sum, m.Width(t) + 1) << "the case shows what adding advances gets wrong";
  }

  // A Thai and a Devanagari word wider than their line: cut between clusters.
  for (const char16_t* text : {u"ประเทศไทยสวัสดี", u"प्रतिक्रियाएँ"}) {
    const std::u16string_view t = text;
    SCOPED_TRACE(std::string(t.begin(), t.end()));
    const int width = m.Width(t) / 3;
    const TextLayout l = LayoutText(m, t, MakeRect(0, 0, width, 400), DT_WORDBREAK);
    ASSERT_GE(l.lines.size(), 3u);
    std::u16string joined;
    for (const TextLine& line : l.lines) {
      ASSERT_GT(line.length, 0u);
      std::size_t k = line.start;
      const int kind = u_charType(UChar32(NextChar(t, &k)));
      EXPECT_NE(kind, U_NON_SPACING_MARK) << "line at " << line.start;
      EXPECT_NE(kind, U_COMBINING_SPACING_MARK) << "line at " << line.start;
      joined += t.substr(line.start, line.length);
    }
    EXPECT_EQ(joined, t);
  }
}

// "abcd" measures 40 by 20, and the rectangle runs from 100,50 to 300,150. Centring gives x = 100
// + 80 = 180 and y = 50 + 40 = 90; right and bottom give 260 and 130.
TEST(TextLayout, AlignsHorizontallyAndVertically) {
  FixedMetrics m;
  const Rect r = MakeRect(100, 50, 200, 100);
  struct Case {
    unsigned format;
    int x, y;
  } cases[] = {
      {DT_LEFT | DT_TOP, 100, 50},
      {DT_CENTER, 100 + (200 - 40) / 2, 50},
      {DT_RIGHT, 300 - 40, 50},
      {DT_VCENTER, 100, 50 + (100 - 20) / 2},
      {DT_BOTTOM, 100, 150 - 20},
      {DT_RIGHT | DT_BOTTOM | DT_WORDBREAK, 260, 130},
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 180, 90},
  };
  for (const auto& c : cases) {
    TextLayout l = LayoutText(m, u"abcd", r, c.format);
    // This has to be an ASSERT, since the next lines index the first element.
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].x, c.x) << c.format;
    EXPECT_EQ(l.lines[0].y, c.y) << c.format;
  }
  // Two wrapped lines, vertically centred and right-aligned as a block.
  TextLayout l = LayoutText(m, u"aaaa bb", MakeRect(0, 0, 50, 100), DT_WORDBREAK | DT_VCENTER | DT_RIGHT);
  // "aaaa bb" needs 70 and wraps at 50. The two lines are 40 high together, so the block starts at
  // (100 - 40) / 2 = 30. Each line meets the right edge by its own width: 50 - 40 = 10 and 50 - 20
  // = 30.
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].y, 30);
  EXPECT_EQ(l.lines[1].y, 50);
  EXPECT_EQ(l.lines[0].x, 10);
  EXPECT_EQ(l.lines[1].x, 30);
}

TEST(TextLayout, CalcRectBoundsTheText) {
  NullDevice device;
  auto font = device.CreateFont({u"Arial", 10, 20, 400});
  // Zero-width rectangle: measure without wrapping (the outlined text's measure).
  Rect r{0, 0, 0, 0};
  int h = font->DrawText(nullptr, u"Notice'", &r, DT_CALCRECT | DT_NOCLIP, 0);
  EXPECT_EQ(r, (Rect{0, 0, 70, 20}));
  EXPECT_EQ(h, 20);
  // Wrapped: keeps the left/top, grows down to the last line.
  r = MakeRect(5, 5, 50, 0);
  // "one two" would need 70, so each word gets its own line; "three" fills the 50 exactly and
  // still fits. The bottom becomes 5 + 3 * 20 = 65.
  font->DrawText(nullptr, u"one two three", &r, DT_CALCRECT | DT_WORDBREAK, 0);
  EXPECT_EQ(r, (Rect{5, 5, 55, 65}));
  // Centred text in a wide rectangle: the bounds are where it would stand.
  EXPECT_EQ(font->CalcRect(u"ab", MakeRect(0, 0, 100, 40), DT_CENTER | DT_VCENTER), (Rect{40, 10, 60, 30}));
  // Nothing is drawn when measuring; drawing records the lines.
  EXPECT_TRUE(device.Texts().empty());
  Rect d = MakeRect(0, 0, 50, 100);
  font->DrawText(nullptr, u"one two three", &d, DT_WORDBREAK, 0xFFFFFFFF);
  // The device records one entry for each wrapped line, not one for each call.
  EXPECT_EQ(device.Texts(), (std::vector<std::u16string>{u"one", u"two", u"three"}));
}

TEST(TextLayout, SurrogatePairsCountAsOneCharacter) {
  FixedMetrics m;
  std::u16string text = u"a\U0001F600b";
  // The emoji takes two UTF-16 units, so text.size() is 4, but it advances once: three characters,
  // 30 wide.
  EXPECT_EQ(MeasureRun(m, text, 0, text.size()), 30);
  std::size_t i = 3;
  std::u16string lone = u"\xD800x";
  i = 0;
  EXPECT_EQ(NextChar(lone, &i), 0xFFFDu);
  // Only the unpaired unit is consumed, so the x after it is still read as its own character.
  EXPECT_EQ(i, 1u);
}

// Tick runs before Feed at each time, so a hold already due comes out ahead of the event that
// arrives then. The detector keeps its state between calls.
std::vector<InputEvent> FeedAll(PressHoldDetector* d, const std::vector<std::pair<InputEvent, std::uint32_t>>& in) {
  std::vector<InputEvent> out;
  for (const auto& [e, t] : in) {
    d->Tick(t, &out);
    d->Feed(e, t, &out);
  }
  return out;
}

TEST(PressHold, AHeldStillPressBecomesARightPress) {
  PressHoldDetector d;
  std::vector<InputEvent> out = FeedAll(&d, {{MouseEvent(InputType::kMouseDown, MouseButton::kLeft, 100, 20), 0},
                                             {MouseEvent(InputType::kMouseMove, MouseButton::kNone, 104, 23), 500}});
  EXPECT_EQ(out.size(), 2u);
  // One millisecond short of the 1000 that make a hold. The earlier move by 4 and 3 pixels did not
  // end it.
  d.Tick(999, &out);
  EXPECT_EQ(out.size(), 2u);
  d.Tick(1000, &out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[2].type, InputType::kMouseUp);
  EXPECT_TRUE(out[2].cancelled);
  EXPECT_EQ(out[3].type, InputType::kMouseDown);
  EXPECT_EQ(out[3].button, MouseButton::kRight);
  // The right press stands where the finger went down, not at the later 104,23.
  EXPECT_EQ(out[3].x, 100);
  EXPECT_EQ(out[3].y, 20);
  EXPECT_EQ(out[4].button, MouseButton::kRight);
  EXPECT_EQ(out[4].type, InputType::kMouseUp);
  // The finger's own release is swallowed, and the hold fires once.
  d.Feed(MouseEvent(InputType::kMouseUp, MouseButton::kLeft, 100, 20), 1500, &out);
  d.Tick(3000, &out);
  EXPECT_EQ(out.size(), 5u);
}

TEST(PressHold, MovingOrReleasingEarlyCancelsTheHold) {
  PressHoldDetector d;
  std::vector<InputEvent> out = FeedAll(&d, {{MouseEvent(InputType::kMouseDown, MouseButton::kLeft, 100, 20), 0},
                                             {MouseEvent(InputType::kMouseMove, MouseButton::kNone, 100, 40), 300}});
  // The move went 20 pixels down, so no hold follows however long the wait.
  d.Tick(2000, &out);
  EXPECT_EQ(out.size(), 2u);
  out = FeedAll(&d, {{MouseEvent(InputType::kMouseDown, MouseButton::kLeft, 10, 10), 5000},
                     {MouseEvent(InputType::kMouseUp, MouseButton::kLeft, 10, 10), 5400}});
  d.Tick(7000, &out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FALSE(out[1].cancelled);
  // The clock wraps: still a second after the press.
  out = FeedAll(&d, {{MouseEvent(InputType::kMouseDown, MouseButton::kLeft, 1, 1), 0xFFFFFF00u}});
  // The sum wraps past zero to 743, so the elapsed time must come from unsigned subtraction, not
  // from comparing the two clock values.
  d.Tick(0xFFFFFF00u + 999, &out);
  EXPECT_EQ(out.size(), 1u);
  d.Tick(0xFFFFFF00u + 1000, &out);
  EXPECT_EQ(out.size(), 4u);
}

TEST(DeviceCycle, FailuresUndoWhatRanAndObjectsPairUp) {
  NullDevice device(800, 600);
  std::vector<std::string> calls;
  bool reset_ok = true;
  DeviceCallbacks cb;
  cb.created = [&](Device*) {
    calls.push_back("created");
    return true;
  };
  cb.reset = [&](Device*) {
    calls.push_back("reset");
    return reset_ok;
  };
  cb.lost = [&] { calls.push_back("lost"); };
  cb.destroyed = [&] { calls.push_back("destroyed"); };
  device.SetCallbacks(cb);
  reset_ok = false;
  EXPECT_FALSE(device.Start());
  // A reset that fails is still followed by lost and destroyed, so both callbacks must cope with a
  // reset that did not finish.
  EXPECT_EQ(calls, (std::vector<std::string>{"created", "reset", "lost", "destroyed"}));
  calls.clear();
  reset_ok = true;
  EXPECT_TRUE(device.Start());
  EXPECT_TRUE(device.IsReady());
  EXPECT_FALSE(device.Resize(0, 10));
  EXPECT_TRUE(device.Recreate());
  EXPECT_TRUE(device.Resize(1080, 1920));
  EXPECT_EQ(device.BackBufferHeight(), 1920);
  device.Shutdown();
  device.Shutdown();
  // Start gives the first two calls, Recreate the next four, Resize lost and reset, and the first
  // Shutdown the last two. The refused Resize(0, 10) and the second Shutdown add nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"created", "reset", "lost", "destroyed", "created", "reset", "lost",
                                             "reset", "lost", "destroyed"}));
}

}  // namespace
