#include "catalogue/phonetic_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/phonetic_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;

class PhoneticKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test_support::LoadFixtureTables(dir_, t_)); }
  TempDir dir_;
  CPhoneticTables t_;
  CPhoneticTables empty_;
};

std::pair<std::u16string, std::u16string> Plain(const CPhoneticTables& t, std::u16string_view r, ToneForm form) {
  std::u16string plain, tone;
  PlainPinyin(t, r, form, plain, tone);
  return {plain, tone};
}

TEST_F(PhoneticKeysTest, PlainPinyinInDigitAndMarkForm) {
  struct Case {
    std::u16string_view reading;
    std::u16string_view plain, digit, mark;
  } cases[] = {
      {u"zh\u014Dng", u"zhong", u"1", u""},  // tone 1's mark is a space: none
      {u"gu\u00F3", u"guo", u"2", u"\u02CA"},
      {u"n\u01DA", u"n\u00FC", u"3", u"\u02C7"},  // ǚ keeps ü
      {u"\u00E0i", u"ai", u"4", u"\u02CB"},
      {u"ma", u"ma", u"", u""},                   // no toned letter
      {u"\uE7C7", u"m", u"2", u"\u02CA"},         // the private-use ḿ
      {u"\u0101\u00E0", u"aa", u"4", u"\u02CB"},  // the last toned letter counts
      {u"x\u0113", u"x\u0113", u"", u""},         // ē is not in the fixture
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    auto digit = Plain(t_, c.reading, ToneForm::kDigit);
    auto mark = Plain(t_, c.reading, ToneForm::kMark);
    EXPECT_EQ(digit.first, c.plain);
    EXPECT_EQ(digit.second, c.digit);
    EXPECT_EQ(mark.first, c.plain);
    EXPECT_EQ(mark.second, c.mark);
  }
  // Without the readings table nothing is converted.
  EXPECT_EQ(Plain(empty_, u"gu\u00F3", ToneForm::kDigit), std::make_pair(std::u16string(), std::u16string()));
}

TEST_F(PhoneticKeysTest, PinyinToZhuyinWalksThePositions) {
  EXPECT_EQ(PinyinToZhuyin(t_, u"zhong"), u"ㄓㄨㄥ");
  EXPECT_EQ(PinyinToZhuyin(t_, u"n\u00FC"), u"ㄋㄩ");
  EXPECT_EQ(PinyinToZhuyin(t_, u"m"), u"ㄇ");
  EXPECT_EQ(PinyinToZhuyin(t_, u"xzhong"), u"ㄓㄨㄥ");  // no "xzhong": the walk goes on at z
  EXPECT_EQ(PinyinToZhuyin(t_, u"zhon"), u"");
  EXPECT_EQ(PinyinToZhuyin(t_, u""), u"");
  // Units without a letter slot (capitals, digits, '\u00FC', surrogates) hold no
  // entries; the walk passes them.
  EXPECT_EQ(PinyinToZhuyin(t_, u"Zzhong"), u"ㄓㄨㄥ");
  EXPECT_EQ(PinyinToZhuyin(t_,
                           u"\u00FC\xD800"
                           u"ba"),
            u"ㄅㄚ");
  EXPECT_EQ(PinyinToZhuyin(t_, u"ZHONG"), u"");
  EXPECT_EQ(PinyinToZhuyin(empty_, u"zhong"), u"");
}

TEST_F(PhoneticKeysTest, ChineseReading) {
  struct Case {
    std::u16string_view text, reading;
  } cases[] = {
      {u"中国", u"ZHONG1 GUO2"},
      {u"中 A 国", u"ZHONG1GUO2"},  // characters without an index join the readings
      {u"行", u"XING2,HANG2"},
      {u"女", u"NV3"},  // ü as v
      {u"妈", u"MA1,MA"},
      {u"嘸", u"M2"},
      {u"\uFA1E", u"A3"},  // the compatibility range
      {u"A中", u"ZHONG1"},
      {u"中人国", u"ZHONG1 REN2 GUO2"},
      {u"中㐀国", u"ZHONG1  GUO2"},  // an indexed character without readings
      {u"LOVE", u""},
      {u"\xD840\xDC00", u""},  // U+20000 is two units: no index
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ChineseReading(t_, c.text), c.reading);
  EXPECT_EQ(ChineseReading(empty_, u"中国"), u"");
}

