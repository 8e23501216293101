// The file sets kept from earlier language switches: a switch back to a
// language shows exactly what loading its files would, and files that have
// changed, or a new build, are never answered from what was kept.
#include "catalogue/language_set_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/folders.h"
#include "catalogue/index_builder.h"
#include "catalogue/language_switch.h"
#include "platform/env.h"
#include "tests/support/fake_catalogue_host.h"
#include "tests/support/index_files_fixture.h"
#include "tests/support/shell_sandbox.h"

namespace {

using std::u16string;
using std::vector;
using test_support::FileSetLines;
using test_support::Le;
using test_support::Lines;
using test_support::Record;

class LanguageSetCacheTest : public ::testing::Test {
 protected:
  LanguageSetCacheTest() : temp_(DataFolder("temp")), catalogue_(temp_) {}

  // A full build with "all" selected, handed over as the window thread
  // takes it.
  // With delivered, the files of the build before are taken as a player's
  // (the fast path: its "all" lists are loaded from them).
  void Build(const vector<u16string>& records, bool delivered = false) {
    catalogue_.m_selectedLanguage = 0;
    ASSERT_TRUE(test_support::WritePlaylist(DataFolder("serverlist.txt"), records));
    IndexBuildInputs in;
    in.catalogue_path = DataFolder("serverlist.txt");
    in.temp_folder = temp_;
    in.language_table_path = DataFolder("none.txt");
    in.crc_source_path = DataFolder("zemtplaylist.txt");  // none: CRC 0
    in.list_total = host_.list_total;
    if (delivered) in.language_list_name = "lang_0_" + std::to_string(host_.list_total) + ".txt";
    IndexBuildOutcome out;
    RunIndexBuild(in, &out);
    ASSERT_EQ(out.fast_path, delivered);
    CIndexBuilder::ApplyOutcome(catalogue_, host_, out);
  }

  // The lists a switch to k gives when it loads the files.
  vector<vector<u16string>> Loaded(int k) {
    CCatalogueLists fresh;
    EXPECT_TRUE(LoadLanguageFileSet(&fresh, temp_, LanguagePrefix(catalogue_.m_lists.languages, k)));
    vector<vector<u16string>> lines = FileSetLines(fresh);
    lines.push_back(Lines(fresh.main));
    return lines;
  }
  vector<vector<u16string>> Shown() {
    vector<vector<u16string>> lines = FileSetLines(catalogue_.m_lists);
    lines.push_back(Lines(catalogue_.m_lists.main));
    return lines;
  }
  int KeptLines(const std::string& prefix) {
    const std::string log = sandbox_.LogText(), line = "Language " + prefix + ": its lists as last loaded";
    int n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }

  test_support::ShellSandbox sandbox_;
  std::string temp_;
  test_support::FakeCatalogueHost host_;
  CSongCatalogue catalogue_;
};

const vector<u16string> kThreeLanguages = {
    Record(3, u"c", u"B", u"kor"), Record(1, u"a", u"A", u"eng"), Record(5, u"e", u"D", u"eng"),
    Record(4, u"b", u"B", u"kor"), Record(2, u"d", u"C", u"chi"),
};

// Language lines: 1 kor, 2 eng, 3 chi; 0 is "all".
TEST_F(LanguageSetCacheTest, SwitchingBackShowsWhatLoadingTheFilesGives) {
  struct Case {
    const char* what;
    vector<int> picks;
    int kept_kor, kept_all;  // switches answered from what was kept
    std::size_t sets_kept;   // after the picks
  };
  const Case cases[] = {
      {"a language, all, the language again", {1, 0, 1}, 1, 0, 1},
      {"the build's own lists are not kept: all is loaded once", {1, 0, 2, 0}, 0, 1, 2},
      {"round the languages twice", {1, 2, 3, 0, 1, 2, 3, 0}, 1, 1, 3},
      {"beyond the language list: nothing loaded, nothing kept", {9, 1}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Build(kThreeLanguages);
    const int kor_before = KeptLines("kor"), all_before = KeptLines("all");
    for (int k : c.picks) {
      SongListLanguageChanged(catalogue_, host_, k);
      ASSERT_EQ(catalogue_.m_selectedLanguage, k) << c.what;
      if (k <= 3) {
        EXPECT_EQ(Shown(), Loaded(k)) << c.what << ", language " << k;
      }
    }
    EXPECT_EQ(KeptLines("kor") - kor_before, c.kept_kor) << c.what;
    EXPECT_EQ(KeptLines("all") - all_before, c.kept_all) << c.what;
    EXPECT_EQ(catalogue_.m_loadedSets.kept(), c.sets_kept) << c.what;
  }
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "index files rebuilt"), 0);
}

