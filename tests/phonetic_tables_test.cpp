/*
 * These tests write small dictionary and syllable texts to a temporary folder, load them through
 * LoadPhoneticTables and check the resulting tables directly and through the conversions that read
 * them. The hand-written texts pin down the parsing rules: which lines count, what is trimmed, how
 * first letters index the syllables, and what a failed or partial load leaves behind. The last two
 * tests load the real tables instead and check that the two sources fit together, so they need
 * those files in place.
 */
#include "catalogue/phonetic_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/phonetic_keys.h"
#include "tests/support/phonetic_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;
using test_support::WriteTextFile;

// Loads dict-zi text and cjst text written into a fresh folder.
struct Loaded {
  TempDir dir;
  CPhoneticTables tables;
  bool ok = false;
  // An ASSERT cannot be used in a constructor, so the outcome is kept in ok and each test asserts
  // it before looking at the tables. Both files must be written before the load is tried; a failed
  // write also gives ok == false.
  Loaded(std::string_view dict, std::string_view cjst) {
    ok = WriteTextFile(dir.Join("d.js"), dict) && WriteTextFile(dir.Join("c.js"), cjst) &&
         LoadPhoneticTables(tables, dir.Join("d.js"), dir.Join("c.js"));
  }
};

std::u16string Readings(const CPhoneticTables& t, char32_t code_point) {
  int index = CodePointIndex(code_point);
  return index < 0 ? u"<none>" : std::u16string(t.Readings(static_cast<std::size_t>(index)));
}

TEST(PhoneticTablesTest, CodePointRangesMapOntoTheSeventyThousandEntries) {
  EXPECT_EQ(CodePointIndex(0x3400), 0);
  // Three ranges are packed without gaps. The first ends at 0x9FCC - 0x3400 = 27596, the next
  // takes 27597 to 27608, and 0x20000 - 0x19427 = 27609 carries straight on. The last code point,
  // 0x2A599, lands on 70002, which makes 70003 entries.
  EXPECT_EQ(CodePointIndex(0x9FCC), 0x9FCC - 0x3400);
  EXPECT_EQ(CodePointIndex(0xFA1E), 27597);
  EXPECT_EQ(CodePointIndex(0xFA29), 27608);
  EXPECT_EQ(CodePointIndex(0x20000), 0x20000 - 0x19427);
  EXPECT_EQ(CodePointIndex(0x2A599), static_cast<int>(kCharacterReadingCount) - 1);
  // The direct neighbours of each range's ends, where an off-by-one would show, and one lone code
  // point below them all.
  for (char32_t outside : {0x33FFu, 0x9FCDu, 0xFA1Du, 0xFA2Au, 0x1FFFFu, 0x2A59Au, 0x3007u}) {
    EXPECT_EQ(CodePointIndex(outside), -1) << std::hex << static_cast<unsigned>(outside);
  }
}

TEST(PhoneticTablesTest, DictLinesGiveReadingsAndOddLinesAreSkipped) {
  Loaded l(
      "var dict = [];\n"
      "dict[0x4e2d] = \"first\";\n"
      "   dict[0x4e2d] = \"zhong\";   \n"  // trimmed; the second line wins
      "dict[0x3007] = \"ling\";\n"         // outside the ranges
      "dict[0x9fcd] = \"x\";\n"
      "dict[0xfa29] = \"compat\";\n"
      "dict[0x2a599] = \"last\";\n"
      "dict[0x2a59a] = \"beyond\";\n"
      "dict[0xffffffffffffffff4e2d] = \"huge\";\n"  // no wrap-around onto 中
      "dict[4e2e] = \"bare hex\";\n"
      "dict[0x4e2f] = \"no closing quote;\n"
      "dict[0x4e30] = no quotes;\n"
      "dict[0x4e31] = \"\";\n"
      "dict\n"
      "dictionary[0x4e32] = \"word\";\n"  // sixth character 'o': no hex digit
      "Dict[0x4e33] = \"case\";\n",
      "");
  ASSERT_TRUE(l.ok);
  const CPhoneticTables& t = l.tables;
  ASSERT_EQ(t.ReadingCount(), kCharacterReadingCount);
  EXPECT_EQ(Readings(t, 0x4E2D), u"zhong");
  EXPECT_EQ(Readings(t, 0xFA29), u"compat");
  EXPECT_EQ(Readings(t, 0x2A599), u"last");
  // The 0x prefix is optional: the digits may start right after the bracket.
  EXPECT_EQ(Readings(t, 0x4E2E), u"bare hex");
  EXPECT_EQ(Readings(t, 0x4E2F), u"");
  EXPECT_EQ(Readings(t, 0x4E30), u"");
  EXPECT_EQ(Readings(t, 0x4E31), u"");
  EXPECT_EQ(Readings(t, 0x4E32), u"");
  EXPECT_EQ(Readings(t, 0x4E33), u"");
  EXPECT_EQ(Readings(t, 0x3400), u"");
}

