/*
 * Checks how a three-letter language code becomes a name, from making the table to looking a code
 * up in it. A table is either fixed-column or comma-separated text; the file name decides which,
 * and a code that is not found comes back unchanged, so a test that expects the code itself
 * expects a failed lookup. The fixture writes small tables into a temporary folder, while two
 * tests build both formats from the installed iso-codes lists and look the codes up again. One
 * test changes CUEPAD_DATA_DIR for the whole process and has to put it back.
 */
#include "catalogue/language_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/folders.h"
#include "catalogue/language_table_maker.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// Both lists must be installed on the machine: the tests that read them fail, not skip, when a
// file cannot be read.
constexpr const char* kIso6392Json = "/usr/share/iso-codes/json/iso_639-2.json";
constexpr const char* kIso6393Json = "/usr/share/iso-codes/json/iso_639-3.json";

class LanguageTablesTest : public ::testing::Test {
 protected:
  // Uses EXPECT because ASSERT returns without a value and so does not compile in a function that
  // returns a string. The path is returned even when the write failed.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_.Join(name);
    EXPECT_TRUE(platform::CurrentEnv()->WriteFileAtomic(path, text));
    return path;
  }
  std::string Name(const std::string& table, const char* code) {
    return Utf16ToUtf8(LanguageName(table, Utf8ToUtf16(code)));
  }
  test_support::TempDir dir_;
};

TEST_F(LanguageTablesTest, FixedColumns) {
  // Names start after 15 characters: "eng" and 12 blanks, or "chi/zho" and 8. The literal with
  // \xE7 is split because the "a" after it would be read as another hex digit.
  std::string table = Write(std::string(kFixedColumnTableName),
                            "ISO 639 codes\r\n"
                            "aar            Afar\r\n"
                            "chi/zho        Chinese\r\n"
                            "eng            English\r\n"
                            "eng            Second English\r\n"
                            "   kor         Korean\r\n"
                            "spa            Spanish; Castilian\r\n"
                            "fra            Fran\xE7"
                            "ais\r\n"  // code page 1252
                            "xyz short\r\n");
  EXPECT_EQ(Name(table, "aar"), "Afar");
  // The code is looked for inside the first word: codes run together match.
  EXPECT_EQ(Name(table, "chi"), "Chinese");
  EXPECT_EQ(Name(table, "zho"), "Chinese");
  EXPECT_EQ(Name(table, "eng"), "English");  // the first matching line
  // Lines are trimmed first, so a leading blank shifts the name column.
  EXPECT_EQ(Name(table, "kor"), "ean");
  // This format keeps the text after the semicolon; the comma-separated one cuts it off.
  EXPECT_EQ(Name(table, "spa"), "Spanish; Castilian");
  EXPECT_EQ(Name(table, "fra"),
            "Fran\xC3\xA7"
            "ais");
  EXPECT_EQ(Name(table, "xyz"), "xyz");  // fifteen characters or fewer
  EXPECT_EQ(Name(table, "jpn"), "jpn");
  EXPECT_EQ(Name(table, ""), "");
}

TEST_F(LanguageTablesTest, CommaSeparated) {
  std::string table = Write(std::string(kCsvTableName),
                            "Name,Code\n"
                            "\"English\",\"eng\",\"en\"\n"
                            "  \"Spanish; Castilian\",\"spa\"\n"
                            "\"English, Old (ca. 450-1100)\",\"ang\"\n"
                            "Korean,kor\n"
                            "\"Chinese\",\"chi\"\n"
                            "\"Chinese again\",\"chi\"\n");
  EXPECT_EQ(Name(table, "eng"), "English");
  EXPECT_EQ(Name(table, "spa"), "Spanish");
  // A comma inside the quotes belongs to the name and does not start a new field.
  EXPECT_EQ(Name(table, "ang"), "English, Old (ca. 450-1100)");
  EXPECT_EQ(Name(table, "kor"), "kor");  // not in double quotes
  EXPECT_EQ(Name(table, "chi"), "Chinese");
  EXPECT_EQ(Name(table, "Eng"), "Eng");  // case-sensitive
  EXPECT_EQ(Name(table, "en"), "en");    // field 1 only
}

TEST_F(LanguageTablesTest, FormatFollowsTheFileName) {
  const std::string fixed = "eng            English\n";
  EXPECT_EQ(Name(Write("my 3-letter list.txt", fixed), "eng"), "English");
  // The same text under a name without "3-letter" is read as comma-separated; it has no quoted
  // fields, so no code is found in it.
  EXPECT_EQ(Name(Write("my list.txt", fixed), "eng"), "eng");
  // A folder name does not choose the format.
  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(dir_.Join("a 3-letter folder")));
  EXPECT_EQ(Name(Write("a 3-letter folder/list.txt", "\"English\",\"eng\"\n"), "eng"), "English");
  EXPECT_EQ(Name(dir_.Join("absent 3-letter.txt"), "eng"), "eng");
}

