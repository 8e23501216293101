// The index builder: the lists and files of a full build, the fast path, and
// the hand-over of a build from its worker thread to the window thread.
#include "catalogue/index_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/folders.h"
#include "base/work_threads.h"
#include "catalogue/index_files.h"
#include "catalogue/jump_table.h"
#include "catalogue/language_list.h"
#include "catalogue/language_switch.h"
#include "catalogue/sample_catalogue.h"
#include "catalogue/song_record.h"
#include "platform/env.h"
#include "platform/env_fake.h"
#include "tests/support/client_env.h"
#include "tests/support/fake_catalogue_host.h"
#include "tests/support/index_files_fixture.h"
#include "tests/support/shell_sandbox.h"

namespace {

using std::u16string;
using std::vector;
using test_support::FileBytes;
using test_support::Lines;
using test_support::ReadIndexFile;
using test_support::Record;

// Tests run the build directly on their own thread through Build() or RunIndexBuild, then compare
// the lists in memory with the files left in temp_.
class IndexBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = DataFolder("temp");
    playlist_ = DataFolder("serverlist.txt");
  }

  // A full build of records with the given inputs.
  IndexBuildOutcome Build(const vector<u16string>& records, int index_mode = 0, int selected = 0) {
    // An EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns an outcome.
    EXPECT_TRUE(test_support::WritePlaylist(playlist_, records));
    IndexBuildInputs in = Inputs();
    in.index_mode = index_mode;
    in.selected_language = selected;
    IndexBuildOutcome out;
    RunIndexBuild(in, &out);
    return out;
  }

  // Leaves language_list_name unset, which means a full build. No zemtplaylist.txt exists unless a
  // test writes one, so the CRC part of the list file's name is 0; with the total of 1200 the name
  // becomes lang_0_1200.txt.
  IndexBuildInputs Inputs() {
    IndexBuildInputs in;
    in.catalogue_path = playlist_;
    in.temp_folder = temp_;
    in.crc_source_path = DataFolder("zemtplaylist.txt");
    in.list_total = 1200;
    in.language_table_path = DataFolder("no table.txt");
    return in;
  }

  // Reads what was written to disk. Comparing it with Lines(out.lists...) shows that the files and
  // the lists in memory agree.
  vector<u16string> TempLines(const std::string& name) { return ReadIndexFile(JoinPath(temp_, name)); }

  test_support::ShellSandbox sandbox_;
  std::string temp_, playlist_;
};

// The records differ only in their number, 1 to n, which makes any position in the index easy to
// predict.
vector<u16string> Numbered(int n) {
  vector<u16string> records;
  for (int i = 0; i < n; ++i) records.push_back(Record(i + 1, u"T"));
  return records;
}

// Songs 1 and 3 are eng, 2 and 5 are chi and zho, and 4 is kor. The zho song counts under chi,
// giving 2, 2 and 1, and kor stays third because it was met third.
TEST_F(IndexBuilderTest, LanguageListMergesRunsInOrderOfFirstAppearance) {
  IndexBuildOutcome out =
      Build({Record(1, u"a", u"A", u"eng"), Record(2, u"b", u"A", u"chi"), Record(3, u"c", u"A", u"eng"),
             Record(4, u"d", u"A", u"kor"), Record(5, u"e", u"A", u"zho")});
  EXPECT_EQ(Lines(out.lists.languages), (vector<u16string>{u"eng|2", u"chi|2", u"kor|1"}));
  ASSERT_EQ(out.picker_items.size(), 3u);
  EXPECT_EQ(out.picker_items[1], (std::pair<u16string, int>{u"chi", 2}));
  // One file set per language (zho records in the chi set, keeping their text)
  // and one for all, in the order of building.
  EXPECT_EQ(TempLines("chi_index.txt"),
            (vector<u16string>{Record(2, u"b", u"A", u"chi"), Record(5, u"e", u"A", u"zho")}));
  EXPECT_EQ(TempLines("all_index.txt").size(), 5u);
  // One row for each file set, in the order of building. The first number of a row equals the
  // records in that set: 2, 2, 1 and 5.
  EXPECT_EQ(FileBytes(JoinPath(temp_, kLanguageCountFileName)),
            "eng : 2,1,2,2,1,2,1,1,2,1\r\n"
            "chi : 2,1,2,2,1,2,1,1,2,1\r\n"
            "kor : 1,1,1,1,1,1,1,1,1,1\r\n"
            "all : 5,1,5,5,1,5,1,1,5,1\r\n");
  // The language list file is named by the CRC of zemtplaylist.txt (missing: 0)
  // and the player's total.
  EXPECT_EQ(TempLines("lang_0_1200.txt"), (vector<u16string>{u"eng|2", u"chi|2", u"kor|1"}));
}