TEST(PhoneticTablesTest, SyllablePartGivesEntriesSlotsAndSyllablesText) {
  Loaded l("",
           "// header\n"
           "var p = {\n"
           "  a:'A1',\n"
           "ai:'A2',,\n"
           "ba:,'B1',\n"  // ',' then '\'' trimmed at both ends
           "bo: 'B2',\n"  // the space stays
           "\n"
           "cha:'C1':extra\n"  // field 1 ends at the next ':'
           "c\n"               // no ':': empty value
           "};\n");
  ASSERT_TRUE(l.ok);
  const CPhoneticTables& t = l.tables;
  ASSERT_EQ(t.PinyinZhuyin().size(), 6u);
  EXPECT_EQ(t.PinyinZhuyin()[0].pinyin, u"a");
  EXPECT_EQ(t.PinyinZhuyin()[0].zhuyin, u"A1");
  EXPECT_EQ(t.PinyinZhuyin()[1].zhuyin, u"A2");
  EXPECT_EQ(t.PinyinZhuyin()[2].zhuyin, u"B1");
  // Trimming removes commas and quotes only, so the leading space shields the opening quote behind
  // it, while the closing quote and comma still go.
  EXPECT_EQ(t.PinyinZhuyin()[3].zhuyin, u" 'B2");
  EXPECT_EQ(t.PinyinZhuyin()[4].zhuyin, u"C1");
  EXPECT_EQ(t.PinyinZhuyin()[5].pinyin, u"c");
  EXPECT_EQ(t.PinyinZhuyin()[5].zhuyin, u"");
  // Each spelling is followed by one space. The empty value of the entry "c" adds nothing, not
  // even its space, so the text ends right after "C1 ".
  EXPECT_EQ(t.ZhuyinSyllables(), u"A1 A2 B1  'B2 C1 ");
  // A slot packs the index of the letter's first entry into the low 16 bits and the number of its
  // entries into the high 16. For 'b' that is start 2, count 2: 2 + 2 * 65536 = 131074. A letter
  // without entries, such as 'd', stays 0.
  EXPECT_EQ(t.LetterSlots()[0], 0u | (2u << 16));
  EXPECT_EQ(t.LetterSlots()[1], 2u | (2u << 16));
  EXPECT_EQ(t.LetterSlots()[2], 4u | (2u << 16));
  EXPECT_EQ(t.LetterSlots()[3], 0u);
  // An empty dict file still gives 70003 empty entries: loaded.
  EXPECT_EQ(t.ReadingCount(), kCharacterReadingCount);
}

TEST(PhoneticTablesTest, SlotFillingStopsAtALetterOutsideTheSlots) {
  Loaded l("",
           "{\n"
           "a:'1',\n"
           "Bz:'2',\n"  // 'B' is below 'a': the slots stop here
           "c:'3',\n"
           "}\n");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.tables.LetterSlots()[0], 0u | (1u << 16));
  EXPECT_EQ(l.tables.LetterSlots()[2], 0u);
  // The lookup goes through the slots, so "c" is not found although its line stands in the text;
  // "a", filled before the stop, still works.
  EXPECT_EQ(PinyinToZhuyin(l.tables, u"c"), u"");
  EXPECT_EQ(PinyinToZhuyin(l.tables, u"a"), u"1");
}

