#include "catalogue/playlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/folders.h"
#include "catalogue/catalogue_limits.h"
#include "link/player_http.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

struct LineCase {
  const char* line;
  const char* lang;  // current language code
  PlaylistLineKind kind;
  const char* text;  // record or section code
  std::int64_t number;
};

TEST(PlaylistLine, Kinds) {
  const LineCase cases[] = {
      {"  12|Song|Singer", "", PlaylistLineKind::kRecord, "000012|Song|Singer", 12},
      {"  12|Song|Singer", "kor", PlaylistLineKind::kRecord, "000012|Song|Singer||||||lang=kor", 12},
      {"#chinese", "", PlaylistLineKind::kSkip, "", 0},
      {"#abc|x", "", PlaylistLineKind::kRecord, "000000|x", 0},
      {"#kor", "", PlaylistLineKind::kSection, "kor", 0},
      {"  # jpn  ", "kor", PlaylistLineKind::kSection, "jpn", 0},
      {"#ko", "", PlaylistLineKind::kSkip, "", 0},
      {"; header | with bars", "", PlaylistLineKind::kComment, "", 0},
      {"   ;x", "", PlaylistLineKind::kComment, "", 0},
      {"1|a", "", PlaylistLineKind::kSkip, "", 0},    // three characters
      {"  1|a", "", PlaylistLineKind::kSkip, "", 0},  // three after the blanks
      {"1234", "", PlaylistLineKind::kSkip, "", 0},   // no bar
      {"", "", PlaylistLineKind::kSkip, "", 0},
      {"1|ab", "", PlaylistLineKind::kRecord, "000001|ab", 1},
      {"abc|Title", "", PlaylistLineKind::kRecord, "000000|Title", 0},
      {"12abc|Title", "", PlaylistLineKind::kRecord, "000012|Title", 12},
      {"+7|T", "", PlaylistLineKind::kRecord, "000007|T", 7},
      {"1234567|T", "", PlaylistLineKind::kRecord, "1234567|T", 1234567},
      {"0000012|T", "", PlaylistLineKind::kRecord, "000012|T", 12},
      {"-12|T", "", PlaylistLineKind::kRecord, "-00012|T", -12},
      {"-0|T", "", PlaylistLineKind::kRecord, "000000|T", 0},
      {"- 5|T", "", PlaylistLineKind::kRecord, "000000|T", 0},
      // A record's own lang= is overwritten in place inside a section.
      {"5|T|A|f|p|al|c|i|lang=jpn|x", "kor", PlaylistLineKind::kRecord, "000005|T|A|f|p|al|c|i|lang=kor|x", 5},
      // Without a section a record keeps what it has.
      {"5|T|lang=jpn", "", PlaylistLineKind::kRecord, "000005|T|lang=jpn", 5},
      // Eight or more bars: nothing to pad, the lang= field follows.
      {"5|a|b|c|d|e|f|g|h", "chi", PlaylistLineKind::kRecord, "000005|a|b|c|d|e|f|g|h|lang=chi", 5},
      // A short lang= at the end of the line is padded to the full code.
      {"5|T|lang=k", "kor", PlaylistLineKind::kRecord, "000005|T|lang=kor", 5},
      {"5|T|lang=", "kor", PlaylistLineKind::kRecord, "000005|T|lang=kor", 5},
      {"5|T|lang=ab", "kor", PlaylistLineKind::kRecord, "000005|T|lang=kor", 5},
  };
  // Each line alone, and all of them in turn into one reused line (as the
  // file reader parses), which must keep nothing of the line before.
  PlaylistLine reused;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string("line '") + c.line + "' lang '" + c.lang + "'");
    PlaylistLine got = ParsePlaylistLine(Utf8ToUtf16(c.line), Utf8ToUtf16(c.lang));
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(Utf16ToUtf8(got.text), c.text);
    EXPECT_EQ(got.song_number, c.number);
    ParsePlaylistLineInto(Utf8ToUtf16(c.line), Utf8ToUtf16(c.lang), &reused);
    EXPECT_EQ(reused.kind, c.kind);
    EXPECT_EQ(Utf16ToUtf8(reused.text), c.text);
    EXPECT_EQ(reused.song_number, c.number);
  }
}