TEST_F(PhoneticKeysTest, ZhuyinReadingAndAnnotations) {
  EXPECT_EQ(ZhuyinReading(t_, u"中国"), u"ㄓㄨㄥ ㄍㄨㄛˊ");
  EXPECT_EQ(ZhuyinReading(t_, u"中 A 国"), u"ㄓㄨㄥㄍㄨㄛˊ");
  EXPECT_EQ(ZhuyinReading(t_, u"行"), u"ㄒㄧㄥˊ");  // first reading only
  EXPECT_EQ(ZhuyinReading(t_, u"女爱"), u"ㄋㄩˇ ㄞˋ");
  EXPECT_EQ(ZhuyinReading(empty_, u"中国"), u"");

  EXPECT_EQ(AnnotateZhuyin(t_, u"A中国!"), u"A中(ㄓㄨㄥ)国(ㄍㄨㄛˊ)!");
  EXPECT_EQ(AnnotateZhuyin(t_, u"㐀"), u"㐀()");
  EXPECT_EQ(AnnotateZhuyin(empty_, u"中国"), u"");

  EXPECT_EQ(AnnotatePinyin(t_, u"A行国"), u"A行(x\u00EDng)国(gu\u00F3)");
  EXPECT_EQ(AnnotatePinyin(t_, u"LOVE"), u"LOVE");
  EXPECT_EQ(AnnotatePinyin(empty_, u"中国"), u"中国");
}

