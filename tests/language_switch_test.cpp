// The language switch and the readers of the index files, on files a build
// wrote and on files as a player's archive might carry them.
#include "catalogue/language_switch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/folders.h"
#include "catalogue/index_builder.h"
#include "catalogue/index_file_readers.h"
#include "catalogue/index_files.h"
#include "platform/env.h"
#include "tests/support/fake_catalogue_host.h"
#include "tests/support/index_files_fixture.h"
#include "tests/support/shell_sandbox.h"

namespace {

using std::u16string;
using std::vector;
using test_support::Le;
using test_support::Lines;
using test_support::Record;

// Byte order mark of UTF-16 little-endian. Tests put it in front of Le() text to get a marked
// index file; the counts files below are written as plain bytes without it.
const std::string kBom = "\xFF\xFE";

class LanguageSwitchTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not the order listed here: sandbox_ is in
  // place before DataFolder is asked for the temp folder, and temp_ has its value before
  // catalogue_ takes it. Keep sandbox_ first.
  LanguageSwitchTest() : temp_(DataFolder("temp")), catalogue_(temp_) {}

  // A full build handed over as the window thread would take it.
  void Build(const vector<u16string>& records) {
    // A failed ASSERT leaves Build alone; the test that called it carries on.
    ASSERT_TRUE(test_support::WritePlaylist(DataFolder("serverlist.txt"), records));
    IndexBuildInputs in;
    in.catalogue_path = DataFolder("serverlist.txt");
    in.temp_folder = temp_;
    // No test writes none.txt, so the build runs without a table of language names.
    in.language_table_path = DataFolder("none.txt");
    IndexBuildOutcome out;
    RunIndexBuild(in, &out);
    CIndexBuilder::ApplyOutcome(catalogue_, host_, out);
    // Drops whatever applying the outcome recorded, so a test can compare host_.calls with exactly
    // what the switch caused.
    host_.calls.clear();
  }

  // Creates the folder itself because the archive tests call this without a Build before it. After
  // a Build it replaces the file of that name, which is how a test spoils one.
  void Put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(temp_));
    ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(JoinPath(temp_, name), bytes));
  }

  test_support::ShellSandbox sandbox_;
  std::string temp_;
  test_support::FakeCatalogueHost host_;
  CSongCatalogue catalogue_;
};

// Two kor songs, one eng and one chi, given out of number order. By artist they run A, B, B, C, so
// the group of B starts at position 1 among all songs but at 0 among the kor songs.
const vector<u16string> kThreeLanguages = {
    Record(3, u"c", u"B", u"kor"),
    Record(1, u"a", u"A", u"eng"),
    Record(4, u"b", u"B", u"kor"),
    Record(2, u"d", u"C", u"chi"),
};