TEST(PlaylistLine, HugeNumbersKeepTheirDigitsAndSaturate) {
  std::string digits(40, '9');
  PlaylistLine got = ParsePlaylistLine(Utf8ToUtf16(digits + "|T"), u"");
  EXPECT_EQ(Utf16ToUtf8(got.text), digits + "|T");
  EXPECT_EQ(got.song_number, kMaxSongNumber);
  got = ParsePlaylistLine(Utf8ToUtf16("-" + digits + "|T"), u"");
  EXPECT_EQ(Utf16ToUtf8(got.text), "-" + digits + "|T");
  EXPECT_EQ(got.song_number, -kMaxSongNumber);
}

class PlaylistFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_.Join(name);
    EXPECT_TRUE(platform::CurrentEnv()->WriteFileAtomic(path, bytes));
    return path;
  }
  static std::string Utf16Le(std::u16string_view text, bool bom) {
    std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t c : text) {
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>(c >> 8));
    }
    return out;
  }
  test_support::TempDir dir_;
};

TEST_F(PlaylistFileTest, ReadsRecordsSectionsAndHighestNumber) {
  std::string path = Write("list.txt",
                           ";header : playlist\n"
                           "  12|Song|Singer\n"
                           "#chinese\n"
                           "1234|Other|Band|f.mp3|p|al|c|i|lang=fre\n"
                           "#kor\n"
                           "  12|Song|Singer\n"
                           "77|Seoul|Kim|f|p|al|c|i|lang=jpn\n"
                           "junk\n");
  PlaylistContents contents;
  ASSERT_TRUE(ReadPlaylistFile(path, &contents));
  std::vector<std::u16string> want = {
      u"000012|Song|Singer",
      u"001234|Other|Band|f.mp3|p|al|c|i|lang=fre",
      u"000012|Song|Singer||||||lang=kor",
      u"000077|Seoul|Kim|f|p|al|c|i|lang=kor",
  };
  EXPECT_EQ(contents.records, want);
  EXPECT_EQ(contents.highest_song_number, kMinHighestSongNumber);

  path = Write("big.txt", "1234567|A|B\n12|C|D\n");
  ASSERT_TRUE(ReadPlaylistFile(path, &contents));
  EXPECT_EQ(contents.records.size(), 2u);
  EXPECT_EQ(contents.highest_song_number, 1234567);
}

TEST_F(PlaylistFileTest, EncodingsAndLineEndsGiveTheSameRecords) {
  const std::u16string text = u"1|Café|Zoë\n#kor\n2|사랑|김\n3|Last|No LF";
  std::u16string crlf;
  for (char16_t c : text) {
    if (c == u'\n') crlf += u'\r';
    crlf += c;
  }
  PlaylistContents lf, other;
  ASSERT_TRUE(ReadPlaylistFile(Write("lf.txt", "\xEF\xBB\xBF" + Utf16ToUtf8(text)), &lf));
  ASSERT_EQ(lf.records.size(), 3u);
  EXPECT_EQ(lf.records[0], u"000001|Café|Zoë");
  EXPECT_EQ(lf.records[2], u"000003|Last|No LF||||||lang=kor");
  ASSERT_TRUE(ReadPlaylistFile(Write("crlf.txt", "\xEF\xBB\xBF" + Utf16ToUtf8(crlf)), &other));
  EXPECT_EQ(other.records, lf.records);
  ASSERT_TRUE(ReadPlaylistFile(Write("u16.txt", Utf16Le(crlf, true)), &other));
  EXPECT_EQ(other.records, lf.records);

  // Without its mark a UTF-16 file is 8-bit text: every other byte is a NUL,
  // the lines still split at the LF bytes and nothing is read as UTF-16.
  ASSERT_TRUE(ReadPlaylistFile(Write("nobom.txt", Utf16Le(u"12|Song|Singer\n", false)), &other));
  ASSERT_EQ(other.records.size(), 1u);
  EXPECT_NE(other.records[0], u"000012|Song|Singer");
  EXPECT_NE(other.records[0].find(u'\0'), std::u16string::npos);
}

