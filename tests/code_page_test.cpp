/*
 * Checks the conversion between UTF-16 text and the bytes of Windows code pages, in both
 * directions. Encoding puts one replacement, '#' unless the caller gives another, for each
 * character the code page lacks, while the Unicode encodings use U+FFFD for broken text. Decoding
 * turns bad bytes into U+FFFD and can compose the result. The ANSI code page is a setting that
 * outlives the call, so a test that changes it must put it back.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

using platform::DecodeCodePage;
using platform::EncodeCodePage;

// One pair of text and bytes, used for encoding and, where nothing was lost, for decoding back.
struct Case {
  int code_page;
  std::u16string text;
  std::string bytes;
};

TEST(CodePageTest, EncodesAndDecodesEachCodePage) {
  const Case cases[] = {
      {1252, u"caf\u00e9", "caf\xe9"},
      {1251, u"\u0416\u00e9", "\xc6#"},  // Cyrillic has no é
      {936, u"\u4e2d\u6587", "\xd6\xd0\xce\xc4"},
      {950, u"\u4e2d\u6587", "\xa4\xa4\xa4\xe5"},
      {932, u"\u65e5\u672c", "\x93\xfa\x96\x7b"},
      {949, u"\ud55c", "\xc7\xd1"},
      {65001, u"\u00e9\u4e2d", "\xc3\xa9\xe4\xb8\xad"},
      {1200, u"\u00e9A", std::string("\xe9\x00\x41\x00", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    EXPECT_EQ(EncodeCodePage(c.code_page, c.text), c.bytes);
  }
  for (const Case& c : cases) {
    // A '#' marks a character lost in encoding, so the original text cannot come back from these
    // bytes.
    if (c.bytes.find('#') != std::string::npos) continue;
    SCOPED_TRACE(c.code_page);
    EXPECT_EQ(DecodeCodePage(c.code_page, c.bytes, false), c.text);
  }
}

TEST(CodePageTest, OneReplacementPerUnmappableCharacter) {
  EXPECT_EQ(EncodeCodePage(1252, u"a\u4e2db"), "a#b");
  EXPECT_EQ(EncodeCodePage(1252, u"\U0001F600"), "#");  // a surrogate pair is one character
  EXPECT_EQ(EncodeCodePage(936, u"\u4e2d\u0416\u00e9", '?'), "\xd6\xd0\xa7\xa8\xa8\xa6");  // GBK has both
  EXPECT_EQ(EncodeCodePage(936, u"\U0001F600x", '?'), "?x");
  EXPECT_EQ(EncodeCodePage(1251, u"\u00e9\u00e9", '_'), "__");
}

// A lone surrogate counts as one character that cannot be mapped. UTF-8 and UTF-16 can hold
// U+FFFD, so they get it as EF BF BD and as FD FF, low byte first, instead of '#'.
TEST(CodePageTest, LoneSurrogatesBecomeTheReplacement) {
  const std::u16string lone_lead = u"a" + std::u16string(1, char16_t{0xD800}) + u"b";
  const std::u16string lone_trail = std::u16string(1, char16_t{0xDC00});
  EXPECT_EQ(EncodeCodePage(1252, lone_lead), "a#b");
  EXPECT_EQ(EncodeCodePage(936, lone_trail), "#");
  EXPECT_EQ(EncodeCodePage(65001, lone_lead),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(EncodeCodePage(1200, lone_trail), "\xfd\xff");
  EXPECT_EQ(platform::Utf16ToUtf8(lone_trail), "\xef\xbf\xbd");
}

TEST(CodePageTest, CombiningSequencesAreComposedWhereTheCodePageAllows) {
  // The precomposed é exists in 1252; in 1251 the pieces go separately.
  EXPECT_EQ(EncodeCodePage(1252, u"e\u0301"), "\xe9");
  // The plain e exists in 1251 and is kept; only the accent turns into '#'.
  EXPECT_EQ(EncodeCodePage(1251, u"e\u0301"), "e#");
  EXPECT_EQ(EncodeCodePage(65001, u"e\u0301"), "e\xcc\x81");  // UTF-8 keeps the text as it is
}

TEST(CodePageTest, InvalidInputDecodesToReplacementCharacters) {
  EXPECT_EQ(DecodeCodePage(65001, "ab\xc3", false), u"ab\ufffd");  // truncated sequence
  EXPECT_EQ(DecodeCodePage(65001,
                           "\xff"
                           "A",
                           false),
            u"\ufffdA");
  EXPECT_EQ(DecodeCodePage(936, "\xd6\xd0\xd6", false), u"\u4e2d\ufffd");  // lone lead byte at the end
  EXPECT_EQ(DecodeCodePage(1200, "A", false), u"\ufffd");                  // half a UTF-16 unit
  std::u16string decoded = DecodeCodePage(932,
                                          "\x81\x20"
                                          "x",
                                          false);
  // 0x81 begins a pair that 0x20 cannot finish. Whether the space is swallowed is left open; what
  // counts is that the error shows and the following x survives.
  EXPECT_NE(decoded.find(u'\ufffd'), std::u16string::npos);
  EXPECT_EQ(decoded.back(), u'x');
  EXPECT_EQ(DecodeCodePage(1252, std::string("a\0b", 3), false), std::u16string(u"a\0b", 3));
}

TEST(CodePageTest, RandomBytesNeverCrash) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated. Besides not
  // crashing, conversion must keep emptiness: empty input gives empty output, and input with
  // content never vanishes.
  std::mt19937 rng(12345);
  const int code_pages[] = {1252, 1251, 936, 950, 932, 949, 65001, 1200, 54936, 65000};
  for (int round = 0; round < 300; ++round) {
    std::string bytes(rng() % 64, '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    std::u16string text(rng() % 32, u'\0');
    for (char16_t& u : text) u = static_cast<char16_t>(rng());
    for (int cp : code_pages) {
      std::u16string decoded = DecodeCodePage(cp, bytes, round % 2 == 0);
      EXPECT_EQ(decoded.empty(), bytes.empty()) << cp;
      std::string encoded = EncodeCodePage(cp, text);
      EXPECT_EQ(encoded.empty(), text.empty()) << cp;
    }
  }
}

// The flag decides whether e and a combining accent become one character. Text that is already
// composed passes through unchanged.
TEST(CodePageTest, PrecomposeGivesNfc) {
  EXPECT_EQ(DecodeCodePage(65001, "e\xcc\x81", true), u"\u00e9");
  EXPECT_EQ(DecodeCodePage(65001, "e\xcc\x81", false), u"e\u0301");
  EXPECT_EQ(DecodeCodePage(1252, "\xe9", true), u"\u00e9");
}

TEST(CodePageTest, AnsiCodePageIsASetting) {
  EXPECT_EQ(platform::AnsiCodePage(), platform::kDefaultAnsiCodePage);
  EXPECT_EQ(DecodeCodePage(platform::kAnsiCodePage, "\xe9", false), u"\u00e9");
  platform::SetAnsiCodePage(936);
  EXPECT_EQ(platform::AnsiCodePage(), 936);
  EXPECT_EQ(DecodeCodePage(platform::kAnsiCodePage, "\xd6\xd0", false), u"\u4e2d");
  EXPECT_EQ(EncodeCodePage(platform::kAnsiCodePage, u"\u4e2d"), "\xd6\xd0");
  // An unknown code page is read as the ANSI one.
  EXPECT_EQ(DecodeCodePage(12345, "\xd6\xd0", false), u"\u4e2d");
  // Without this, later tests in the same process would decode with 936.
  platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage);
}

TEST(CodePageTest, Utf8Helpers) {
  const std::u16string text = u"k\u00e9 \u4e2d \U0001F600";
  EXPECT_EQ(platform::Utf8ToUtf16(platform::Utf16ToUtf8(text)), text);
  EXPECT_EQ(platform::Utf8ToUtf16(""), u"");
  // Two of the three bytes of a character give one U+FFFD, not two.
  EXPECT_EQ(platform::Utf8ToUtf16("\xe4\xb8"), u"\ufffd");
}

// The same two Chinese characters are D6 D0 CE C4 in 936 and A4 A4 A4 E5 in 950, so any converter
// state mixed up between the threads would show as wrong text.
TEST(CodePageTest, ThreadsConvertAtTheSameTime) {
  auto work = [](int cp, std::u16string text) {
    for (int i = 0; i < 2000; ++i) {
      std::string bytes = EncodeCodePage(cp, text);
      ASSERT_EQ(DecodeCodePage(cp, bytes, false), text);
    }
  };
  std::thread a(work, 936, u"\u4e2d\u6587abc");
  std::thread b(work, 950, u"\u4e2d\u6587xyz");
  work(1252, u"caf\u00e9");
  a.join();
  b.join();
}

}  // namespace