TEST_F(LanguageTablesTest, TablePathPrefersTheFixedColumnTable) {
  // With no table in the folder the answer is still a path, the comma-separated one, so a caller
  // cannot take it as a sign that the file exists. These two checks must run before the
  // fixed-column table is written.
  EXPECT_EQ(LanguageTablePath(dir_.path()), dir_.Join(std::string(kCsvTableName)));
  EXPECT_EQ(LanguageTablePath(dir_.path() + "/"), dir_.Join(std::string(kCsvTableName)));
  Write(std::string(kFixedColumnTableName), "eng            English\n");
  EXPECT_EQ(LanguageTablePath(dir_.path()), dir_.Join(std::string(kFixedColumnTableName)));

  // The no-argument form looks in the client's data folder.
  const char* old = std::getenv("CUEPAD_DATA_DIR");
  // Copied because setenv may invalidate the text getenv returned. After that, old is used just to
  // tell an unset variable from an empty one.
  std::string saved = old ? old : "";
  ::setenv("CUEPAD_DATA_DIR", dir_.path().c_str(), 1);
  // Makes the folder code take up the changed variable. It is called again after the variable is
  // restored, so later tests do not keep this temporary folder.
  ResetFoldersForTests();
  // EXPECT, not ASSERT, from here on: a failure must not skip the lines that restore the variable.
  EXPECT_EQ(LanguageTablePath(), DataFolder(kFixedColumnTableName));
  EXPECT_EQ(Name(LanguageTablePath(), "eng"), "English");
  if (old)
    ::setenv("CUEPAD_DATA_DIR", saved.c_str(), 1);
  else
    ::unsetenv("CUEPAD_DATA_DIR");
  ResetFoldersForTests();
}

TEST(LanguageTableMaker, ParsesTheJsonItNeeds) {
  std::vector<IsoLanguage> languages;
  ASSERT_TRUE(ParseIsoCodesJson(
      "{\"639-2\": [ {\"alpha_3\": \"tst\", \"n\": 5, \"name\": \"A \\\"q\\\" \\u00e9 \\ud83c\\udfb5 \xC3\xBC\"},"
      " {\"name\": \"no code\"}, {\"alpha_3\": \"bod\", \"bibliographic\": \"tib\", \"name\": \"Tibetan\"} ]}",
      &languages));
  ASSERT_EQ(languages.size(), 2u);
  EXPECT_EQ(languages[0].code, u"tst");
  EXPECT_EQ(languages[0].name, u"A \"q\" \u00e9 \U0001F3B5 \u00fc");
  EXPECT_EQ(languages[1].bibliographic, u"tib");
  // Quotes inside a name are written as they are, not doubled. A language with two codes gets two
  // lines, the bibliographic code first.
  EXPECT_EQ(FormatLanguageTable(languages, LanguageTableFormat::kCsv),
            u"\"A \"q\" \u00e9 \U0001F3B5 \u00fc\",\"tst\"\r\n\"Tibetan\",\"tib\"\r\n\"Tibetan\",\"bod\"\r\n");
  // Here both codes share one line: "tib/bod" is 7 characters, and 8 blanks fill it up to the name
  // column at 15.
  EXPECT_EQ(FormatLanguageTable({languages[1]}, LanguageTableFormat::kFixedColumns), u"tib/bod        Tibetan\r\n");

  // The vector still holds the two languages parsed above; the check at the end shows that a
  // failed parse leaves it empty.
  EXPECT_FALSE(ParseIsoCodesJson("", &languages));
  EXPECT_FALSE(ParseIsoCodesJson("{\"x\": [1, 2]}", &languages));
  EXPECT_FALSE(ParseIsoCodesJson("{\"x\": [{\"alpha_3\": \"a\", \"name\": \"broken", &languages));
  EXPECT_TRUE(languages.empty());
}

// What a name looks like after a round trip through the ANSI code page.
std::u16string InAnsi(const std::u16string& name) {
  // A name read back from a table has been through this code page, so a character the page lacks
  // comes back changed. The expected name must take the same loss.
  return platform::DecodeCodePage(platform::kAnsiCodePage, platform::EncodeCodePage(platform::kAnsiCodePage, name),
                                  true);
}