TEST_F(IndexBuilderTest, LanguageListFileCarriesTheCrcOfThePlayersPlaylist) {
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(DataFolder("zemtplaylist.txt"), "123456789"));
  // The record does not matter here: the CRC is taken from the file at crc_source_path, not from
  // the catalogue that is being built.
  Build({Record(1, u"a")});
  // 0xcbf43926 is the zip CRC-32 of "123456789".
  EXPECT_TRUE(platform::CurrentEnv()->Exists(JoinPath(temp_, "lang_cbf43926_1200.txt")));
}

TEST_F(IndexBuilderTest, SingleLanguageAddsNoPickerItemButWritesBothSets) {
  // Given in reverse, so that the files and the main list show the sorting by song number.
  IndexBuildOutcome out = Build({Record(2, u"b"), Record(1, u"a")});
  EXPECT_TRUE(out.picker_items.empty());
  EXPECT_TRUE(out.all_set_written);
  EXPECT_EQ(TempLines("eng_index.txt"), (vector<u16string>{Record(1, u"a"), Record(2, u"b")}));
  // With one language the two sets have the same content, yet both are written, so either name can
  // be loaded later.
  EXPECT_EQ(TempLines("all_index.txt"), TempLines("eng_index.txt"));
  EXPECT_EQ(Lines(out.lists.main), TempLines("all_index.txt"));
}

TEST_F(IndexBuilderTest, FilesAreUtf16WithMarkAndCrLfAndCountsAreAnsi) {
  Build({Record(1, u"Café")});
  // The é checks the encoding: it must come out as one little-endian UTF-16 unit after the two
  // mark bytes.
  EXPECT_EQ(FileBytes(JoinPath(temp_, "all_title.txt")), "\xFF\xFE" + test_support::Le(Record(1, u"Café") + u"\r\n"));
  EXPECT_EQ(FileBytes(JoinPath(temp_, "all_title_idx.txt")), "\xFF\xFE" + test_support::Le(u"0|C\r\n"));
  // A group row holds the number of songs, the name, and the position of the group's first song in
  // the sorted list.
  EXPECT_EQ(FileBytes(JoinPath(temp_, "all_artist_tit.txt")), "\xFF\xFE" + test_support::Le(u"(1)|A|0\r\n"));
}

TEST_F(IndexBuilderTest, IndexJumpStepsGrowWithTheList) {
  struct Case {
    int n;
    std::size_t step;
  };
  // The pairs 100 and 101, 500 and 501, and 10000 and 10001 stand on both sides of a change of
  // step, so moving a limit by one fails here.
  for (const Case& c : {Case{1, 10}, Case{100, 10}, Case{101, 20}, Case{500, 20}, Case{501, 50}, Case{5000, 100},
                        Case{10000, 500}, Case{10001, 1000}}) {
    EXPECT_EQ(IndexJumpStep(static_cast<std::size_t>(c.n)), c.step) << c.n;
  }
  Build(Numbered(100));
  vector<u16string> jumps = TempLines("all_index_idx.txt");
  // 100 records at step 10 give entries at positions 0, 10 and so on to 90. Positions count from
  // zero, so position 90 holds song 91.
  ASSERT_EQ(jumps.size(), 10u);
  EXPECT_EQ(jumps[0], u"0|000001");
  EXPECT_EQ(jumps[9], u"90|000091");
  Build(Numbered(101));
  jumps = TempLines("all_index_idx.txt");
  // One record more raises the step to 20: positions 0, 20, 40, 60, 80 and 100, six entries
  // instead of ten.
  ASSERT_EQ(jumps.size(), 6u);
  EXPECT_EQ(jumps[5], u"100|000101");
}

