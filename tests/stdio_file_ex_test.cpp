/*
 * Checks a text file class that reads and writes lines of UTF-16 through files in UTF-16LE, UTF-8
 * or an 8-bit code page. For reading, the tests put raw bytes on disk, open them through the class
 * and compare the lines; for writing, they compare the raw bytes left after Close. A byte order
 * mark found on opening decides the encoding, and without one the code page set beforehand does.
 * Reading, writing and seeking share one file position, so several tests mix them on one open
 * file.
 */
#include "base/stdio_file_ex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/env_fake.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::SeekOrigin;
using std::string;
using std::u16string;

constexpr std::uint32_t kRead = CStdioFileEx::modeRead;
constexpr std::uint32_t kCreateWrite = CStdioFileEx::modeCreate | CStdioFileEx::modeWrite;

// UTF-16LE bytes of text.
string Le(const u16string& text) {
  string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

const string kUtf16Bom = "\xFF\xFE";
const string kUtf8Bom = "\xEF\xBB\xBF";

class StdioFileExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    // The 8-bit cases expect Western code page 1252, whatever the default is. The setting outlives
    // the test, so TearDown puts the default back.
    platform::SetAnsiCodePage(1252);
  }
  void TearDown() override { platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage); }

  string Put(const string& bytes, const string& name = "f.txt") {
    const string path = dir_.Join(name);
    EXPECT_TRUE(platform::CurrentEnv()->WriteFileAtomic(path, bytes));
    return path;
  }
  string Get(const string& path) {
    string bytes;
    EXPECT_TRUE(platform::CurrentEnv()->ReadFile(path, &bytes));
    return bytes;
  }
  static std::vector<u16string> ReadAll(CStdioFileEx& f) {
    std::vector<u16string> lines;
    // Starts with text in it, so the check after the loop proves that a failed ReadString empties
    // its argument.
    u16string line = u"junk";
    while (f.ReadString(line)) lines.push_back(line);
    EXPECT_TRUE(line.empty());
    return lines;
  }
  std::vector<u16string> ReadFileLines(const string& bytes, int code_page = platform::kAnsiCodePage) {
    CStdioFileEx f;
    f.SetCodePage(code_page);
    EXPECT_TRUE(f.Open(Put(bytes), kRead));
    return ReadAll(f);
  }

  test_support::TempDir dir_;
};

using Lines = std::vector<u16string>;