// The tables made from Debian's iso-codes data name every code they hold,
// by its terminology and its bibliographic code alike. step > 1 checks every
// step-th language only (the big table is searched line by line).
void CheckTablesFromIsoCodes(const test_support::TempDir& dir, const char* json_path, std::size_t step) {
  std::string json;
  ASSERT_TRUE(platform::CurrentEnv()->ReadFile(json_path, &json)) << json_path;
  std::vector<IsoLanguage> languages;
  ASSERT_TRUE(ParseIsoCodesJson(json, &languages));
  // A parse that found next to nothing would leave the loop below with little to compare, so the
  // size is checked first.
  ASSERT_GT(languages.size(), 400u);
  std::string fixed = dir.Join(std::string(kFixedColumnTableName));
  std::string csv = dir.Join(std::string(kCsvTableName));
  ASSERT_TRUE(WriteLanguageTable(fixed, languages, LanguageTableFormat::kFixedColumns));
  ASSERT_TRUE(WriteLanguageTable(csv, languages, LanguageTableFormat::kCsv));

  // The first language that holds a code is the one a lookup finds.
  auto first_with = [&](const std::u16string& code) -> const IsoLanguage* {
    for (const IsoLanguage& l : languages) {
      if (l.code == code || l.bibliographic == code) return &l;
    }
    // Not reached by the loop below, which asks for codes taken from this same list; that is why
    // want is used without a null check.
    return nullptr;
  };
  std::size_t checked = 0;
  for (std::size_t i = 0; i < languages.size(); i += step) {
    for (const std::u16string& code : {languages[i].code, languages[i].bibliographic}) {
      // A language with a single code has an empty bibliographic one.
      if (code.empty()) continue;
      const IsoLanguage* want = first_with(code);
      SCOPED_TRACE(Utf16ToUtf8(code));
      std::u16string name = InAnsi(want->name);
      EXPECT_EQ(LanguageName(fixed, code), name);
      // Without a semicolon find gives npos, and substr then keeps the whole name.
      EXPECT_EQ(LanguageName(csv, code), name.substr(0, name.find(u';')));
      ++checked;
    }
  }
  // Ties step to the size of the list: at step 60, 6000 languages give 100 visits, each checking
  // one code or two. A larger step can fail here with correct tables.
  EXPECT_GT(checked, 100u);
}

TEST_F(LanguageTablesTest, TablesMadeFromIsoCodes6392) {
  CheckTablesFromIsoCodes(dir_, kIso6392Json, 1);
  std::string csv = dir_.Join(std::string(kCsvTableName));
  EXPECT_EQ(Name(csv, "spa"), "Spanish");
  EXPECT_EQ(Name(csv, "chi"), "Chinese");
  EXPECT_EQ(Name(csv, "zho"), "Chinese");
  EXPECT_EQ(Name(csv, "fre"), "French");
  EXPECT_EQ(Name(csv, "ang"), "English, Old (ca. 450-1100)");
  // WriteLanguageTable adds nothing to the list it is given; the zht entry comes from
  // MakeLanguageTableIfMissing, as the next test shows.
  EXPECT_EQ(Name(csv, "zht"), "zht");  // not an ISO code
  EXPECT_EQ(Name(dir_.Join(std::string(kFixedColumnTableName)), "tib"), "Tibetan");
}

// A fresh data folder gets the comma-separated table from the iso-codes list;
// one that has a table keeps it, and without the list nothing is made.
TEST_F(LanguageTablesTest, AFreshDataFolderGetsItsTable) {
  const std::string json = Write("list.json",
                                 "{\"639-2\": [{\"alpha_3\": \"zho\", \"bibliographic\": \"chi\", \"name\": "
                                 "\"Chinese\"}, {\"alpha_3\": \"kor\", \"name\": \"Korean\"}]}");
  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(dir_.Join("data")));
  const std::string data = dir_.Join("data");
  // The failed try must leave no table behind, since an existing one would stop the later call
  // that has the list.
  EXPECT_FALSE(MakeLanguageTableIfMissing(data, dir_.Join("none.json")));
  EXPECT_FALSE(platform::CurrentEnv()->Exists(JoinPath(data, kCsvTableName)));
  EXPECT_TRUE(MakeLanguageTableIfMissing(data, json));
  EXPECT_EQ(LanguageTablePath(data), JoinPath(data, kCsvTableName));
  EXPECT_EQ(Name(LanguageTablePath(data), "chi"), "Chinese");
  EXPECT_EQ(Name(LanguageTablePath(data), "kor"), "Korean");
  // The list above has no zht, so the maker added this line itself.
  EXPECT_EQ(Name(LanguageTablePath(data), "zht"), "Chinese (Traditional)");
  // False means that no table was made, which is also the answer when one is already there.
  EXPECT_FALSE(MakeLanguageTableIfMissing(data, json));  // made once

  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(dir_.Join("own")));
  const std::string own = Write("own/" + std::string(kFixedColumnTableName), "kor            Hangugeo\r\n");
  // A fixed-column table counts as present too: it keeps its own name for kor, and no
  // comma-separated table is put beside it.
  EXPECT_FALSE(MakeLanguageTableIfMissing(dir_.Join("own"), json));
  EXPECT_EQ(Name(own, "kor"), "Hangugeo");
  EXPECT_FALSE(platform::CurrentEnv()->Exists(dir_.Join("own/" + std::string(kCsvTableName))));
}

TEST_F(LanguageTablesTest, TablesMadeFromIsoCodes6393) {
  // Checks one language in 60, because each lookup reads through the table line by line.
  CheckTablesFromIsoCodes(dir_, kIso6393Json, 60);
  EXPECT_EQ(Name(dir_.Join(std::string(kFixedColumnTableName)), "kor"), "Korean");
}

}  // namespace