TEST_F(IndexBuilderTest, EmptyTitleAndDigitsShareTheInitialZero) {
  IndexBuildOutcome out = Build({Record(1, u"Banana"), Record(2, u""), Record(3, u"apple"), Record(4, u"1999")});
  // The sorted order is the empty title, 1999, apple, Banana. The first two share the entry 0 at
  // position 0, so A starts at 2 and B at 3; letters are matched without regard to case.
  EXPECT_EQ(TempLines("all_title_idx.txt"), (vector<u16string>{u"0|0", u"2|A", u"3|B"}));
  EXPECT_EQ(Lines(out.lists.titleJumps), TempLines("all_title_idx.txt"));
  EXPECT_EQ(Lines(out.lists.title)[0], Record(2, u""));
}

TEST_F(IndexBuilderTest, SortPrefixesOrderTitlesAndArtistsGroupWithoutThem) {
  IndexBuildOutcome out =
      Build({Record(1, u"<10>A", u"Queen"), Record(2, u"<2>B", u"<3>Queen"), Record(3, u"C", u"abba")});
  vector<u16string> titles = Lines(out.lists.title);
  // Prefixes compare as numbers: 2 comes before 10, though as text "10" would sort first.
  EXPECT_EQ(titles[0], Record(2, u"<2>B", u"<3>Queen"));
  EXPECT_EQ(titles[1], Record(1, u"<10>A", u"Queen"));
  // <3>Queen and Queen are one group named Queen, its songs by title.
  EXPECT_EQ(Lines(out.lists.artistGroups), (vector<u16string>{u"(1)|abba|0", u"(2)|Queen|1"}));
  EXPECT_EQ(Lines(out.lists.artistGroupJumps), (vector<u16string>{u"0|A", u"1|Q"}));
  // abba takes position 0, so the Queen group starts at 1. Its first song is number 2, because the
  // title prefix <2> goes before <10>.
  EXPECT_EQ(Lines(out.lists.artist)[1], Record(2, u"<2>B", u"<3>Queen"));
}

TEST_F(IndexBuilderTest, MultiLanguageTitlesAreGroupedByLanguageAlbumsAreNot) {
  IndexBuildOutcome out = Build(
      {Record(1, u"b", u"A", u"kor", u"Y"), Record(2, u"a", u"A", u"eng", u"Z"), Record(3, u"c", u"A", u"kor", u"X")});
  // kor comes first because song 1 brought it in first. Sorted by title alone, the eng song "a"
  // would lead; within kor, b precedes c.
  EXPECT_EQ(Lines(out.lists.title),
            (vector<u16string>{Record(1, u"b", u"A", u"kor", u"Y"), Record(3, u"c", u"A", u"kor", u"X"),
                               Record(2, u"a", u"A", u"eng", u"Z")}));
  EXPECT_EQ(Lines(out.lists.albumGroups), (vector<u16string>{u"(1)|X|0", u"(1)|Y|1", u"(1)|Z|2"}));
}

TEST_F(IndexBuilderTest, IndexModeFilenameOrdersAllIndexByFileLanguageSetsStayByNumber) {
  IndexBuildOutcome out = Build(
      {Record(1, u"x", u"A", u"eng", u"Al", u"zeta.mp3;2"), Record(2, u"y", u"A", u"eng", u"Al", u"alpha.mp3")}, 1);
  EXPECT_EQ(out.lists.indexKeyCode, 3);
  EXPECT_EQ(out.lists.indexCaption, u"Filename");
  // The jump text leaves off the extension. Two records are fewer than one step of 10, so there is
  // a single entry.
  EXPECT_EQ(TempLines("all_index_idx.txt"), (vector<u16string>{u"0|alpha"}));
  EXPECT_EQ(Lines(out.lists.index)[0], Record(2, u"y", u"A", u"eng", u"Al", u"alpha.mp3"));
  // The first build after start uses the codes 0 and 5 for the language sets.
  EXPECT_EQ(TempLines("eng_index_idx.txt"), (vector<u16string>{u"0|000001"}));
  // The main list is by song number after a build.
  EXPECT_EQ(Lines(out.lists.main)[0], Record(1, u"x", u"A", u"eng", u"Al", u"zeta.mp3;2"));
}