TEST_F(StdioFileExTest, EncodingsAndLineEnds) {
  struct Case {
    const char* name;
    string bytes;
    int code_page;
    Lines want;
  };
  // Without a mark, UTF-16 is read byte by byte: 61 00 62 00 0A 00 gives "a\0b\0" up to the LF,
  // and the last zero byte becomes a line of its own. One CR goes with the line end, also at the
  // end of the file, so "a\r\r\n" keeps one and "b\r" keeps none. In code page 1258 the byte EC is
  // a combining accent and joins the e before it, while UTF-8 text keeps the two apart.
  const Case cases[] = {
      {"UTF-16 with mark", kUtf16Bom + Le(u"ab\r\n\u4e2d\nlast"), -1, {u"ab", u"\u4e2d", u"last"}},
      {"UTF-16 surrogates kept", kUtf16Bom + Le(u"\U0001F600\n\xdc00x"), -1, {u"\U0001F600", u"\xdc00x"}},
      {"UTF-8 with mark", kUtf8Bom + "h\xC3\xA9llo\r\nx\n", -1, {u"h\u00e9llo", u"x"}},
      {"ANSI 1252", "caf\xE9\r\n\x80\n", -1, {u"caf\u00e9", u"\u20ac"}},
      {"ANSI 1251 by setting", "\xC0\xE1", 1251, {u"\u0410\u0431"}},
      {"UTF-16 without mark is 8-bit", Le(u"ab\n"), -1, {u16string(u"a\0b\0", 4), u16string(1, u'\0')}},
      {"LF and CR LF alike", "a\nb\r\nc", -1, {u"a", u"b", u"c"}},
      {"CR CR LF keeps one CR", "a\r\r\nb\r", -1, {u"a\r", u"b"}},
      {"UTF-16 CR CR LF", kUtf16Bom + Le(u"a\r\r\n"), -1, {u"a\r"}},
      {"empty lines", "\n\n", -1, {u"", u""}},
      {"empty file", "", -1, {}},
      {"UTF-16 mark only", kUtf16Bom, -1, {}},
      {"UTF-8 mark only", kUtf8Bom, -1, {}},
      {"odd UTF-16 byte dropped", kUtf16Bom + Le(u"a\nb") + "c", -1, {u"a", u"b"}},
      {"lone odd UTF-16 byte", kUtf16Bom + Le(u"a\n") + "c", -1, {u"a"}},
      {"UTF-8 not recomposed", kUtf8Bom + "e\xCC\x81", -1, {u"e\u0301"}},
      {"ANSI recomposed", "e\xEC", 1258, {u"\u00e9"}},
      {"UTF-8 without mark by setting", "\xC3\xA9", 65001, {u"\u00e9"}},
      {"mark is skipped only when there", "abc", 65001, {u"abc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFileLines(c.bytes, c.code_page), c.want) << c.name;
}

TEST_F(StdioFileExTest, OpenTellsEncodingByMark) {
  CStdioFileEx f;
  ASSERT_TRUE(f.Open(Put(kUtf16Bom + Le(u"x")), kRead | CStdioFileEx::typeText));
  EXPECT_TRUE(f.IsUnicode());
  // A UTF-16 file is switched to binary even when text mode was asked for, as text mode could
  // alter single bytes of its two-byte units.
  EXPECT_EQ(f.GetOpenFlags() & CStdioFileEx::typeText, 0u);
  EXPECT_NE(f.GetOpenFlags() & CStdioFileEx::typeBinary, 0u);
  ASSERT_TRUE(f.Open(Put(kUtf8Bom + "x"), kRead));
  EXPECT_FALSE(f.IsUnicode());
  EXPECT_EQ(f.GetCodePage(), platform::kCodePageUtf8);

  CStdioFileEx plain;
  ASSERT_TRUE(plain.Open(Put("ab"), CStdioFileEx::modeReadWrite));
  EXPECT_FALSE(plain.IsUnicode());
  EXPECT_EQ(plain.GetCodePage(), platform::kAnsiCodePage);

  // Files opened to create or for writing only are not examined.
  CStdioFileEx w;
  const string marked = Put(kUtf8Bom + "x", "marked.txt");
  ASSERT_TRUE(w.Open(marked, CStdioFileEx::modeWrite));
  EXPECT_EQ(w.GetCodePage(), platform::kAnsiCodePage);
  ASSERT_TRUE(w.Open(marked, CStdioFileEx::modeCreate | CStdioFileEx::modeNoTruncate | CStdioFileEx::modeReadWrite |
                                 CStdioFileEx::modeWriteUnicode));
  EXPECT_TRUE(w.IsUnicode());
  EXPECT_EQ(w.GetCodePage(), platform::kAnsiCodePage);
  w.Close();
  EXPECT_EQ(Get(marked), kUtf8Bom + "x");  // no truncation

  EXPECT_FALSE(f.Open(dir_.Join("missing.txt"), kRead));
  EXPECT_FALSE(f.IsOpen());
  u16string line;
  EXPECT_FALSE(f.ReadString(line));
  EXPECT_FALSE(f.WriteString(u"x"));

  EXPECT_FALSE(f.SetFilePath(nullptr));
  EXPECT_TRUE(f.SetFilePath("/x/y.txt"));
  EXPECT_EQ(f.GetFilePath(), "/x/y.txt");
}

TEST_F(StdioFileExTest, SeekToStartSkipsTheMarkAgain) {
  for (const string& bytes : {kUtf16Bom + Le(u"one\r\ntwo\n"), kUtf8Bom + string("one\r\ntwo\n")}) {
    CStdioFileEx f;
    ASSERT_TRUE(f.Open(Put(bytes), kRead));
    u16string line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, u"one");
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, u"two");
    // Seek reports 0 although the next read starts after the mark. Without that skip the mark
    // would turn up as a character of the first line.
    EXPECT_EQ(f.Seek(0, SeekOrigin::kBegin), 0);
    EXPECT_EQ(ReadAll(f), (Lines{u"one", u"two"}));
    // A position other than 0 skips nothing: "ne" is left of the first line.
    EXPECT_EQ(f.Seek(4, SeekOrigin::kBegin), 4);
    // Offset 4 suits both files: the UTF-16 mark and its o take 2 + 2 bytes, the UTF-8 mark and
    // its o take 3 + 1.
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, u"ne");
  }
}