TEST_F(LanguageSetCacheTest, ChangedFilesAndNewBuildsAreLoadedAgain) {
  Build(kThreeLanguages);
  SongListLanguageChanged(catalogue_, host_, 1);
  SongListLanguageChanged(catalogue_, host_, 0);
  // kor's title file rewritten (another order, so another size): read again.
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(
      JoinPath(temp_, "kor_title.txt"),
      "\xFF\xFE" + Le(Record(4, u"b", u"B", u"kor") + u"\r\n" + Record(3, u"c", u"B", u"kor") + u"\r\n\r\n")));
  SongListLanguageChanged(catalogue_, host_, 1);
  EXPECT_EQ(KeptLines("kor"), 0);
  EXPECT_EQ(Shown(), Loaded(1));
  EXPECT_EQ(Lines(catalogue_.m_lists.title).front(), Record(4, u"b", u"B", u"kor"));

  // A new build of other records: what was kept is gone with the old ones.
  SongListLanguageChanged(catalogue_, host_, 0);
  EXPECT_EQ(catalogue_.m_loadedSets.kept(), 1u);
  Build({Record(7, u"x", u"X", u"kor"), Record(8, u"y", u"Y", u"eng")});
  EXPECT_EQ(catalogue_.m_loadedSets.kept(), 0u);
  SongListLanguageChanged(catalogue_, host_, 1);
  EXPECT_EQ(KeptLines("kor"), 0);
  EXPECT_EQ(Lines(catalogue_.m_lists.main), (vector<u16string>{Record(7, u"x", u"X", u"kor")}));
}

// The fast path's lists are the "all" set loaded from its files: kept when
// a language is picked, and shown again on the way back.
TEST_F(LanguageSetCacheTest, TheFastPathsListsAreKeptAsTheAllSet) {
  host_.list_total = 5;
  Build(kThreeLanguages);
  Build(kThreeLanguages, true);
  const vector<vector<u16string>> all = Shown();
  SongListLanguageChanged(catalogue_, host_, 1);
  SongListLanguageChanged(catalogue_, host_, 0);
  EXPECT_EQ(KeptLines("all"), 1);
  EXPECT_EQ(Shown(), all);
  EXPECT_EQ(Shown(), Loaded(0));
}

// Kept "all" lists hold as many songs as the player announced then; once it
// announces another number they are not shown, and the files' disagreement
// with the catalogue rebuilds them as before.
TEST_F(LanguageSetCacheTest, AnotherSongTotalIsNotAnsweredFromWhatWasKept) {
  Build(kThreeLanguages);
  host_.list_total = 5;
  SongListLanguageChanged(catalogue_, host_, 1);
  SongListLanguageChanged(catalogue_, host_, 0);
  SongListLanguageChanged(catalogue_, host_, 1);
  host_.list_total = 6;
  host_.calls.clear();
  SongListLanguageChanged(catalogue_, host_, 0);
  EXPECT_EQ(KeptLines("all"), 0);
  EXPECT_EQ(host_.calls, (vector<std::string>{"index files rebuilt"}));
}

}  // namespace