TEST_F(IndexBuilderTest, SelectedLanguageMakesTheAllSetFromItsRecords) {
  IndexBuildOutcome out = Build({Record(1, u"a", u"A", u"eng"), Record(2, u"b", u"A", u"kor")}, 0, 2);
  EXPECT_TRUE(out.select_language);
  EXPECT_EQ(Lines(out.lists.main), (vector<u16string>{Record(2, u"b", u"A", u"kor")}));
  EXPECT_EQ(TempLines("all_index.txt"), Lines(out.lists.main));
  // No line k: an empty main list, no all set.
  out = Build({Record(1, u"a", u"A", u"eng")}, 0, 5);
  EXPECT_TRUE(out.lists.main.empty());
  // The first build in this test did write all_index.txt, so its absence also shows that a build
  // clears the folder before it starts.
  EXPECT_FALSE(platform::CurrentEnv()->Exists(JoinPath(temp_, "all_index.txt")));
}

TEST_F(IndexBuilderTest, MissingPlaylistLeavesEverythingEmptyAndTheFolderCleared) {
  // A folder with a file inside it checks that clearing goes below the top level.
  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(temp_ + "/old"));
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(temp_ + "/old/x.txt", "x"));
  IndexBuildInputs in = Inputs();
  in.catalogue_path = DataFolder("missing.txt");
  IndexBuildOutcome out;
  RunIndexBuild(in, &out);
  EXPECT_TRUE(out.lists.raw.empty());
  EXPECT_TRUE(out.lists.languages.empty());
  std::vector<platform::DirEntry> entries;
  // The listing must succeed, so the temp folder itself has to survive; only its content goes.
  ASSERT_TRUE(platform::CurrentEnv()->ListFolder(temp_, &entries));
  EXPECT_TRUE(entries.empty());
}

TEST_F(IndexBuilderTest, LanguageCodeThatNamesAnotherFolderGetsNoFiles) {
  // Joined to the temp folder, this code would give temp/../_index.txt, which lies in the data
  // folder. Only the file set is refused: the language keeps its row in the list and its song
  // stays in the main list.
  IndexBuildOutcome out = Build({Record(1, u"a", u"A", u"../"), Record(2, u"b", u"A", u"eng")});
  EXPECT_EQ(Lines(out.lists.languages), (vector<u16string>{u"../|1", u"eng|1"}));
  EXPECT_FALSE(platform::CurrentEnv()->Exists(DataFolder("_index.txt")));
  EXPECT_EQ(out.lists.main.size(), 2u);
  EXPECT_NE(sandbox_.LogText().find("not a file name"), std::string::npos);
}

TEST_F(IndexBuilderTest, FastPathLoadsTheDeliveredFilesAsTheFullBuildMadeThem) {
  IndexBuildOutcome full =
      Build({Record(3, u"c", u"B", u"kor"), Record(1, u"a", u"A", u"eng"), Record(2, u"b", u"A", u"eng")});
  IndexBuildInputs in = Inputs();
  in.language_list_name = "lang_0_1200.txt";
  in.list_total = 3;  // the player's total: what its files hold
  IndexBuildOutcome fast;
  RunIndexBuild(in, &fast);
  ASSERT_TRUE(fast.fast_path);
  EXPECT_TRUE(fast.lists.raw.empty());
  EXPECT_EQ(fast.lists.highestSongNumber, 99999);
  EXPECT_EQ(fast.picker_items.size(), 2u);
  EXPECT_EQ(Lines(fast.lists.title), Lines(full.lists.title));
  EXPECT_EQ(Lines(fast.lists.artist), Lines(full.lists.artist));
  EXPECT_EQ(Lines(fast.lists.album), Lines(full.lists.album));
  EXPECT_EQ(Lines(fast.lists.artistGroups), Lines(full.lists.artistGroups));
  EXPECT_EQ(Lines(fast.lists.albumGroupJumps), Lines(full.lists.albumGroupJumps));
  EXPECT_EQ(Lines(fast.lists.index), Lines(full.lists.index));
  // The fast path wrote nothing: the files are still those of the full build.
  EXPECT_EQ(TempLines("all_index.txt"), Lines(full.lists.index));
}

TEST_F(IndexBuilderTest, FastPathWithABadOrMissingNameFallsBackToAFullBuild) {
  Build({Record(1, u"a")});
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(DataFolder("lang_x.txt"),
                                                      "\xFF\xFE"
                                                      "e\0n\0g\0|\0"
                                                      "1\0"));
  // The first name leads out of the temp folder; the second is a plain name with no file behind
  // it. In both cases the one raw record shows that the playlist itself was read.
  for (const char* name : {"../lang_x.txt", "lang_missing.txt"}) {
    IndexBuildInputs in = Inputs();
    in.language_list_name = name;
    IndexBuildOutcome out;
    RunIndexBuild(in, &out);
    EXPECT_FALSE(out.fast_path) << name;
    EXPECT_EQ(out.lists.raw.size(), 1u) << name;
  }
}