TEST_F(StdioFileExTest, LinesOfAnyLength) {
  for (std::size_t n :
       {std::size_t{4094}, std::size_t{4095}, std::size_t{4096}, std::size_t{70000}, std::size_t{3} << 20}) {
    u16string longline(n, u'x');
    // Every 977th character gets a letter that depends on its index, such as p at 977, so a block
    // that is lost, repeated or out of place changes the line. All letters are ASCII, which makes
    // the narrowing below lossless.
    for (std::size_t i = 0; i < n; i += 977) longline[i] = static_cast<char16_t>(u'a' + i % 26);
    string ascii(longline.begin(), longline.end());
    EXPECT_EQ(ReadFileLines(kUtf16Bom + Le(longline + u"\r\nnext")), (Lines{longline, u"next"})) << n;
    EXPECT_EQ(ReadFileLines(ascii + "\r\nnext"), (Lines{longline, u"next"})) << n;
    EXPECT_EQ(ReadFileLines(kUtf8Bom + ascii + "\xC3\xA9\nnext"), (Lines{longline + u"\u00e9", u"next"})) << n;
  }
}

TEST_F(StdioFileExTest, RefusedLineBufferEndsReadingLikeEndOfFile) {
  const string bytes = "short\n" + string(9000, 'y') + "\nafter\n";
  CStdioFileEx f;
  ASSERT_TRUE(f.Open(Put(bytes), kRead));
  f.SetMaxLineUnits(5000);
  u16string line;
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, u"short");
  EXPECT_FALSE(f.ReadString(line));
  EXPECT_TRUE(line.empty());
  // After a refusal reading stays at its end until Seek, even though "after" still follows in the
  // file. That is why each change of the limit below goes with a Seek to the start.
  EXPECT_FALSE(f.ReadString(line));  // no tail of the long line as a line
  f.SetMaxLineUnits(static_cast<std::size_t>(-1));
  f.Seek(0, SeekOrigin::kBegin);
  EXPECT_EQ(ReadAll(f).size(), 3u);

  // The limit holds for lines that would fit the member buffer too.
  f.Seek(0, SeekOrigin::kBegin);
  // The limit is inclusive and counts the line without its end: "short" has 5 units, so it is
  // refused at 4 and read at 5.
  f.SetMaxLineUnits(4);
  EXPECT_FALSE(f.ReadString(line));
  f.SetMaxLineUnits(5);
  f.Seek(0, SeekOrigin::kBegin);
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, u"short");
}

