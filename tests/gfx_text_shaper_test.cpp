// Lines of text shaped for drawing: each script of a karaoke catalogue finds
// a face that holds it, every run's glyphs and positions are those HarfBuzz
// gives for the same run in the same face at the same size, right-to-left
// runs come out in visual order, decomposed accents draw as the composed
// letters, and a fallback face has the primary's x-height. Real fonts.
#include <gtest/gtest.h>
#include <hb-ft.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "ui/gfx/font_faces.h"
#include "ui/gfx/text_shaper.h"

namespace {

using gfx::FontFaces;
using gfx::ShapedText;

// A face opened afresh from the file and size a run names, with HarfBuzz on
// it: what the run is held against.
class OwnFace {
 public:
  explicit OwnFace(const gfx::FontFace& f) {
    FT_Init_FreeType(&lib_);
    if (FT_New_Face(lib_, f.file.c_str(), f.index, &ft_) != 0) return;
    if (f.scale != 1.0 || !FT_IS_SCALABLE(ft_)) {
      for (int i = 0; i < ft_->num_fixed_sizes; ++i)
        if (ft_->available_sizes[i].y_ppem == f.char_height) FT_Select_Size(ft_, i);
    } else {
      FT_Set_Char_Size(ft_, 0, f.char_height, f.hdpi, f.vdpi);
    }
    hb_ = hb_ft_font_create_referenced(ft_);
    hb_ft_font_set_load_flags(hb_, f.load_flags);
  }
  ~OwnFace() {
    if (hb_) hb_font_destroy(hb_);
    if (ft_) FT_Done_Face(ft_);
    FT_Done_FreeType(lib_);
  }
  FT_Face ft() const { return ft_; }
  hb_font_t* hb() const { return hb_; }

 private:
  FT_Library lib_ = nullptr;
  FT_Face ft_ = nullptr;
  hb_font_t* hb_ = nullptr;
};

struct Glyph {
  unsigned id;
  double x;  // pixels from the run's start
};

std::vector<Glyph> HarfBuzzShape(const OwnFace& face, const std::u16string& text, bool rtl, hb_script_t script) {
  hb_buffer_t* b = hb_buffer_create();
  hb_buffer_add_utf16(b, reinterpret_cast<const std::uint16_t*>(text.data()), int(text.size()), 0, int(text.size()));
  hb_buffer_set_direction(b, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(b, script);
  hb_buffer_set_language(b, hb_language_get_default());
  hb_shape(face.hb(), b, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &n);
  std::vector<Glyph> out;
  double pen = 0;
  for (unsigned i = 0; i < n; ++i) {
    out.push_back({info[i].codepoint, (pen + pos[i].x_offset) / 64.0});
    pen += pos[i].x_advance;
  }
  hb_buffer_destroy(b);
  return out;
}

class TextShaper : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(faces_.Open({u"Arial", 0, 24, 400})); }
  ShapedText Shape(std::u16string_view text) { return gfx::ShapeText(&faces_, text); }
  FontFaces faces_;
};