// A temp folder whose files were written for another catalogue (46 songs)
// beside serverlist.txt of the catalogue the player announces (60), or cut
// short: the build does not show them but builds them all from the catalogue.
TEST_F(IndexBuilderTest, DeliveredFilesThatDisagreeWithTheCatalogueAreRebuiltFromIt) {
  struct Case {
    const char* what;
    long long total;
    const char* removed;  // a file of the set gone, or none
  };
  const Case cases[] = {
      {"another catalogue's files", 60, nullptr},
      {"a file that cannot be read", 0, "all_title.txt"},
  };
  for (const Case& c : cases) {
    Build(Numbered(46));
    const std::string list_name = LanguageListFileName(0, 1200);
    ASSERT_TRUE(platform::CurrentEnv()->Exists(JoinPath(temp_, list_name))) << c.what;
    if (c.removed != nullptr) {
      ASSERT_TRUE(platform::CurrentEnv()->DeleteFile(JoinPath(temp_, c.removed)));
    }
    ASSERT_TRUE(test_support::WritePlaylist(playlist_, Numbered(60)));
    IndexBuildInputs in = Inputs();
    in.language_list_name = list_name;
    in.list_total = c.total;
    IndexBuildOutcome out;
    RunIndexBuild(in, &out);
    EXPECT_FALSE(out.fast_path) << c.what;
    EXPECT_EQ(out.lists.main.size(), 60u) << c.what;
    EXPECT_EQ(TempLines("all_index.txt").size(), 60u) << c.what;
    EXPECT_NE(sandbox_.LogText().find("The index files in temp/ do not agree with the catalogue: rebuilding them from"),
              std::string::npos)
        << c.what;
  }
  EXPECT_NE(sandbox_.LogText().find("Index files of all in temp/ hold 46 songs, the catalogue 60"), std::string::npos);
  EXPECT_NE(sandbox_.LogText().find("Index files of all in temp/ cannot all be read"), std::string::npos);
}

// Everything a build leaves in its folder, by file name.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::vector<platform::DirEntry> entries;
  // A listing that fails leaves the map empty, so callers must check its size before they compare
  // two of them; otherwise empty would equal empty.
  platform::CurrentEnv()->ListFolder(folder, &entries);
  std::map<std::string, std::string> files;
  for (const platform::DirEntry& e : entries) files[e.name] = FileBytes(JoinPath(folder, e.name));
  return files;
}

// Sets and sorts run on several threads: the files and lists must be those
// of a build on one thread, byte for byte, and a switch must load them the
// same on one thread or many. The sample has sort prefixes (whose order is
// not a strict weak one), repeated artists and albums, and nine languages.
TEST_F(IndexBuilderTest, ManyThreadsBuildAndLoadExactlyWhatOneThreadDoes) {
  // The limit is shared by the whole process. The destructor sets it back to 0 even when an ASSERT
  // leaves the test early, so later tests do not inherit 1 or 8.
  struct ThreadLimit {
    ~ThreadLimit() { SetWorkThreadLimit(0); }
  } restore;
  SampleCatalogueOptions sample;
  sample.songs = 4000;
  // With a fixed seed, a difference that appears once can be produced again.
  sample.seed = 11;
  ASSERT_TRUE(WriteSampleCatalogue(playlist_, sample));
  for (const auto& [selected, mode] : {std::pair{0, 0}, std::pair{2, 0}, std::pair{0, 3}, std::pair{0, 5}}) {
    IndexBuildInputs in = Inputs();
    in.selected_language = selected;
    in.index_mode = mode;
    in.previous_album_key_code = song_record::kKeyGenre;  // the language sets use the last build's
    SetWorkThreadLimit(1);
    IndexBuildOutcome one;
    RunIndexBuild(in, &one);
    // Both builds write to the same folder, so the files must be read into memory before the
    // second build replaces them.
    const std::map<std::string, std::string> one_files = FolderFiles(temp_);
    ASSERT_GT(one_files.size(), 20u);
    SetWorkThreadLimit(8);
    IndexBuildOutcome many;
    RunIndexBuild(in, &many);
    // EXPECT_TRUE on the comparison keeps a failure short; EXPECT_EQ would print both maps with
    // the content of the files.
    EXPECT_TRUE(FolderFiles(temp_) == one_files) << "language " << selected << " mode " << mode;
    EXPECT_TRUE(test_support::FileSetLines(many.lists) == test_support::FileSetLines(one.lists) &&
                Lines(many.lists.main) == Lines(one.lists.main))
        << "language " << selected << " mode " << mode;
    // With a language selected the all set holds only that language's records, so loading it back
    // is checked just for the builds over every language.
    if (selected != 0) continue;
    // Loaded back, as a switch to "all" does.
    for (unsigned limit : {1u, 8u}) {
      SetWorkThreadLimit(limit);
      CCatalogueLists loaded;
      LoadLanguageFileSet(&loaded, temp_, u"all");
      // The loaded main list is the index as read.
      EXPECT_TRUE(test_support::FileSetLines(loaded) == test_support::FileSetLines(one.lists) &&
                  Lines(loaded.main) == Lines(one.lists.index))
          << "mode " << mode << ", " << limit << " threads";
    }
  }
}