TEST_F(StdioFileExTest, InvalidUtf8BecomesReplacementCharacters) {
  // The bad sequences are a lone FF, a C3 cut off by the line end, an encoded surrogate (ED A0 80)
  // and a value above U+10FFFF (F4 90 80 80). The LF after C3 must still end its line, which gives
  // three lines. How many replacement characters each sequence yields is left open.
  const Lines lines = ReadFileLines(kUtf8Bom +
                                    "a\xFF"
                                    "b\xC3\n\xED\xA0\x80z\n\xF4\x90\x80\x80");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].front(), u'a');
  EXPECT_NE(lines[0].find(u'b'), u16string::npos);
  EXPECT_NE(lines[0].find(u'\xfffd'), u16string::npos);
  EXPECT_EQ(lines[1].back(), u'z');
  EXPECT_NE(lines[1].find(u'\xfffd'), u16string::npos);
  EXPECT_NE(lines[2].find(u'\xfffd'), u16string::npos);
}

TEST_F(StdioFileExTest, WritesMarkOnlyAtStart) {
  struct Case {
    const char* name;
    std::uint32_t extra_flags;
    int code_page;
    bool write_bom;
    u16string text;
    string want;
  };
  const Case cases[] = {
      {"UTF-16", CStdioFileEx::modeWriteUnicode, -1, true, u"a\u4e2d\r\n", kUtf16Bom + Le(u"a\u4e2d\r\n")},
      {"UTF-16 without mark", CStdioFileEx::modeWriteUnicode, -1, false, u"a", Le(u"a")},
      {"UTF-8", 0, 65001, true, u"\u00e9\U0001F600\r\n", kUtf8Bom + "\xC3\xA9\xF0\x9F\x98\x80\r\n"},
      {"UTF-8 lone surrogate", 0, 65001, false,
       u"a\xd800"
       u"b",
       "a\xEF\xBF\xBD"
       "b"},
      {"ANSI", 0, -1, true, u"caf\u00e9\u20ac", "caf\xE9\x80"},
      {"ANSI composes", 0, -1, true, u"e\u0301", "\xE9"},
      {"unmappable becomes #", 0, 1251, true, u"\u00e9a\u4e2d", "#a#"},
  };
  for (const Case& c : cases) {
    const string path = dir_.Join("w.txt");
    CStdioFileEx f;
    f.SetCodePage(c.code_page);
    f.SetWriteBom(c.write_bom);
    ASSERT_TRUE(f.Open(path, kCreateWrite | c.extra_flags)) << c.name;
    EXPECT_TRUE(f.WriteString(c.text)) << c.name;
    EXPECT_TRUE(f.Close()) << c.name;
    EXPECT_EQ(Get(path), c.want) << c.name;
  }
}

TEST_F(StdioFileExTest, AppendingWritesNoMarkAndReadsBack) {
  const string path = dir_.Join("list.txt");
  {
    CStdioFileEx f;
    ASSERT_TRUE(f.Open(path, kCreateWrite | CStdioFileEx::modeWriteUnicode));
    EXPECT_TRUE(f.WriteString(u"one\r\n"));
    // An empty string adds nothing, neither bytes nor a second mark.
    EXPECT_TRUE(f.WriteString(u""));
    EXPECT_TRUE(f.WriteString(u"two\r\n"));
  }  // closed by the destructor
  {
    CStdioFileEx f;
    ASSERT_TRUE(f.Open(path, CStdioFileEx::modeCreate | CStdioFileEx::modeNoTruncate | CStdioFileEx::modeWrite |
                                 CStdioFileEx::modeWriteUnicode));
    // The mark takes 2 bytes and "one\r\ntwo\r\n" 10 units of 2 bytes, so the end is at 22. As
    // this is not the start, the write that follows adds no mark.
    EXPECT_EQ(f.Seek(0, SeekOrigin::kEnd), 2 + 10 * 2);
    EXPECT_TRUE(f.WriteString(u"three\r\n"));
    EXPECT_TRUE(f.Close());
  }
  EXPECT_EQ(Get(path), kUtf16Bom + Le(u"one\r\ntwo\r\nthree\r\n"));
  CStdioFileEx f;
  ASSERT_TRUE(f.Open(path, kRead));
  EXPECT_EQ(ReadAll(f), (Lines{u"one", u"two", u"three"}));
}