TEST_F(PlaylistFileTest, MissingFileIsAnEmptyCatalogue) {
  PlaylistContents contents;
  contents.records.push_back(u"stale");
  contents.highest_song_number = 5;
  EXPECT_FALSE(ReadPlaylistFile(dir_.Join("absent.txt"), &contents));
  EXPECT_TRUE(contents.records.empty());
  EXPECT_EQ(contents.highest_song_number, kMinHighestSongNumber);

  ASSERT_TRUE(ReadPlaylistFile(Write("empty.txt", ""), &contents));
  EXPECT_TRUE(contents.records.empty());
}

TEST_F(PlaylistFileTest, WritesServerListAndReadsItBack) {
  std::vector<std::u16string> records = {u"000012|Song|Singer||||||lang=kor", u"000013|Café|Zoë"};
  std::string path = dir_.Join(std::string(kServerListFileName));
  ASSERT_TRUE(WritePlaylistFile(path, records));

  std::string bytes;
  ASSERT_TRUE(platform::CurrentEnv()->ReadFile(path, &bytes));
  std::u16string want =
      std::u16string(kPlaylistHeaderLine) + u"\r\n;\r\n" + records[0] + u"\r\n" + records[1] + u"\r\n";
  EXPECT_EQ(bytes, Utf16Le(want, true));
  EXPECT_EQ(kPlaylistHeaderLine, u";header : playlist, format(|) : index,title,artist,file,path,album,ctrl,info");

  PlaylistContents contents;
  ASSERT_TRUE(ReadPlaylistFile(path, &contents));
  EXPECT_EQ(contents.records, records);

  // Replacing it leaves no temporary file behind; a failed write leaves the
  // old file as it was.
  ASSERT_TRUE(WritePlaylistFile(path, std::vector<std::u16string>{u"000001|Only"}));
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(platform::CurrentEnv()->ListFolder(dir_.path(), &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, kServerListFileName);
  EXPECT_FALSE(WritePlaylistFile(dir_.Join("no/such/folder/serverlist.txt"), records));

  // The writer that frees the records as it goes writes the same bytes.
  std::vector<std::u16string> consumed = records;
  ASSERT_TRUE(WritePlaylistFileReleasing(path, &consumed));
  EXPECT_TRUE(consumed.empty());
  std::string again;
  ASSERT_TRUE(platform::CurrentEnv()->ReadFile(path, &again));
  EXPECT_EQ(again, bytes);
}

// A giant line is no record: it is skipped and logged, and costs no more
// memory than the limit; the records around it are read.
TEST(PlaylistFile, AGiantLineIsSkippedAndLogged) {
  test_support::ShellSandbox sandbox;
  ASSERT_TRUE(WriteSetting(settings::kRecordLineMaxUnits, 1000));
  const std::string path = DataFolder("giant.txt");
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(
      path, "1|First|A\r\n" + std::string(5 << 20, 'g') + "|x\r\n2|Second|B\r\n"));
  PlaylistContents contents;
  ASSERT_TRUE(ReadPlaylistFile(path, &contents));
  ASSERT_EQ(contents.records.size(), 2u);
  EXPECT_EQ(contents.records[1], u"000002|Second|B");
  EXPECT_NE(sandbox.LogText().find("1 lines longer than 1000 units skipped"), std::string::npos);
  EXPECT_EQ(CountCatalogueRecords(path), 2);
}

}  // namespace