TEST(PhoneticTablesTest, ToneLettersAndToneMarks) {
  // The empty first pair of braces is the syllable part. It has to be there, because the tone
  // letters are read from the second part.
  Loaded l("",
           "{\n}\n"
           "{\n"
           "\"\xC4\x81\":\"a1\",\n"  // ā
           "\"\xC3\xA0\":\"a4\",\n"  // à, the first slot
           "\"\xC7\x9C\":\"v4\",\n"  // ǜ, the last slot
           "\"\xC7\x9D\":\"x1\",\n"  // U+01DD is outside
           "\"A\":\"a9\",\n"         // so is A
           "\"\xC4\x93\":\"e\n"      // ē with only its letter
           "\"\xC4\x95\"\n"          // ĕ with nothing: no entry
           "x\n"
           "}\n"
           "var __zhuyinTones = '  ABCD';\n"
           "var __zhuyinTones = '12345678';\n"  // 8 characters: not stored
           "__zhuyinTones no quotes\n"
           "__zhuyinTones 'open\n");
  ASSERT_TRUE(l.ok);
  const CPhoneticTables& t = l.tables;
  ASSERT_NE(t.FindToneLetter(0x0101), nullptr);
  // The length is passed explicitly, so the check does not depend on a terminator after the two
  // units.
  EXPECT_EQ(std::u16string(t.FindToneLetter(0x0101)->text, 2), u"a1");
  ASSERT_NE(t.FindToneLetter(0x00E0), nullptr);
  ASSERT_NE(t.FindToneLetter(0x01DC), nullptr);
  EXPECT_EQ(t.FindToneLetter(0x01DC)->text[0], u'v');
  EXPECT_EQ(t.FindToneLetter(0x01DD), nullptr);
  EXPECT_EQ(t.FindToneLetter(u'A'), nullptr);
  ASSERT_NE(t.FindToneLetter(0x0113), nullptr);
  // A letter without its tone digit is kept with length 1, so a reader must check length before
  // using the second unit.
  EXPECT_EQ(t.FindToneLetter(0x0113)->length, 1);
  EXPECT_EQ(t.FindToneLetter(0x0115), nullptr);
  EXPECT_EQ(t.ToneMarks(), u"  ABCD");
}

TEST(PhoneticTablesTest, MissingFilesLeaveTheTablesEmpty) {
  // The tables are filled first, so that the failing load below has something to clear.
  TempDir dir;
  CPhoneticTables t;
  ASSERT_TRUE(test_support::LoadFixtureTables(dir, t));
  ASSERT_TRUE(t.ReadingsLoaded());
  // Loading again from missing files empties what was there.
  EXPECT_FALSE(LoadPhoneticTables(t, dir.Join("none.js"), dir.Join("none2.js")));
  EXPECT_EQ(t.ReadingCount(), 0u);
  EXPECT_FALSE(t.ZhuyinLoaded());
  EXPECT_TRUE(t.ZhuyinSyllables().empty());
  EXPECT_TRUE(t.ToneMarks().empty());
  EXPECT_EQ(t.FindToneLetter(0x0101), nullptr);
  EXPECT_EQ(ChineseReading(t, u"中国"), u"");
  EXPECT_EQ(ZhuyinReading(t, u"中国"), u"");
  EXPECT_EQ(AnnotateZhuyin(t, u"中国"), u"");
  // The one conversion here that gives text back without tables: it returns its input unchanged,
  // while the others return an empty string.
  EXPECT_EQ(AnnotatePinyin(t, u"中国"), u"中国");
  EXPECT_EQ(PinyinToZhuyin(t, u"zhong"), u"");

  // Only one file: the other's tables stay empty.
  EXPECT_FALSE(LoadPhoneticTables(t, dir.Join(kDictZiFileName), dir.Join("none.js")));
  // The load reports failure unless both files were read, yet the half that was read is usable.
  // ReadingsLoaded and ZhuyinLoaded tell which half is there.
  EXPECT_TRUE(t.ReadingsLoaded());
  EXPECT_FALSE(t.ZhuyinLoaded());
  EXPECT_EQ(ZhuyinReading(t, u"中国"), u"");
}