TEST_F(StdioFileExTest, WritingAfterReadingGoesWhereReadingStopped) {
  const string path = Put("abc\ndef\nghi\n");
  CStdioFileEx f;
  ASSERT_TRUE(f.Open(path, CStdioFileEx::modeReadWrite));
  u16string line;
  ASSERT_TRUE(f.ReadString(line));
  // The position is the one after "abc\n", however far ahead the file has been read. XYZ therefore
  // covers bytes 4 to 6, the letters of def, and leaves the LF at 7.
  EXPECT_EQ(f.GetPosition(), 4);
  EXPECT_TRUE(f.WriteString(u"XYZ"));
  EXPECT_EQ(f.GetPosition(), 7);
  ASSERT_TRUE(f.ReadString(line));  // the rest of "def" line: its LF
  EXPECT_EQ(line, u"");
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(line, u"ghi");
  // The file is 12 bytes long and has been read to its end, so 4 back is 8, the start of "ghi".
  EXPECT_EQ(f.Seek(-4, SeekOrigin::kCurrent), 8);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(Get(path), "abc\nXYZ\nghi\n");
}

TEST_F(StdioFileExTest, FailedWritesAreReported) {
  platform::FakeEnv env;
  platform::ScopedEnv scoped(&env);
  ASSERT_TRUE(env.CreateFolder("/d"));
  env.FailWrites("/d");
  CStdioFileEx f;
  ASSERT_TRUE(f.Open("/d/out.txt", kCreateWrite | CStdioFileEx::modeWriteUnicode));
  // Small writes wait in the block; the failure shows at the latest in Close.
  const u16string big(100000, u'x');
  // At 200000 bytes this is too much to be held back, so the write itself fails. The error then
  // sticks: the small write after it and Close report it too.
  EXPECT_FALSE(f.WriteString(big));
  EXPECT_FALSE(f.WriteString(u"x"));
  EXPECT_FALSE(f.Close());

  // Opening again clears the old error, so the small write succeeds until Flush has to pass it on.
  ASSERT_TRUE(f.Open("/d/out2.txt", kCreateWrite));
  EXPECT_TRUE(f.WriteString(u"small"));
  EXPECT_FALSE(f.Flush());
  EXPECT_FALSE(f.Close());
}

// Lines past the skip limit are passed over whole, in 8-bit and UTF-16 files,
// across block ends, and at the end of the file without a line end.
TEST_F(StdioFileExTest, OverLongLinesAreSkippedAndCounted) {
  const string big(300000, 'x');  // longer than a read block
  struct Case {
    const char* what;
    string bytes;
    Lines lines;
    std::size_t skipped;
  };
  // The limit itself still passes: at 8, "12345678" is kept and "123456789" is skipped. A skipped
  // line leaves no empty line behind, and the next line starts right after its end. In the first
  // case the long last line has no line end and still counts, which makes 2.
  const Case cases[] = {
      {"ansi", "a\n" + big + "\nb\r\n" + big, Lines{u"a", u"b"}, 2},
      {"ansi at the limit", "12345678\n123456789\nc", Lines{u"12345678", u"c"}, 1},
      {"utf-16", kUtf16Bom + Le(u"a\r\n") + Le(std::u16string(200000, u'y')) + Le(u"\nb\n"), Lines{u"a", u"b"}, 1},
      {"utf-16 last line", kUtf16Bom + Le(u"a\n") + Le(std::u16string(200000, u'y')), Lines{u"a"}, 1},
  };
  for (const Case& c : cases) {
    CStdioFileEx f;
    ASSERT_TRUE(f.Open(Put(c.bytes), kRead)) << c.what;
    f.SkipLinesLongerThan(string(c.what) == "ansi at the limit" ? 8 : 1000);
    EXPECT_EQ(ReadAll(f), c.lines) << c.what;
    EXPECT_EQ(f.long_lines_skipped(), c.skipped) << c.what;
  }
}

}  // namespace