TEST(KoreanInitialsTest, Cases) {
  struct Case {
    std::u16string_view text, initials;
  } cases[] = {
      {u"사랑해", u"ㅅㄹㅎ"},
      {u"사랑 해", u"ㅅㄹㅎ"},
      {u"KPOP 사랑", u"KPOP ㅅㄹ"},  // the space after P stays
      {u"  사랑   해요 A  B ", u"ㅅㄹㅎㅇA  B"},
      {u"까따빠싸짜", u"ㄱㄷㅂㅅㅈ"},       // doubled consonants folded
      {u"\uAC00\uD7A3", u"ㄱㅎ"},           // first and last syllable
      {u"\uD7A4ㄱ", u"\uD7A4ㄱ"},           // past the syllables: kept
      {u"\xDC00 \xD800", u"\xDC00\xD800"},  // lone surrogates are above U+007F
      {u"   ", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(KoreanInitials(c.text), c.initials);
}

TEST(SplitTypedAndBopomofoTest, Cases) {
  std::u16string typed, bopomofo;
  SplitTypedAndBopomofo(u"LOVEㄅㄚ", typed, bopomofo);
  EXPECT_EQ(typed, u"LOVE");
  EXPECT_EQ(bopomofo, u"ㄅㄚ");
  SplitTypedAndBopomofo(u"AㄅB", typed, bopomofo);
  EXPECT_EQ(typed, u"AB");
  EXPECT_EQ(bopomofo, u"ㄅ");
  SplitTypedAndBopomofo(u"\u3104\u3105\u312F\u3130\u31A0\u31BA\u31BB", typed, bopomofo);
  EXPECT_EQ(typed, u"\u3104\u3130\u31BB");
  EXPECT_EQ(bopomofo, u"\u3105\u312F\u31A0\u31BA");
}

std::vector<std::u16string> Pieces(const CPhoneticTables& t, std::u16string_view keyword) {
  std::vector<BopomofoPiece> pieces;
  SplitBopomofo(t, keyword, pieces);
  std::vector<std::u16string> out;
  for (const BopomofoPiece& p : pieces) out.push_back(BopomofoPieceText(p));
  return out;
}

using Texts = std::vector<std::u16string>;

TEST_F(PhoneticKeysTest, SplitBopomofo) {
  EXPECT_EQ(Pieces(t_, u"ABCㄅㄚ"), (Texts{u"ABC", u"Zhuyin:ㄅㄚ"}));
  EXPECT_EQ(Pieces(t_, u"ㄓㄨㄥㄍㄨㄛ"), (Texts{u"Zhuyin:ㄓㄨㄥ", u"Zhuyin:ㄍㄨㄛ"}));
  // A known run stays whole; ㄨㄥ occurs inside ㄓㄨㄥ as well as alone.
  EXPECT_EQ(Pieces(t_, u"ㄨㄥ"), (Texts{u"Zhuyin:ㄨㄥ"}));
  // Longest known prefix: ㄅㄚ, then the rest ㄅ is known.
  EXPECT_EQ(Pieces(t_, u"ㄅㄚㄅ"), (Texts{u"Zhuyin:ㄅㄚ", u"Zhuyin:ㄅ"}));
  EXPECT_EQ(Pieces(t_, u"A ㄓㄨㄥ B"), (Texts{u"A ", u"Zhuyin:ㄓㄨㄥ", u" B"}));
  // Letters no syllable holds: cutting stops and the run stays one piece.
  EXPECT_EQ(Pieces(t_, u"ㄪㄫ"), (Texts{u"Zhuyin:ㄪㄫ"}));
  EXPECT_EQ(Pieces(t_, u"ㄓㄨㄥㄪㄫ"), (Texts{u"Zhuyin:ㄓㄨㄥ", u"Zhuyin:ㄪㄫ"}));
  EXPECT_EQ(Pieces(t_, u"ㄅ"), (Texts{u"Zhuyin:ㄅ"}));
  EXPECT_EQ(Pieces(t_, u""), Texts{});
  EXPECT_EQ(Pieces(t_, u"'"), (Texts{u"'"}));
  // Without tables every run of letters is one piece.
  EXPECT_EQ(Pieces(empty_, u"ㄓㄨㄥㄍㄨㄛX"), (Texts{u"Zhuyin:ㄓㄨㄥㄍㄨㄛ", u"X"}));
}

TEST_F(PhoneticKeysTest, SplitBopomofoOfALongRunGivesBackEveryLetter) {
  std::u16string keyword;
  for (int i = 0; i < 1666; ++i) keyword += u"ㄓㄨㄥㄍㄨㄛ";
  keyword += u"ㄪ";
  std::vector<BopomofoPiece> pieces;
  SplitBopomofo(t_, keyword, pieces);
  std::u16string joined;
  for (const BopomofoPiece& p : pieces) {
    EXPECT_TRUE(p.zhuyin);
    joined += p.text;
  }
  EXPECT_EQ(joined, keyword);
  ASSERT_EQ(pieces.size(), 2u * 1666 + 1);
  EXPECT_EQ(pieces.front().text, u"ㄓㄨㄥ");
  EXPECT_EQ(pieces.back().text, u"ㄪ");  // a single letter is never cut further
}

bool Match(std::vector<std::u16string_view> candidates, std::u16string_view reading) {
  return MatchSequence(std::span<const std::u16string_view>(candidates), reading);
}

TEST(MatchSequenceTest, Cases) {
  struct Case {
    std::vector<std::u16string_view> candidates;
    std::u16string_view reading;
    bool match;
  } cases[] = {
      {{u"ZH", u"G"}, u"ZHONG1 GUO2", true},
      {{u"ZHONG", u"GUO"}, u"ZHONG1GUO2", false},        // GUO starts no reading
      {{u"HANG"}, u"XING2,HANG2", true},                 // a reading after ','
      {{u"ZHONG", u"GUO"}, u"ZHONG1 REN2 GUO2", false},  // GUO is two characters on
      {{u"ZHONG", u"REN", u"GUO"}, u"ZHONG1 REN2 GUO2", true},
      {{u"HONG"}, u"ZHONG1", false},                // inside a reading
      {{u"GUO", u"ZHONG"}, u"ZHONG1 GUO2", false},  // order counts
      {{u"zhong"}, u"ZHONG1", false},               // case-sensitive
      {{}, u"ZHONG1", false},
      {{u"ZHONG"}, u"", false},
      {{u"ZHONG1 GUO2"}, u"ZHONG1 GUO2", true},
      // The first candidate may begin any reading, not only the first place it
      // occurs; a later one any reading of the next character.
      {{u"O"}, u"ZHONG1 OU1", true},
      {{u"ZHONG", u"GUO"}, u"ZHONG1 REN2 ZHONG1 GUO2", true},
      {{u"A", u"ANG"}, u"A1 XING2,HANG2,ANG2", true},
      {{u"A", u"N"}, u"A1 ZHONG1 NI3", false},
      {{u"ㄓㄨㄥ"}, u"ㄞˋ ㄓㄨㄥ", true},
      {{u"ㄨㄥ"}, u"ㄓㄨㄥ ㄨㄥ", true},
      {{u"ㄨㄥ"}, u"ㄓㄨㄥ", false},
      // Empty candidates (apostrophes alone) match at the reading starts.
      {{u""}, u"ZHONG1", true},
      {{u"", u""}, u"ZHONG1 GUO2", true},
      {{u"", u"", u""}, u"ZHONG1", true},
  };
  int n = 0;
  for (const Case& c : cases) EXPECT_EQ(Match(c.candidates, c.reading), c.match) << "case " << n++;
  std::vector<std::u16string> owned{u"ZH", u"G"};
  EXPECT_TRUE(MatchSequence(std::span<const std::u16string>(owned), u"ZHONG1 GUO2"));
}

TEST(MatchSequenceTest, LongReadingsAndManyCandidates) {
  std::u16string reading;
  for (int i = 0; i < 10000; ++i) reading += u"ZHONG1 ";
  reading += u"GUO2";
  EXPECT_TRUE(Match({u"ZHONG", u"GUO"}, reading));
  EXPECT_FALSE(Match({u"GUO", u"ZHONG"}, reading));
  std::vector<std::u16string_view> many(50, u"ZHONG");
  EXPECT_TRUE(Match(many, reading));
  many.push_back(u"REN");
  EXPECT_FALSE(Match(many, reading));
}

TEST_F(PhoneticKeysTest, OddTextDoesNotBreakTheConversions) {
  std::u16string text;
  for (int i = 0; i < 10000; ++i) {
    text += static_cast<char16_t>(i % 3 == 0 ? 0xD800 + i % 1024 : i % 3 == 1 ? 0x4E2D : 0xDC00);
  }
  std::u16string out;
  ChineseReading(t_, text, out);
  EXPECT_EQ(out.size(), 3333u * 6);  // ZHONG1 run together: no index between
  ZhuyinReading(t_, text, out);
  EXPECT_FALSE(out.empty());
  AnnotateZhuyin(t_, text, out);
  EXPECT_GT(out.size(), text.size());
  AnnotatePinyin(t_, text, out);
  EXPECT_GT(out.size(), text.size());
  KoreanInitials(text, out);
  EXPECT_EQ(out, text);
  std::vector<BopomofoPiece> pieces;
  SplitBopomofo(t_, text, pieces);
  EXPECT_EQ(pieces.size(), 1u);
}

TEST_F(PhoneticKeysTest, OutputStringsAreReused) {
  std::u16string out = u"stale";
  ChineseReading(t_, u"LOVE", out);
  EXPECT_EQ(out, u"");
  KoreanInitials(u"사랑", out);
  EXPECT_EQ(out, u"ㅅㄹ");
  AnnotatePinyin(t_, u"A", out);
  EXPECT_EQ(out, u"A");
}

// The real tables: 中 has two readings; every character's precomputed parts
// equal what the conversions give for its readings.
TEST(PhoneticKeysRealTest, RealTables) {
  CPhoneticTables t;
  ASSERT_TRUE(test_support::LoadRealTables(t)) << "run scripts/setup";
  EXPECT_EQ(ChineseReading(t, u"中"), u"ZHONG1,ZHONG4");
  EXPECT_EQ(ChineseReading(t, u"中国"), u"ZHONG1,ZHONG4 GUO2");
  EXPECT_EQ(ZhuyinReading(t, u"中国"), u"ㄓㄨㄥ ㄍㄨㄛˊ");
  EXPECT_EQ(ZhuyinReading(t, u"女"), u"ㄋㄩˇ");
  EXPECT_EQ(AnnotatePinyin(t, u"中国"), u"中(zh\u014Dng)国(gu\u00F3)");
  EXPECT_FALSE(Match({u"ZHONG", u"GUO"}, ChineseReading(t, u"中人国")));
  EXPECT_TRUE(Match({u"ZHONG", u"GUO"}, ChineseReading(t, u"中国")));
  EXPECT_TRUE(Match({u"ㄓㄨㄥ"}, ZhuyinReading(t, u"愛中")));

  std::u16string key;
  for (std::size_t i = 0; i < t.ReadingCount(); ++i) {
    ChineseKeyOfReadings(t, t.Readings(i), key);
    ASSERT_EQ(t.ChineseKey(i), key) << i;
    ZhuyinKeyOfReadings(t, t.Readings(i), key);
    ASSERT_EQ(t.ZhuyinKey(i), key) << i;
  }
}

}  // namespace