TEST(IndexBuilderPathTest, BackslashesBecomeSlashesAndDoublesCollapse) {
  // The literal stands for one backslash after C: and two after data. Turning them into slashes
  // makes a double slash, so the collapsing must cover those as well.
  EXPECT_EQ(NormaliseCataloguePath("C:\\data\\\\serverlist.txt"), "C:/data/serverlist.txt");
  EXPECT_EQ(NormaliseCataloguePath("/a//b/c"), "/a/b/c");
}

// Output files that cannot be created: the lists are still built, and the
// failures are logged.
TEST(IndexBuilderFaultTest, UnwritableTempFolderStillBuildsTheLists) {
  platform::FakeEnv env;
  env.SetEnvVar("CUEPAD_DATA_DIR", "/data/");
  test_support::ScopedClientEnv client_env(&env);
  ASSERT_TRUE(env.CreateFolder("/data/temp"));
  ASSERT_TRUE(test_support::WritePlaylist("/data/serverlist.txt", {Record(2, u"b"), Record(1, u"a")}));
  ASSERT_TRUE(env.CreateFolder("/data/temp"));
  // Only the temp folder is locked. The playlist can still be read, and the log in /data can still
  // take the messages checked below.
  env.SetReadOnly("/data/temp", true);
  IndexBuildInputs in;
  in.catalogue_path = "/data/serverlist.txt";
  in.temp_folder = "/data/temp";
  IndexBuildOutcome out;
  RunIndexBuild(in, &out);
  EXPECT_EQ(Lines(out.lists.main), (vector<u16string>{Record(1, u"a"), Record(2, u"b")}));
  EXPECT_EQ(out.lists.title.size(), 2u);
  EXPECT_FALSE(out.write_failures.empty());
  std::string log;
  env.GetFile("/data/cuepad.log", &log);
  EXPECT_NE(log.find("Index file /data/temp/all_index.txt could not be written"), std::string::npos) << log;
}

// --- the builder on its worker thread -------------------------------------------

class CIndexBuilderTest : public IndexBuilderTest {
 protected:
  // Members are built in the order of their declaration, not of this list. The base class with its
  // sandbox_ comes before them all, so DataFolder can be used here although SetUp has not run yet.
  CIndexBuilderTest() : catalogue_(DataFolder("temp")), builder_(&catalogue_, &host_, &window_) {
    builder_.SetCrcSourcePath(DataFolder("zemtplaylist.txt"));
    builder_.SetLanguageTablePath(DataFolder("no table.txt"));
  }

  // builder_ keeps pointers to the three members above it. Declared last, it is destroyed first,
  // while they still exist; keep that order.
  test_support::FakeCatalogueHost host_;
  test_support::FakeWindowThread window_;
  CSongCatalogue catalogue_;
  CIndexBuilder builder_;
};