// One title of each script: the face its run is drawn in, no glyph missing
// (.notdef is glyph 0), and the glyphs and pen positions of HarfBuzz's own
// shaping of the run (positions within the pixel the line rounds them to).
TEST_F(TextShaper, EachScriptShapesAsHarfBuzzDoesInAFaceThatHoldsIt) {
  struct Case {
    const char* name;
    std::u16string text;
    const char* family;  // part of the family name the run's face has
    bool rtl;
  } cases[] = {
      {"Thai", u"สวัสดีครับ", "Thai", false},
      {"Devanagari", u"नमस्ते दुनिया", "Devanagari", false},
      {"Arabic", u"أهلا بالعالم", "", true},
      {"Hebrew", u"שלום עולם", "", true},
      // Liberation Sans has no Vietnamese letters: they come from Noto Sans.
      {"Vietnamese", u"Tie\u0302\u0301ng Vie\u0323\u0302t", "Noto Sans", false},
      {"Korean", u"안녕하세요", "CJK", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapedText st = Shape(c.text);
    ASSERT_FALSE(st.runs.empty());
    bool family_seen = false;
    for (const gfx::ShapedRun& run : st.runs) {
      const gfx::FontFace& face = faces_.Face(run.face);
      family_seen = family_seen || face.family.find(c.family) != std::string::npos;
      EXPECT_EQ(run.rtl, c.rtl);
      OwnFace own(face);
      ASSERT_NE(own.hb(), nullptr);
      std::vector<Glyph> expected = HarfBuzzShape(own, run.text, run.rtl, run.script);
      ASSERT_EQ(run.count, expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const gfx::ShapedGlyph& g = st.glyphs[run.first + i];
        EXPECT_NE(g.glyph, 0u) << "glyph " << i << " is .notdef";
        EXPECT_EQ(g.glyph, expected[i].id) << "glyph " << i;
        EXPECT_LE(std::abs(g.x - run.x - expected[i].x), 1.0) << "glyph " << i;
      }
    }
    EXPECT_TRUE(family_seen) << c.family;
    EXPECT_GT(st.width, 0);
  }
}

// Arabic letters take their joined forms: the shaped glyphs are not the
// letters' own (isolated) glyphs.
TEST_F(TextShaper, ArabicLettersJoin) {
  ShapedText st = Shape(u"بيت");
  ASSERT_EQ(st.runs.size(), 1u);
  FT_Face ft = faces_.Face(st.runs[0].face).ft;
  ASSERT_EQ(st.glyphs.size(), 3u);
  // Drawn right to left: the last letter (ت, final form) is leftmost.
  EXPECT_NE(st.glyphs[0].glyph, FT_Get_Char_Index(ft, U'ت'));
  EXPECT_NE(st.glyphs[2].glyph, FT_Get_Char_Index(ft, U'ب'));
  EXPECT_LT(st.glyphs[0].x, st.glyphs[2].x);
}

// Runs come out in the bidi algorithm's visual order, left to right, the pen
// going on across them; a right-to-left run's glyphs are reversed (its last
// letter leftmost).
TEST_F(TextShaper, MixedDirectionsFollowTheBidiOrder) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> runs;  // visual order
    std::vector<bool> rtl;
  } cases[] = {
      {u"Love שלום Song", {u"Love ", u"שלום", u" Song"}, {false, true, false}},
      // Digits after Hebrew stay left to right, and go left of it.
      {u"Love שלום 12", {u"Love ", u"12", u"שלום "}, {false, false, true}},
      // A right-to-left title: its paragraph runs right to left.
      {u"שלום Song", {u"Song", u"שלום "}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    ShapedText st = Shape(c.text);
    ASSERT_EQ(st.runs.size(), c.runs.size());
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      EXPECT_EQ(st.runs[i].text, c.runs[i]) << i;
      EXPECT_EQ(st.runs[i].rtl, c.rtl[i]) << i;
      if (i > 0) {
        EXPECT_GT(st.runs[i].x, st.runs[i - 1].x);
      }
    }
  }
  ShapedText st = Shape(u"Love שלום Song");
  FT_Face ft = faces_.Face(st.runs[1].face).ft;
  EXPECT_EQ(st.glyphs[st.runs[1].first].glyph, FT_Get_Char_Index(ft, U'ם'));
}

// Decomposed Vietnamese (letter + combining marks) draws exactly as the
// composed letters do.
TEST_F(TextShaper, DecomposedAccentsDrawAsTheComposedLetters) {
  ShapedText decomposed = Shape(u"Tie\u0302\u0301ng Vie\u0323\u0302t");
  ShapedText composed = Shape(u"Tiếng Việt");
  ASSERT_EQ(decomposed.glyphs.size(), composed.glyphs.size());
  for (std::size_t i = 0; i < composed.glyphs.size(); ++i) {
    EXPECT_EQ(decomposed.glyphs[i].glyph, composed.glyphs[i].glyph);
    EXPECT_EQ(decomposed.glyphs[i].x, composed.glyphs[i].x);
  }
  EXPECT_EQ(decomposed.width, composed.width);
}

// Pixels from the baseline to the top of face's 'x' as drawn.
int DrawnXHeight(const gfx::FontFace& face) {
  OwnFace own(face);
  FT_UInt g = FT_Get_Char_Index(own.ft(), U'x');
  if (g == 0 || FT_Load_Glyph(own.ft(), g, face.load_flags) != 0) return -1;
  return int(own.ft()->glyph->metrics.horiBearingY / 64);
}

// Latin and Hangul in one row: the Hangul face is sized so that its own 'x'
// stands as high as the primary face's.
TEST_F(TextShaper, AFallbackFaceHasThePrimaryFacesXHeight) {
  ShapedText st = Shape(u"Love 사랑");
  ASSERT_EQ(st.runs.size(), 2u);
  const gfx::FontFace& latin = faces_.Face(st.runs[0].face);
  const gfx::FontFace& hangul = faces_.Face(st.runs[1].face);
  ASSERT_NE(latin.file, hangul.file);
  EXPECT_NEAR(DrawnXHeight(hangul), DrawnXHeight(latin), 1);
}

// Line breaks and tabs draw nothing; a tab advances as a space.
TEST_F(TextShaper, ControlCharactersDrawNothing) {
  ShapedText tab = Shape(u"a\tb");
  ShapedText space = Shape(u"a b");
  EXPECT_EQ(tab.width, space.width);
  ShapedText cr = Shape(u"ab\r");
  EXPECT_EQ(cr.width, Shape(u"ab").width);
  for (const auto& g : cr.glyphs) EXPECT_NE(g.glyph, 0u);
}

}  // namespace
