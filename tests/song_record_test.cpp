/*
 * Pins down how a catalogue record, one line of text with '|' between its fields, is taken apart.
 * Field and SubField cut by position, KeyText turns a key code into the text to sort or look up
 * by, and the remaining helpers clean single values. Missing parts come back as empty text instead
 * of an error, except that a record without a lang= mark counts as English.
 */
#include "catalogue/song_record.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace song_record;
using std::u16string_view;

// Nine fields, 0 to 8, each with its own value, so a wrong position shows up in the result.
constexpr u16string_view kRecord = u"000123|Title|Artist|Love.mp3;2|media/x|Album|(Live) (2009)|03-Pop-1999|lang=kor";

// Positions below zero or past the end give empty text, the same as a field that is present but
// empty; callers can't tell these apart.
TEST(SongRecordTest, FieldsByPosition) {
  EXPECT_EQ(Field(kRecord, 0), u"000123");
  EXPECT_EQ(Field(kRecord, 1), u"Title");
  EXPECT_EQ(Field(kRecord, 8), u"lang=kor");
  EXPECT_EQ(Field(kRecord, 9), u"");
  EXPECT_EQ(Field(kRecord, -1), u"");
  EXPECT_EQ(Field(u"000012|Song|Singer", 2), u"Singer");
  EXPECT_EQ(Field(u"000012|Song|Singer", 3), u"");
  EXPECT_EQ(Field(u"a||c", 1), u"");
  EXPECT_EQ(Field(u"a||c", 2), u"c");
  EXPECT_EQ(Field(u"", 0), u"");
  // Views into the record, no copies.
  EXPECT_EQ(Field(kRecord, 1).data(), kRecord.data() + 7);
}

TEST(SongRecordTest, SubFields) {
  EXPECT_EQ(SubField(u"03-Pop-1999", 0), u"03");
  EXPECT_EQ(SubField(u"03-Pop-1999", 1), u"Pop");
  EXPECT_EQ(SubField(u"03-Pop-1999", 2), u"1999");
  EXPECT_EQ(SubField(u"03-Pop-1999", 3), u"");
  EXPECT_EQ(SubField(u"", 0), u"");
}

TEST(SongRecordTest, KeyTextForEveryKeyCode) {
  struct Case {
    int key;
    u16string_view want;
  };
  // Some keys are reduced forms: the file Love.mp3;2 becomes Love, the memo is the first bracketed
  // text, and track, genre and year are parts of field 7. Code 9 has no text.
  const Case cases[] = {
      {kKeyNumber, u"000123"}, {kKeyTitle, u"Title"}, {kKeyArtist, u"Artist"}, {kKeyFile, u"Love"},
      {4, u"media/x"},         {kKeyAlbum, u"Album"}, {kKeyMemo, u"Live"},     {kKeyTrack, u"03"},
      {kKeyLanguage, u"kor"},  {kKeyGenre, u"Pop"},   {kKeyYear, u"1999"},     {9, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyText(kRecord, c.key), c.want) << "key " << c.key;
  EXPECT_EQ(KeyText(u"000001|T", kKeyLanguage), u"eng");
}

TEST(SongRecordTest, MemoFileKeyAndPrefix) {
  EXPECT_EQ(MemoOf(u"(Live) (2009)"), u"Live");
  // After the first '(' another one comes before any ')', and that gives no memo. An unclosed or
  // empty pair gives none either.
  EXPECT_EQ(MemoOf(u"a(b(c)d"), u"");
  EXPECT_EQ(MemoOf(u"x(memo)y"), u"memo");
  EXPECT_EQ(MemoOf(u"(open"), u"");
  EXPECT_EQ(MemoOf(u"none"), u"");
  EXPECT_EQ(MemoOf(u"()"), u"");

  EXPECT_EQ(FileKeyOf(u"Love.mp3;2"), u"Love");
  EXPECT_EQ(FileKeyOf(u"Song.mp3;7"), u"Song");
  EXPECT_EQ(FileKeyOf(u"Song.wma"), u"Song");
  // The cut falls at whichever of '.' and ';' comes first, here the ';' after a.
  EXPECT_EQ(FileKeyOf(u"a;b.c"), u"a");
  EXPECT_EQ(FileKeyOf(u"plain"), u"plain");

  // A prefix counts only at the very start and ends at the first '>', so <1>a>b keeps a>b. What
  // remains is trimmed.
  EXPECT_EQ(StripSortPrefix(u"<12>Happy Birthday"), u"Happy Birthday");
  EXPECT_EQ(StripSortPrefix(u"<12>  Spaced \t"), u"Spaced");
  EXPECT_EQ(StripSortPrefix(u"<12 no close"), u"<12 no close");
  EXPECT_EQ(StripSortPrefix(u"a<1>b"), u"a<1>b");
  EXPECT_EQ(StripSortPrefix(u"<1>a>b"), u"a>b");
  EXPECT_EQ(StripSortPrefix(u""), u"");
}

TEST(SongRecordTest, LanguageCodeAndRest) {
  EXPECT_EQ(LanguageCode(u"000001|T", false), u"eng");
  EXPECT_EQ(LanguageCode(u"000001|T||||||||lang=zho", false), u"zho");
  // The true flag folds zho to chi and fre to fra. Matching is case-sensitive, so KOR below stays
  // as it is.
  EXPECT_EQ(LanguageCode(u"000001|T||||||||lang=zho", true), u"chi");
  EXPECT_EQ(LanguageCode(u"000001|T||||||||lang=fre", true), u"fra");
  EXPECT_EQ(LanguageCode(u"000001|T||||||||lang=kor", true), u"kor");
  EXPECT_EQ(LanguageCode(u"000001|T||||||||lang=KOR", true), u"KOR");
  // Three characters after the first lang=, trimmed; a short code is kept.
  EXPECT_EQ(LanguageCode(u"x|lang= ab|lang=jpn", false), u"ab");
  EXPECT_EQ(LanguageCode(u"x|lang=jp", false), u"jp");
  EXPECT_EQ(LanguageCode(u"x|lang=kor|reading", false), u"kor");

  // Unlike LanguageCode, this keeps everything after lang=, later bars included, then trims it. No
  // mark gives eng, but a mark with nothing behind it gives empty text.
  EXPECT_EQ(LanguageRest(u"x|lang=kor|reading"), u"kor|reading");
  EXPECT_EQ(LanguageRest(u"x|lang= chi \r"), u"chi");
  EXPECT_EQ(LanguageRest(u"x|y"), u"eng");
  EXPECT_EQ(LanguageRest(u"x|lang="), u"");
}

TEST(SongRecordTest, AsciiOnlyUpperCaseAndTrim) {
  // The characters '`', '{' and '@' sit right beside the ASCII letter ranges and catch a bound
  // that is off by one; accented and Cyrillic letters must stay unchanged.
  EXPECT_EQ(UpperAscii(u"abz AZ {}`@ \u00e9\u00df\u0433"), u"ABZ AZ {}`@ \u00e9\u00df\u0433");
  EXPECT_EQ(Trim(u" \t\r\n\v\fx y \t"), u"x y");
  EXPECT_EQ(Trim(u"   "), u"");
  // Only ASCII white space is trimmed.
  EXPECT_EQ(Trim(u"\u3000x\u3000"), u"\u3000x\u3000");
}

}  // namespace