TEST_F(CIndexBuilderTest, BuildIsHandedToTheWindowThreadInOneStep) {
  ASSERT_TRUE(test_support::WritePlaylist(playlist_, {Record(2, u"b", u"A", u"kor"), Record(1, u"a")}));
  // Starts on another page, so that the change to the search page checked at the end is a real
  // one.
  catalogue_.m_listStates[1].m_pageMode = kPageTitles;
  builder_.StartBuild(playlist_);
  // Waits for the worker only. What it posted stays queued in window_ until RunPosted runs it on
  // the test's thread.
  builder_.WaitForBuild();
  EXPECT_FALSE(builder_.IsBuilding());
  // Nothing reached the view's lists before the window thread ran the steps.
  EXPECT_TRUE(catalogue_.m_lists.main.empty());
  EXPECT_EQ(window_.RunPosted(), 2);
  EXPECT_EQ(Lines(catalogue_.m_lists.main), (vector<u16string>{Record(1, u"a"), Record(2, u"b", u"A", u"kor")}));
  // The order matters: the tabs go off before any list is emptied and come back on only after
  // that, ahead of the wait window closing and the refresh.
  EXPECT_EQ(host_.calls,
            (vector<std::string>{"tabs off", "picker reset", "row lists emptied", "queue request", "tabs on",
                                 "wait window hidden", "refresh", "queue request", "queue page"}));
  // Two languages give two picker items, and the picker holds one entry besides them.
  EXPECT_EQ(host_.picker.size(), 3u);
  EXPECT_EQ(host_.index_tab_caption, u"Index");
  EXPECT_EQ(host_.highest, 99999);
  EXPECT_EQ(catalogue_.m_listStates[1].m_pageMode, kPageSearch);
  EXPECT_EQ(catalogue_.m_listStates[1].m_list, &host_.search_results);
}

TEST_F(CIndexBuilderTest, MissingFileWithoutLanguageListNameStartsNothing) {
  builder_.StartBuild(DataFolder("missing.txt"));
  EXPECT_FALSE(builder_.IsBuilding());
  builder_.WaitForBuild();
  // Not even the start step is posted, so the tabs and lists on screen are left as they were.
  EXPECT_EQ(window_.RunPosted(), 0);
}

TEST_F(CIndexBuilderTest, ASecondStartWaitsForTheRunningBuildAndRunsAfterIt) {
  // 3000 records keep the first build busy for a while, so the second start is likely to meet it
  // still running.
  ASSERT_TRUE(test_support::WritePlaylist(playlist_, Numbered(3000)));
  std::string second = DataFolder("second.txt");
  ASSERT_TRUE(test_support::WritePlaylist(second, {Record(7, u"only")}));
  builder_.StartBuild(playlist_);
  builder_.StartBuild(second);  // stops the first if it has not begun, else waits
  builder_.WaitForBuild();
  const int steps = window_.RunPosted();
  EXPECT_EQ(steps, 4);  // each build posts its start and its hand-over
  // The posted steps run in order, so the second build's hand-over comes last and its single song
  // replaces the 3000.
  EXPECT_EQ(Lines(catalogue_.m_lists.main), (vector<u16string>{Record(7, u"only")}));
  EXPECT_EQ(builder_.CataloguePath(), second);
  EXPECT_TRUE(host_.tabs_enabled);
  // A stop request left over from the wait does not stop the next build.
  builder_.StartBuild(playlist_);
  builder_.WaitForBuild();
  window_.RunPosted();
  EXPECT_EQ(catalogue_.m_lists.main.size(), 3000u);
}

TEST_F(CIndexBuilderTest, FastPathShowsAllAndSelectsTheFirstPickerItem) {
  ASSERT_TRUE(test_support::WritePlaylist(playlist_, {Record(1, u"a")}));
  builder_.StartBuild(playlist_);
  builder_.WaitForBuild();
  window_.RunPosted();
  // The first build left this file in the temp folder: no zemtplaylist.txt gives the CRC 0, and
  // the total is 0 here because Inputs() with its 1200 is not used.
  host_.language_list_name = "lang_0_0.txt";
  host_.calls.clear();
  builder_.StartBuild(DataFolder("gone.txt"));  // the name alone is enough
  builder_.WaitForBuild();
  window_.RunPosted();
  EXPECT_EQ(catalogue_.m_selectedLanguage, 0);
  EXPECT_EQ(host_.picker.size(), 2u);  // an item even for one language
  EXPECT_EQ(host_.picker_selection, 0);
  // The playlist named in this start does not exist, so the record can only have come from the
  // files of the first build.
  EXPECT_EQ(Lines(catalogue_.m_lists.main), (vector<u16string>{Record(1, u"a")}));
  EXPECT_GE(host_.readings_off, 1);
}

}  // namespace