TEST_F(LanguageSwitchTest, LoadsTheSetTheBuildWroteWithoutSorting) {
  Build(kThreeLanguages);
  // The switch counts these entries from one and keeps 0 for all languages: 1 is kor, 2 is eng, 3
  // is chi.
  ASSERT_EQ(Lines(catalogue_.m_lists.languages), (vector<u16string>{u"kor|2", u"eng|1", u"chi|1"}));
  // The title file in an order no sort would give: the switch keeps it.
  Put("kor_title.txt", kBom + Le(Record(3, u"c", u"B", u"kor") + u"\r\n" + Record(4, u"b", u"B", u"kor") + u"\r\n"));
  SongListLanguageChanged(catalogue_, host_, 1);
  const CCatalogueLists& lists = catalogue_.m_lists;
  EXPECT_EQ(Lines(lists.main), (vector<u16string>{Record(3, u"c", u"B", u"kor"), Record(4, u"b", u"B", u"kor")}));
  EXPECT_EQ(Lines(lists.index), Lines(lists.main));
  EXPECT_EQ(Lines(lists.title), (vector<u16string>{Record(3, u"c", u"B", u"kor"), Record(4, u"b", u"B", u"kor")}));
  // A group line is the number of songs, the name and the first position: B has both kor songs,
  // starting at 0.
  EXPECT_EQ(Lines(lists.artistGroups), (vector<u16string>{u"(2)|B|0"}));
  // These still say B at 0 and C at 1, the order of titles b, c that the build wrote, although the
  // title list now starts with c. Jumps are loaded from their own file, not worked out from the
  // title list.
  EXPECT_EQ(Lines(lists.titleJumps), (vector<u16string>{u"0|B", u"1|C"}));
  EXPECT_EQ(catalogue_.m_selectedLanguage, 1);
  EXPECT_EQ(host_.picker_selection, 1);
  // Records are held once: the loaded lists refer to the build's records.
  EXPECT_EQ(lists.store->size(), 4u);
  const std::string log = sandbox_.LogText();
  for (const char* line : {"SongListLanguageChanged() 0", "Array ", "init ", "load "}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST_F(LanguageSwitchTest, BackToAllGivesTheBuildsLists) {
  Build(kThreeLanguages);
  const vector<u16string> title = Lines(catalogue_.m_lists.title);
  const vector<u16string> album_groups = Lines(catalogue_.m_lists.albumGroups);
  // The detour through another language is needed: 0 is already selected after a build, and a
  // switch to the selected language reloads nothing.
  SongListLanguageChanged(catalogue_, host_, 2);
  SongListLanguageChanged(catalogue_, host_, 0);
  EXPECT_EQ(Lines(catalogue_.m_lists.title), title);
  EXPECT_EQ(Lines(catalogue_.m_lists.albumGroups), album_groups);
}

// A language's files that hold another number of songs than the catalogue
// has for it, or one that cannot be read: rebuilt from the catalogue with
// that language selected, not shown.
TEST_F(LanguageSwitchTest, FilesThatDisagreeWithTheCatalogueAreRebuilt) {
  struct Case {
    const char* what;
    int k;
    const char* file;
    bool remove;
  };
  const Case cases[] = {
      {"kor: one song where the catalogue has two", 1, "kor_index.txt", false},
      {"eng: a jump table gone", 2, "eng_title_idx.txt", true},
  };
  for (const Case& c : cases) {
    // A new build for each case writes the files again and empties host_.calls, so the damage and
    // the rebuild call of one case do not reach the next.
    Build(kThreeLanguages);
    if (c.remove) {
      // The song files stay intact and their counts still agree; a missing jump table alone is
      // enough to have the set rebuilt.
      ASSERT_TRUE(platform::CurrentEnv()->DeleteFile(JoinPath(temp_, c.file)));
    } else {
      // The file itself is well formed. What gives it away is its one record against the two kor
      // songs in the catalogue.
      Put(c.file, kBom + Le(Record(3, u"c", u"B", u"kor") + u"\r\n"));
    }
    SongListLanguageChanged(catalogue_, host_, c.k);
    // Comparing the whole vector also proves that the rebuild was asked for once, not once per bad
    // file.
    EXPECT_EQ(host_.calls, (vector<std::string>{"index files rebuilt"})) << c.what;
    EXPECT_EQ(catalogue_.m_selectedLanguage, c.k) << c.what;
  }
  const std::string log = sandbox_.LogText();
  EXPECT_NE(log.find("Index files of kor in temp/ hold 1 songs, the catalogue 2"), std::string::npos);
  EXPECT_NE(log.find("Index files of eng in temp/ cannot all be read"), std::string::npos);
  EXPECT_NE(log.find("The index files in temp/ do not agree with the catalogue: rebuilding them from it"),
            std::string::npos);
}

TEST_F(LanguageSwitchTest, SameLanguageOnlyLogsAndTurnsReadingsOff) {
  Build(kThreeLanguages);
  SongListLanguageChanged(catalogue_, host_, 0);
  EXPECT_EQ(host_.readings_off, 1);
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_EQ(catalogue_.m_lists.main.size(), 4u);
}

TEST_F(LanguageSwitchTest, BeyondTheLanguageListLoadsNothingButIsSelected) {
  Build(kThreeLanguages);
  // With three languages the valid choices are 0 to 3. For 9 the old lists stay, yet the number is
  // stored as the selection.
  SongListLanguageChanged(catalogue_, host_, 9);
  EXPECT_EQ(catalogue_.m_lists.main.size(), 4u);
  EXPECT_EQ(catalogue_.m_selectedLanguage, 9);
}

TEST_F(LanguageSwitchTest, IgnoredWhileABuildRuns) {
  Build(kThreeLanguages);
  catalogue_.m_building = true;
  SongListLanguageChanged(catalogue_, host_, 1);
  // The selection must stay behind together with the lists; if it moved alone, it would name a
  // language whose songs are not loaded.
  EXPECT_EQ(catalogue_.m_selectedLanguage, 0);
  EXPECT_EQ(catalogue_.m_lists.main.size(), 4u);
}

TEST_F(LanguageSwitchTest, ActiveCataloguePageShowsTheReloadedListFromItsStart) {
  Build(kThreeLanguages);
  CListState& state = catalogue_.ActiveListState();
  state.m_pageMode = kPageArtistSongs;
  state.m_list = &catalogue_.m_lists.artist;
  // Group B as it stands among all songs: two of them from position 1. In the kor lists B starts
  // at 0, so this text and the offset below would be stale after the switch.
  state.m_groupText = u"(2)|B|1";
  state.m_baseOffset = 1;
  state.m_lineCount = 2;
  state.m_letterGroups = &catalogue_.m_lists.artistSliceJumps;
  SongListLanguageChanged(catalogue_, host_, 1);
  EXPECT_TRUE(state.m_groupText.empty());
  EXPECT_EQ(state.m_baseOffset, 0);
  EXPECT_EQ(state.m_lastDrawn, -1);
  // Now the 2 stands for the whole kor list, no longer for the songs of one group.
  EXPECT_EQ(state.m_lineCount, 2);
  EXPECT_EQ(host_.scroll_range, 2);
  EXPECT_EQ(host_.scroll_pos, 0);
}

// --- what a player's archive might hold ------------------------------------------

TEST_F(LanguageSwitchTest, CountsLineClaimingMillionsIsBoundedByTheFiles) {
  // By the rules CountsLineTest checks, this reads as 90000000, 2000000000, 2147483647, 0, 0, 7
  // and four zeros.
  Put("LanguageCount.txt", "all : 90000000,2000000000,99999999999,-5,x,7,,,,\r\n");
  Put("all_index.txt", kBom + Le(u"000001|a\r\n000002|b\r\n"));
  Put("all_title_idx.txt", kBom + Le(u"0|A\r\n"));
  CCatalogueLists lists;
  LoadLanguageFileSet(&lists, temp_, u"all");
  // The lists hold what the files hold; the claim is never allocated.
  EXPECT_EQ(Lines(lists.index), (vector<u16string>{u"000001|a", u"000002|b"}));
  // No file of its own is written for main; it is filled from the index file.
  EXPECT_EQ(lists.main.size(), 2u);
  // Negative and non-numeric counts are 0: the file's lines are appended.
  EXPECT_EQ(Lines(lists.titleJumps), (vector<u16string>{u"0|A"}));
  // Missing files give empty lists.
  EXPECT_TRUE(lists.album.empty());
  EXPECT_TRUE(lists.albumGroups.empty());
}

// A spoiled counts line must not show empty songs: every list ends at its
// file's last line (record, group and jump files alike).
TEST_F(LanguageSwitchTest, OverclaimingCountsLeaveNoEmptyEntries) {
  // Each count is far above the one line its file holds. A list sized by its claim would end in
  // hundreds of blank entries.
  Put("LanguageCount.txt", "ALL : 3000,900,3000,900,900,3000,900,900,3000,900\r\n");  // any case
  Put("all_index.txt", kBom + Le(u"000001|a\r\n"));
  Put("all_artist_tit.txt", kBom + Le(u"(1)|A|0\r\n"));
  Put("all_title_idx.txt", kBom + Le(u"0|A\r\n"));
  CCatalogueLists lists;
  LoadLanguageFileSet(&lists, temp_, u"all");
  EXPECT_EQ(Lines(lists.index), (vector<u16string>{u"000001|a"}));
  EXPECT_EQ(Lines(lists.main), (vector<u16string>{u"000001|a"}));
  EXPECT_EQ(Lines(lists.artistGroups), (vector<u16string>{u"(1)|A|0"}));
  EXPECT_EQ(Lines(lists.titleJumps), (vector<u16string>{u"0|A"}));
}

TEST_F(LanguageSwitchTest, WithoutCountsLineListsHoldExactlyTheirLines) {
  Put("all_index.txt", kBom + Le(u"000001|a\r\n000002|b\r\n"));
  Put("all_artist_tit.txt", kBom + Le(u"(2)|A|0\r\n"));
  CCatalogueLists lists;
  // There is no LanguageCount.txt here at all: the counts are a hint, and the load does not depend
  // on them.
  LoadLanguageFileSet(&lists, temp_, u"all");
  EXPECT_EQ(lists.index.size(), 2u);
  EXPECT_EQ(Lines(lists.artistGroups), (vector<u16string>{u"(2)|A|0"}));
}

TEST_F(LanguageSwitchTest, PrefixThatIsNotAFileNameLoadsNothing) {
  Put("x_index.txt", kBom + Le(u"000001|a\r\n"));
  CCatalogueLists lists;
  LoadLanguageFileSet(&lists, JoinPath(temp_, "sub"), u"../x");
  EXPECT_TRUE(lists.index.empty());
}

TEST(WholeFileReaderTest, LineEndsAndMarks) {
  struct Case {
    u16string text;
    vector<u16string> lines;
  };
  // A lone \r, a lone \n and the pair \r\n each end one line. In a\r\r\nb the first \r ends "a"
  // and the pair then ends an empty line. A final line end opens no further line, so two pairs
  // give two empty lines, not three.
  const Case cases[] = {
      {u"a\r\nb\nc\rd\r\n", {u"a", u"b", u"c", u"d"}},
      {u"\uFEFFa\r\nb", {u"a", u"b"}},   // the last line without a line end is kept
      {u"a\uFEFFb\r\n", {u"a\uFEFFb"}},  // a mark in the middle is text
      {u"a\r\r\nb\r\n", {u"a", u"", u"b"}},
      {u"\r\n\r\n", {u"", u""}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    vector<u16string> lines;
    // The callback receives a view, so the line is copied into a string of its own to outlast the
    // call.
    SplitWholeFileLines(c.text, [&](std::u16string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, c.lines) << lines.size();
  }
}

TEST(WholeFileReaderTest, LineReaderAndWholeFileReaderAgreeOnALastLineWithoutEnd) {
  test_support::ShellSandbox sandbox;
  const std::string path = DataFolder("x.txt");
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(path, kBom + Le(u"0|A\r\n5|B")));
  TextLineList whole, lines;
  ASSERT_TRUE(ReadWholeFile(path, &whole, 0));
  ASSERT_TRUE(ReadLines(path, &lines, 0));
  EXPECT_EQ(Lines(whole), (vector<u16string>{u"0|A", u"5|B"}));
  EXPECT_EQ(Lines(lines), Lines(whole));
  // An odd byte at the end is not half a unit of text.
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(path, kBom + Le(u"ab") + "c"));
  // The file is 7 bytes: 2 for the mark, 4 for "ab" and 1 left over, which is dropped.
  ASSERT_TRUE(ReadWholeFile(path, &whole, 0));
  EXPECT_EQ(Lines(whole), (vector<u16string>{u"ab"}));
  // The list still holds "ab" from the read above. A failed read must clear it and must not fill
  // it with the 5 expected lines.
  EXPECT_FALSE(ReadWholeFile(DataFolder("missing.txt"), &whole, 5));
  EXPECT_TRUE(whole.empty());
}

TEST(CountsLineTest, TenNumbersAfterTheColon) {
  LanguageCounts counts;
  ASSERT_TRUE(ParseLanguageCounts(u"eng : 1200, 12,1200,27,310,1200,24,95,1200,21", &counts));
  EXPECT_EQ(counts, (LanguageCounts{1200, 12, 1200, 27, 310, 1200, 24, 95, 1200, 21}));
  // The same object is used again, so the 12 and all later numbers of the first line must be
  // overwritten with 0.
  ASSERT_TRUE(ParseLanguageCounts(u"eng : 5", &counts));
  EXPECT_EQ(counts, (LanguageCounts{5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // A bad field becomes 0 or is capped but keeps its place, so the 4 still lands in the fourth
  // count.
  ASSERT_TRUE(ParseLanguageCounts(u"eng : -3,abc,99999999999999999999,4", &counts));
  EXPECT_EQ(counts, (LanguageCounts{0, 0, INT32_MAX, 4, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(ParseLanguageCounts(u"eng 5,6", &counts));
  EXPECT_EQ(FormatLanguageCountsLine(u"eng", {1200, 12, 1200, 27, 310, 1200, 24, 95, 1200, 21}),
            u"eng : 1200,12,1200,27,310,1200,24,95,1200,21");
}

TEST(IndexLookupTest, TrimmedLinesCountsLinesAndRecordsByKey) {
  test_support::ShellSandbox sandbox;
  const std::string counts = DataFolder("LanguageCount.txt");
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(counts, "  kor : 1\r\nALL : 2\r\n"));
  // The language is compared without blanks and in any case, but the line comes back as it stands
  // in the file, leading blanks included.
  EXPECT_EQ(FindLanguageCounts(counts, u"kor"), u"  kor : 1");
  EXPECT_EQ(FindLanguageCounts(counts, u"all"), u"ALL : 2");
  EXPECT_EQ(FindLanguageCounts(counts, u"chi"), u"");
  // A missing file and a missing language give the same empty result; a caller cannot tell them
  // apart.
  EXPECT_EQ(FindLanguageCounts(DataFolder("none.txt"), u"all"), u"");

  const std::string index = DataFolder("kor_index.txt");
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(
      index, kBom + Le(u"\r\n  000001|T|A|f.mp3|p  \r\n000002|T|A|g.mp3|p\r\n")));
  // The key is title, artist and file name joined by plus signs. Both records share T and A, so
  // the file name decides, and the shorter key T+A below finds nothing.
  EXPECT_EQ(FindRecordInIndexFile(index, u"T+A+g.mp3"), u"000002|T|A|g.mp3|p");
  EXPECT_EQ(FindRecordInIndexFile(index, u"T+A+f.mp3"), u"000001|T|A|f.mp3|p");
  EXPECT_EQ(FindRecordInIndexFile(index, u"T+A"), u"");
  vector<u16string> lines;
  // The blank first line is dropped and the padded record loses its outer blanks.
  ReadTrimmedLines(index, &lines);
  EXPECT_EQ(lines, (vector<u16string>{u"000001|T|A|f.mp3|p", u"000002|T|A|g.mp3|p"}));
}

}  // namespace