TEST(PhoneticTablesTest, ByteOrderMarkAndCrLfAreAccepted) {
  Loaded l(
      "\xEF\xBB\xBF"
      "dict[0x4e2d] = \"zh\xC5\x8Dng\";\r\n",
      "\xEF\xBB\xBF{\r\nzhong:'Z',\r\n}\r\n");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(Readings(l.tables, 0x4E2D), u"zh\u014Dng");
  ASSERT_EQ(l.tables.PinyinZhuyin().size(), 1u);
  EXPECT_EQ(l.tables.PinyinZhuyin()[0].zhuyin, u"Z");
}

TEST(PhoneticTablesTest, LongAndBinaryLinesDoNotBreakTheLoader) {
  std::string dict = "dict[0x4e2d] = \"" + std::string(100000, 'a') + "\";\n";
  // The count 23 covers the whole line including its zero byte; without it the string would end at
  // that byte and lose the closing quote.
  dict += std::string("dict[0x4e2e] = \"\xFF\xFE\x00\x01\";\n", 23);
  std::string cjst = "{\n" + std::string(50000, 'k') + ":'" + std::string(50000, 'v') + "',\n}\n{\n";
  cjst += "\"\xC4\x81\":\"" + std::string(10000, 'a') + "\",\n}\n";
  Loaded l(dict, cjst);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(Readings(l.tables, 0x4E2D).size(), 100000u);
  ASSERT_EQ(l.tables.PinyinZhuyin().size(), 1u);
  EXPECT_EQ(l.tables.PinyinZhuyin()[0].zhuyin.size(), 50000u);
  // A tone entry keeps just two units, so ten thousand letters are cut to "aa".
  EXPECT_EQ(std::u16string(l.tables.FindToneLetter(0x0101)->text, 2), u"aa");
  EXPECT_FALSE(ChineseReading(l.tables, u"中丮").empty());
}

TEST(PhoneticTablesTest, RealTablesLoad) {
  CPhoneticTables t;
  ASSERT_TRUE(test_support::LoadRealTables(t)) << "needs " << test_support::RealDictZiPath() << " (run scripts/setup)";
  EXPECT_EQ(Readings(t, 0x4E2D), u"zh\u014Dng,zh\u00F2ng");
  EXPECT_EQ(Readings(t, 0x56FD), u"gu\u00F3");
  EXPECT_EQ(Readings(t, 0x3007), u"<none>");
  EXPECT_FALSE(Readings(t, 0x2A599).empty());
  // The position is the tone number: index 1 is a space, so tone 1 shows no mark, and index 2 is
  // the mark of tone 2.
  EXPECT_EQ(t.ToneMarks(), u"  \u02CA\u02C7\u02CB\u02D9");
  EXPECT_EQ(PinyinToZhuyin(t, u"zhong"), u"ㄓㄨㄥ");
  EXPECT_EQ(PinyinToZhuyin(t, u"l\u00FC"), u"ㄌㄩ");
}

// Our cjst.js must give a Zhuyin spelling for every reading of the real
// character table, and a tone for every toned letter it uses.
TEST(PhoneticTablesTest, RealCjstCoversEveryRealReading) {
  CPhoneticTables t;
  ASSERT_TRUE(test_support::LoadRealTables(t));
  std::u16string plain, tone;
  int characters = 0;
  for (std::size_t i = 0; i < t.ReadingCount(); ++i) {
    std::u16string_view readings = t.Readings(i);
    if (readings.empty()) continue;
    ++characters;
    while (!readings.empty()) {
      std::u16string_view r = readings.substr(0, readings.find(u','));
      // The last reading has no comma after it, and removing more than the view holds is
      // undefined, hence the min. For "zhōng,zhòng" the first pass removes 6 units and leaves 5;
      // the second would ask for 6 and is held to 5.
      readings.remove_prefix(std::min(readings.size(), r.size() + 1));
      PlainPinyin(t, r, ToneForm::kDigit, plain, tone);
      for (char16_t c : plain) {
        // PlainPinyin leaves a toned letter it does not know in place, so a unit other than a to z
        // or ü means that the tone table lacks that letter.
        ASSERT_TRUE((c >= u'a' && c <= u'z') || c == 0x00FC) << "index " << i << " unit " << int(c);
      }
      ASSERT_FALSE(PinyinToZhuyin(t, plain).empty()) << "index " << i;
    }
  }
  // Without this count the loop would also pass on a table whose readings are all empty.
  EXPECT_GT(characters, 40000);
}

}  // namespace
