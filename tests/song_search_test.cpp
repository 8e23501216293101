// The song search: keyword parts, typed and phonetic matches per page, the
// covered range, the cap, the list states and the scroll bar, the log line,
// bad keywords, and the index giving exactly what the plain scan gives.
#include "catalogue/song_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/work_threads.h"
#include "catalogue/catalogue_pages.h"
#include "catalogue/index_builder.h"
#include "catalogue/phonetic_keys.h"
#include "catalogue/sample_catalogue.h"
#include "catalogue/search_keyword.h"
#include "catalogue/song_record.h"
#include "catalogue/song_search_ahead.h"
#include "catalogue/song_search_index.h"
#include "platform/env_fake.h"
#include "tests/support/client_env.h"
#include "tests/support/fake_catalogue_host.h"
#include "tests/support/phonetic_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using std::u16string;
using std::vector;
using test_support::TempDir;

class FakePanel : public ISongSearchPanel {
 public:
  bool HasScrollBar() override { return has_scroll_bar; }
  int ScrollPosition() override { return position; }
  void SetScrollRange(int range_end) override {
    range = range_end;
    if (position > range) position = range;
    ++range_changes;
  }
  void SetScrollPosition(int p) override { position = p < 0 ? 0 : (p > range ? range : p); }
  void EnableGroupButtons(bool on) override { group_buttons = on; }
  void EndSearch(std::u16string_view text) override { end_search.emplace_back(text); }
  StringLineList& SearchResults() override { return results; }

  bool has_scroll_bar = true;
  int position = 0;
  int range = 0;
  int range_changes = 0;
  bool group_buttons = true;
  vector<u16string> end_search;
  StringLineList results;
};

// "number|title|artist|file|path|album|ctrl|info|lang=code|phonetic"
u16string Rec(int number, const u16string& title, const u16string& lang = u"eng", const u16string& phonetic = u"",
              const u16string& file = u"f.mp3") {
  u16string n = u"000000";
  for (int i = 5, v = number; i >= 0; --i, v /= 10)
    n[static_cast<std::size_t>(i)] = static_cast<char16_t>(u'0' + v % 10);
  u16string r = n + u"|" + title + u"|Artist|" + file + u"|p|Album|c|i|lang=" + lang;
  if (!phonetic.empty()) r += u"|" + phonetic;
  return r;
}

// A list that fails the test when an entry outside [lo, hi) is read.
class CheckedList : public LineList {
 public:
  CheckedList(vector<u16string> lines, std::size_t lo, std::size_t hi) : lines_(std::move(lines)), lo_(lo), hi_(hi) {}
  std::size_t size() const override { return lines_.size(); }
  std::u16string_view at(std::size_t i) const override {
    EXPECT_TRUE(i >= lo_ && i < hi_) << "read entry " << i;
    return i < lines_.size() ? std::u16string_view(lines_[i]) : std::u16string_view();
  }

 private:
  vector<u16string> lines_;
  std::size_t lo_, hi_;
};

class SongSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test_support::LoadFixtureTables(dir_, tables_)); }

  // Shows records as a title-ordered list in list state 0 (page mode mode).
  void Show(const vector<u16string>& records, int mode = kPageTitles, const u16string& group_text = u"") {
    CCatalogueLists& lists = catalogue_.m_lists;
    lists.Clear();
    for (const u16string& r : records) lists.title.ids().push_back(lists.store->Add(r));
    CListState& s = catalogue_.m_listStates[0];
    s.m_pageMode = mode;
    s.m_list = &lists.title;
    s.m_groupText = group_text;
    s.m_lineCount = lists.title.GetSize();
    catalogue_.m_activeListState = 0;
  }

  // Runs the search with and without the index; both must agree. Returns the
  // results.
  vector<u16string> Find(std::u16string_view keyword, bool chinese = false, bool converts = false) {
    SongSearchSettings settings;
    settings.tables = &tables_;
    settings.input_language = chinese ? kLangIdChineseTaiwan : kLangIdEnglishUs;
    settings.player_converts = converts;
    const unsigned char active = catalogue_.m_activeListState;
    SongListFind(catalogue_, panel_, settings, keyword, "FRAME");
    const vector<u16string> direct = panel_.results.lines;
    catalogue_.m_activeListState = active;
    settings.index = &index_;
    SongListFind(catalogue_, panel_, settings, keyword, "FRAME");
    EXPECT_EQ(panel_.results.lines, direct) << "index and scan differ";
    return panel_.results.lines;
  }

  vector<u16string> Titles(const vector<u16string>& results) {
    vector<u16string> titles;
    for (const u16string& r : results) titles.emplace_back(song_record::Field(r, song_record::kTitle));
    return titles;
  }

  TempDir dir_;
  CPhoneticTables tables_;
  CSongCatalogue catalogue_{"/nonexistent-temp"};
  FakePanel panel_;
  CSongSearchIndex index_;
};

TEST_F(SongSearchTest, KeywordParts) {
  struct Case {
    std::u16string_view keyword;
    bool chinese;
    std::u16string_view typed;
    vector<u16string> terms;
    std::u16string_view phonetic;
    vector<u16string> candidates;
  } cases[] = {
      {u"  my  love ", false, u"MY  LOVE", {u"MY", u"LOVE"}, u"", {}},
      {u"love |ZHONG", false, u"LOVE ", {u"LOVE"}, u"", {}},  // not Chinese: the phonetic part is dropped
      {u"|zhong", false, u"ZHONG", {}, u"", {}},              // ... or typed when nothing else was
      {u"|zhong'guo", true, u"", {}, u"ZHONG'GUO", {u"ZHONG", u"GUO"}},
      {u"|''", true, u"", {}, u"''", {u"", u"", u""}},
      {u"|ZHONG", true, u"", {}, u"ZHONG", {u"ZHONG"}},
      {u"|abcㄅㄚ", true, u"ABC", {u"ABC"}, u"ABCㄅㄚ", {u"ㄅㄚ"}},  // the plain piece becomes the typed text
      {u"x|abcㄅㄚ", true, u"X", {u"X"}, u"ABCㄅㄚ", {u"ㄅㄚ"}},
      {u"a|b|c", true, u"A", {u"A"}, u"B|C", {u"B|C"}},
  };
  for (const Case& c : cases) {
    const SearchKeyword k = ParseSearchKeyword(c.keyword, c.chinese, tables_);
    EXPECT_EQ(k.typed, c.typed) << U8(c.keyword);
    EXPECT_EQ(k.terms, c.terms);
    EXPECT_EQ(k.phonetic, c.phonetic);
    EXPECT_EQ(k.candidates, c.candidates);
  }
  EXPECT_TRUE(IsChineseInputLanguage(0x0404));
  EXPECT_TRUE(IsChineseInputLanguage(0x0804));
  EXPECT_FALSE(IsChineseInputLanguage(0x0409));
  EXPECT_FALSE(IsChineseInputLanguage(0x0412));
}

TEST_F(SongSearchTest, TypedTextMatchesTheKeyInAnyAsciiCase) {
  Show({Rec(1, u"Love Me"), Rec(2, u"my love"), Rec(3, u"Love is my life"), Rec(4, u"Glove"), Rec(5, u"Lo ve"),
        Rec(6, u"Mylove")});
  EXPECT_EQ(Titles(Find(u"love")),
            (vector<u16string>{u"Love Me", u"my love", u"Love is my life", u"Glove", u"Mylove"}));
  // The whole text, else every word anywhere.
  EXPECT_EQ(Titles(Find(u"MY LOVE")), (vector<u16string>{u"my love", u"Love is my life", u"Mylove"}));
  EXPECT_TRUE(Find(u"LOVES").empty());
  // Only ASCII letters are upper-cased.
  Show({Rec(1, u"été"), Rec(2, u"ÉTÉ")});
  EXPECT_EQ(Titles(Find(u"été")), (vector<u16string>{u"été"}));
}

TEST_F(SongSearchTest, KoreanTitlesByInitialsAndByText) {
  Show({Rec(1, u"사랑해", u"kor"), Rec(2, u"사과", u"kor"), Rec(3, u"ㅅㄹㅎ", u"eng"), Rec(4, u"사랑해", u"jpn")});
  // Initials count only for Korean songs; the text itself for any.
  EXPECT_EQ(Find(u"ㅅㄹㅎ"), (vector<u16string>{Rec(1, u"사랑해", u"kor"), Rec(3, u"ㅅㄹㅎ", u"eng")}));
  EXPECT_EQ(Find(u"사랑"), (vector<u16string>{Rec(1, u"사랑해", u"kor"), Rec(4, u"사랑해", u"jpn")}));
  // Initials are not matched word by word.
  EXPECT_EQ(Find(u"ㅅ ㅎ"), (vector<u16string>{Rec(3, u"ㅅㄹㅎ", u"eng")}));
}

// Artist and album group lines carry no language code: a name with Hangul
// syllables is found by its initials as a Korean title is, and a name with a
// code of another language or no Hangul is not.
TEST_F(SongSearchTest, KoreanArtistsAndAlbumsByInitials) {
  TextLineList groups;
  groups.Add(u"(3)|김사랑|0");
  groups.Add(u"(1)|Love Band|3");
  groups.Add(u"(2)|KPOP 사랑 해|4");
  groups.Add(u"(1)|ㅅㄹ Club|6");
  CListState& s = catalogue_.m_listStates[0];
  s.m_groupText.clear();
  s.m_list = &groups;
  for (int mode : {kPageArtists, kPageAlbums}) {
    s.m_pageMode = mode;
    EXPECT_EQ(Find(u"ㄱㅅ"), (vector<u16string>{u"(3)|김사랑|0"})) << mode;
    EXPECT_EQ(Find(u"ㅅㄹ"), (vector<u16string>{u"(3)|김사랑|0", u"(2)|KPOP 사랑 해|4", u"(1)|ㅅㄹ Club|6"})) << mode;
    EXPECT_EQ(Find(u"ㅅㄹㅎ"), (vector<u16string>{u"(2)|KPOP 사랑 해|4"})) << mode;
    EXPECT_EQ(Find(u"사랑"), (vector<u16string>{u"(3)|김사랑|0", u"(2)|KPOP 사랑 해|4"})) << mode;
  }
  // A song with a language code keeps it: a Japanese title in Hangul has no
  // initials.
  Show({Rec(1, u"사랑해", u"jpn"), Rec(2, u"사랑해", u"kor")});
  EXPECT_EQ(Find(u"ㅅㄹㅎ"), (vector<u16string>{Rec(2, u"사랑해", u"kor")}));
}

TEST_F(SongSearchTest, ZhuyinKeywordFindsTraditionalChineseOnly) {
  Show({Rec(1, u"中國", u"zht"), Rec(2, u"中国", u"chi"), Rec(3, u"人", u"zht"), Rec(4, u"ㄓㄨㄥ"),
        Rec(5, u"中", u"kor"), Rec(6, u"我的中", u"zht")});
  EXPECT_EQ(Titles(Find(u"|ㄓㄨㄥ", true)), (vector<u16string>{u"中國", u"我的中"}));
  // Without the Chinese input language the Bopomofo is typed text.
  EXPECT_EQ(Titles(Find(u"|ㄓㄨㄥ", false)), (vector<u16string>{u"ㄓㄨㄥ"}));
}

TEST_F(SongSearchTest, PinyinCandidatesFollowTheCharacters) {
  Show({Rec(1, u"中人国", u"chi"), Rec(2, u"中国", u"zhs"), Rec(3, u"中 A 国", u"chi"), Rec(4, u"行", u"chi")});
  EXPECT_EQ(Titles(Find(u"|zhong'guo", true)), (vector<u16string>{u"中国"}));  // not two characters away
  EXPECT_EQ(Titles(Find(u"|zh'g", true)), (vector<u16string>{u"中国"}));
  EXPECT_EQ(Titles(Find(u"|zhong'ren", true)), (vector<u16string>{u"中人国"}));
  EXPECT_EQ(Titles(Find(u"|hang", true)), (vector<u16string>{u"行"}));
  // Typed and phonetic together: both must hold.
  EXPECT_EQ(Titles(Find(u"a|zhong", true)), (vector<u16string>{u"中 A 国"}));
  EXPECT_TRUE(Find(u"b|zhong", true).empty());
}

// A system pinyin input method composes its candidate's characters: each
// stands for its syllable, so the composition finds what its letters would.
TEST_F(SongSearchTest, ASystemInputMethodsCharactersSearchAsTheirSyllables) {
  EXPECT_EQ(CompositionSyllables(tables_, u"中国"), u"ZHONG'GUO");
  EXPECT_EQ(CompositionSyllables(tables_, u"中g"), u"ZHONG'g");
  EXPECT_EQ(CompositionSyllables(tables_, u"行"), u"XING");  // the first reading
  EXPECT_EQ(CompositionSyllables(tables_, u"n'f"), u"n'f");
  EXPECT_EQ(CompositionKeyword(u"A", u"中国", kLangIdChineseChina, &tables_), u"A|ZHONG'GUO");
  EXPECT_EQ(CompositionKeyword(u"A", u"中国", kLangIdEnglishUs, &tables_), u"A|中国");
  EXPECT_EQ(CompositionKeyword(u"", u"ㄓㄨㄥ", kLangIdChineseTaiwan, &tables_), u"|ㄓㄨㄥ");
  Show({Rec(1, u"中人国", u"chi"), Rec(2, u"中国", u"zhs"), Rec(3, u"爱国", u"chi")});
  EXPECT_EQ(Titles(Find(CompositionKeyword(u"", u"中国", kLangIdChineseChina, &tables_), true)),
            (vector<u16string>{u"中国"}));
}

TEST_F(SongSearchTest, PhoneticFieldWhenThePlayerConverts) {
  Show({Rec(1, u"中国", u"chi", u"XYZ1 ABC2"), Rec(2, u"中國", u"zht", u"ㄅㄚ")});
  EXPECT_EQ(Titles(Find(u"|xyz'abc", true, true)), (vector<u16string>{u"中国"}));
  EXPECT_TRUE(Find(u"|zhong", true, true).empty());
  EXPECT_EQ(Titles(Find(u"|zhong", true, false)), (vector<u16string>{u"中国"}));
  EXPECT_EQ(Titles(Find(u"|ㄅㄚ", true, true)), (vector<u16string>{u"中國"}));
}

TEST_F(SongSearchTest, FieldsPerPageMode) {
  // Song numbers: field 0, or the index key text.
  Show({Rec(123, u"A"), Rec(1230, u"B"), Rec(123456, u"C"), Rec(12, u"D", u"eng", u"", u"X123.mp3;2")}, kPageNumbers);
  EXPECT_EQ(Titles(Find(u"123")), (vector<u16string>{u"A", u"B", u"C"}));
  catalogue_.m_lists.indexKeyCode = song_record::kKeyFile;
  EXPECT_EQ(Titles(Find(u"123")), (vector<u16string>{u"D"}));
  EXPECT_TRUE(Find(u"MP3").empty());  // the file key stops at '.'
  catalogue_.m_lists.indexKeyCode = 0;

  // Group pages: the name, as group lines are copied unchanged.
  TextLineList groups;
  groups.Add(u"(2)|Love Band|0");
  groups.Add(u"(1)|Rovers|2");
  CListState& s = catalogue_.m_listStates[0];
  s.m_pageMode = kPageArtists;
  s.m_list = &groups;
  s.m_groupText.clear();
  EXPECT_EQ(Find(u"love"), (vector<u16string>{u"(2)|Love Band|0"}));
  EXPECT_TRUE(Find(u"2").empty());
}

TEST_F(SongSearchTest, SliceIsTheOnlyRangeReadAndStopsAtTheListEnd) {
  vector<u16string> records;
  for (int i = 0; i < 8; ++i) records.push_back(Rec(i, u"Love " + u16string(1, static_cast<char16_t>(u'A' + i))));
  CheckedList slice(records, 2, 5);
  CListState& s = catalogue_.m_listStates[0];
  s.m_pageMode = kPageArtistSongs;
  s.m_list = &slice;
  s.m_groupText = u"(3)|Artist|2";
  EXPECT_EQ(Titles(Find(u"love")), (vector<u16string>{u"Love C", u"Love D", u"Love E"}));
  // A count beyond the list is cut at its end.
  CheckedList tail(records, 6, 8);
  s.m_list = &tail;
  s.m_groupText = u"(500)|Artist|6";
  EXPECT_EQ(Titles(Find(u"love")), (vector<u16string>{u"Love G", u"Love H"}));
  s.m_groupText = u"(5)|Artist|4000000000";
  EXPECT_TRUE(Find(u"love").empty());
  // The same through a record list, which the index serves.
  Show(records, kPageAlbumSongs, u"(2)|Album|5");
  EXPECT_EQ(Titles(Find(u"love")), (vector<u16string>{u"Love F", u"Love G"}));
}

TEST_F(SongSearchTest, AtMostAThousandResultsInListOrder) {
  vector<u16string> records;
  for (int i = 0; i < 2000; ++i)
    records.push_back(Rec(i, (i % 4 == 3 ? u"Other " : u"Love ") + std::u16string(1, u'x')));
  Show(records);
  const vector<u16string> found = Find(u"love");  // 1500 match
  ASSERT_EQ(found.size(), kMaxSearchResults);
  vector<u16string> expected;
  for (const u16string& r : records) {
    if (expected.size() < kMaxSearchResults && song_record::Field(r, 1).starts_with(u"Love")) expected.push_back(r);
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(catalogue_.m_listStates[1].m_lineCount, 1000);
  EXPECT_EQ(panel_.range, 1000);
}

TEST_F(SongSearchTest, ListStatesScrollBarAndLogLine) {
  platform::FakeEnv env;
  env.SetEnvVar("CUEPAD_DATA_DIR", "/data");
  ASSERT_TRUE(env.CreateFolder("/data"));
  test_support::ScopedClientEnv client_env(&env);
  Show({Rec(1, u"Love"), Rec(2, u"Rain"), Rec(3, u"Lovely")});
  catalogue_.m_listStates[0].m_savedPosition = 0;
  panel_.range = 40;
  panel_.position = 7;
  SongSearchSettings settings;
  settings.tables = &tables_;
  settings.index = &index_;
  SongListFind(catalogue_, panel_, settings, u"love", "EVENT");
  EXPECT_EQ(catalogue_.m_activeListState, 1);
  EXPECT_EQ(catalogue_.m_listStates[0].m_savedPosition, 7);
  EXPECT_FALSE(panel_.group_buttons);
  const CListState& r = catalogue_.m_listStates[1];
  EXPECT_EQ(r.m_pageMode, kPageSearch);
  EXPECT_EQ(r.m_list, &panel_.results);
  EXPECT_EQ(r.m_lineCount, 2);
  EXPECT_EQ(r.m_lastDrawn, -1);
  EXPECT_EQ(panel_.range, 2);
  EXPECT_EQ(panel_.position, 0);
  // Each result moves the range on: 0 at the start, one per result, and once
  // more at the end.
  EXPECT_EQ(panel_.range_changes, 4);

  // A second search while the results show keeps the saved position.
  panel_.position = 1;
  SongListFind(catalogue_, panel_, settings, u"rain", "LOCAL");
  EXPECT_EQ(catalogue_.m_listStates[0].m_savedPosition, 7);
  EXPECT_EQ(panel_.results.lines, (vector<u16string>{Rec(2, u"Rain")}));

  std::string log;
  ASSERT_TRUE(env.GetFile("/data/cuepad.log", &log));
  EXPECT_NE(log.find("\tSongListFind(2), Done=0, Time=0 OK\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\tSongListFind(1), Done=0, Time=0 OK\n"), std::string::npos) << log;

  // Without the scroll bar nothing happens.
  panel_.has_scroll_bar = false;
  SongListFind(catalogue_, panel_, settings, u"love", "LOCAL");
  EXPECT_EQ(panel_.results.lines.size(), 1u);
}

TEST_F(SongSearchTest, BadKeywords) {
  vector<u16string> records = {Rec(1, u"中国", u"chi"),
                               Rec(2, u"中國", u"zht"),
                               Rec(3, u"사랑", u"kor"),
                               Rec(4, u"Love"),
                               Rec(5,
                                   u"A\xD800"
                                   u"B"),
                               Rec(6, u"'")};
  Show(records);
  // Both parts empty: the search ends instead, and nothing is searched.
  for (std::u16string_view keyword : {std::u16string_view(u""), std::u16string_view(u"|")}) {
    panel_.end_search.clear();
    catalogue_.m_activeListState = 0;
    panel_.results.lines = {u"old"};
    Find(keyword, true);
    EXPECT_EQ(panel_.end_search, (vector<u16string>{u"", u""}));  // once for each run of Find
    EXPECT_EQ(catalogue_.m_activeListState, 0);
    EXPECT_EQ(panel_.results.lines, (vector<u16string>{u"old"}));
  }
  const u16string long_text(10000, u'A');
  u16string long_mixed;
  for (int i = 0; i < 2500; ++i) long_mixed += u"ㄓ'|\xDC00";
  struct Case {
    u16string keyword;
    bool chinese;
    std::size_t results;
  } cases[] = {
      {u"   ", false, 0},  // spaces only: an empty search, its state shown
      {u"  |  ", true, 0},       {u"||||", true, 0},
      {u"\xD800", false, 1},  // a lone surrogate is a unit like any other
      {u"\xDC00", true, 0},      {u"|\xD800", false, 1},
      {long_text, false, 0},     {u"|" + long_text, true, 0},
      {long_mixed, true, 0},     {u"|" + long_mixed, true, 0},
      {u"|ㄨㄨㄨㄨㄨ", true, 0},                    // Bopomofo that makes no syllable
      {u"|ㄓ", true, 1},                            // a syllable's start: 中國 (ㄓㄨㄥ)
      {u"|ㄧ\xD800ㄓ", true, 0}, {u"'", false, 1},  // typed: the title "'"
      {u"|''", true, 2},                            // every Chinese entry with a reading
      {u"|'", true, 2},          {u"''|'", true, 0},
  };
  for (const Case& c : cases) {
    catalogue_.m_activeListState = 0;
    EXPECT_EQ(Find(c.keyword, c.chinese).size(), c.results) << U8(c.keyword.substr(0, 8));
    EXPECT_EQ(catalogue_.m_activeListState, 1);
  }
  // An empty browse list, or none.
  Show({});
  EXPECT_TRUE(Find(u"love").empty());
  EXPECT_EQ(catalogue_.m_activeListState, 1);
  catalogue_.m_listStates[0].m_list = nullptr;
  EXPECT_TRUE(Find(u"love").empty());
}

TEST_F(SongSearchTest, WithoutTablesOnlyTypedTextMatches) {
  CPhoneticTables empty;
  Show({Rec(1, u"中国", u"chi"), Rec(2, u"中國", u"zht"), Rec(3, u"사랑", u"kor")});
  SongSearchSettings settings;
  settings.tables = &empty;
  settings.input_language = kLangIdChineseTaiwan;
  SongListFind(catalogue_, panel_, settings, u"|zhong", "FRAME");
  EXPECT_TRUE(panel_.results.lines.empty());
  SongListFind(catalogue_, panel_, settings, u"中", "FRAME");
  EXPECT_EQ(panel_.results.lines.size(), 2u);
  settings.tables = nullptr;
  SongListFind(catalogue_, panel_, settings, u"ㅅㄹ", "FRAME");
  EXPECT_EQ(panel_.results.lines.size(), 1u);
}

TEST_F(SongSearchTest, IndexNoticesAReplacedCatalogue) {
  Show({Rec(1, u"Love"), Rec(2, u"Rain")});
  EXPECT_EQ(Titles(Find(u"love")), (vector<u16string>{u"Love"}));
  // Same list object, new store and records (a build or a language switch).
  Show({Rec(1, u"Rain"), Rec(2, u"Love"), Rec(3, u"Lovers")});
  EXPECT_EQ(Titles(Find(u"love")), (vector<u16string>{u"Love", u"Lovers"}));
  // Same store, new order.
  std::swap(catalogue_.m_lists.title.ids()[0], catalogue_.m_lists.title.ids()[2]);
  EXPECT_EQ(Titles(Find(u"love")), (vector<u16string>{u"Lovers", u"Love"}));
  catalogue_.m_lists.title.ids().pop_back();
  EXPECT_EQ(Titles(Find(u"love")), (vector<u16string>{u"Lovers", u"Love"}));
  EXPECT_GT(index_.MemoryBytes(), 0u);
  index_.Invalidate();
  EXPECT_EQ(index_.MemoryBytes(), 0u);
}

TEST(SongSearchRealTablesTest, ZhuyinAndPinyinOfTheInstalledTables) {
  CPhoneticTables tables;
  if (!test_support::LoadRealTables(tables)) GTEST_SKIP() << "real tables missing: run scripts/setup";
  CSongCatalogue catalogue("/nonexistent-temp");
  FakePanel panel;
  for (const u16string& r : {Rec(1, u"中國", u"zht"), Rec(2, u"忠誠", u"zht"), Rec(3, u"中国", u"chi"),
                             Rec(4, u"我愛你", u"zht"), Rec(5, u"重来", u"chi")}) {
    catalogue.m_lists.title.ids().push_back(catalogue.m_lists.store->Add(r));
  }
  catalogue.m_listStates[0].m_pageMode = kPageTitles;
  catalogue.m_listStates[0].m_list = &catalogue.m_lists.title;
  SongSearchSettings settings;
  settings.tables = &tables;
  settings.input_language = kLangIdChineseTaiwan;
  auto titles = [&] {
    vector<u16string> t;
    for (const u16string& r : panel.results.lines) t.emplace_back(song_record::Field(r, 1));
    return t;
  };
  SongListFind(catalogue, panel, settings, u"|ㄓㄨㄥ", "FRAME");
  EXPECT_EQ(titles(), (vector<u16string>{u"中國", u"忠誠"}));
  // 中 reads ZHONG1,ZHONG4; 重 CHONG2,ZHONG4.
  SongListFind(catalogue, panel, settings, u"|zhong4", "FRAME");
  EXPECT_EQ(titles(), (vector<u16string>{u"中国", u"重来"}));
  SongListFind(catalogue, panel, settings, u"|zh'g", "FRAME");
  EXPECT_EQ(titles(), (vector<u16string>{u"中国"}));
}

// The index against the plain scan on generated catalogues: every page, the
// slices, both input languages, with and without the player's conversion,
// and keywords cut from the catalogue's own keys and readings.
TEST(SongSearchIndexTest, SameResultsAsTheScanOnGeneratedCatalogues) {
  TempDir dir;
  CPhoneticTables tables;
  if (!test_support::LoadRealTables(tables)) {
    ASSERT_TRUE(test_support::LoadFixtureTables(dir, tables));
  }
  // The last runs make the index in pieces of 97 entries on four threads
  // and search in parts of 61 or 500 entries: joined, they give the same
  // index and the same results (up to the cap, which parts of 500 reach one
  // by one).
  struct Run {
    std::uint64_t seed;
    std::size_t piece_entries;
    std::size_t part_entries;
  };
  std::size_t capped = 0;
  for (const Run& run : {Run{3, 0, 0}, Run{11, 0, 0}, Run{11, 97, 61}, Run{3, 97, 500}}) {
    const std::uint64_t seed = run.seed;
    SetSearchIndexPieceEntries(run.piece_entries);
    SetSearchIndexPartEntries(run.part_entries);
    SetWorkThreadLimit(run.piece_entries != 0 ? 4 : 0);
    const std::string playlist =
        dir.Join("playlist" + std::to_string(seed) + "-" + std::to_string(run.piece_entries) + ".txt");
    SampleCatalogueOptions options;
    options.songs = 2000;
    options.seed = seed;
    options.sections = seed == 11;
    ASSERT_TRUE(WriteSampleCatalogue(playlist, options));
    IndexBuildInputs in;
    in.catalogue_path = playlist;
    in.temp_folder = dir.Join("temp" + std::to_string(seed) + "-" + std::to_string(run.piece_entries));
    in.index_mode = seed == 11 ? 1 : 0;
    IndexBuildOutcome out;
    RunIndexBuild(in, &out);
    CSongCatalogue catalogue(in.temp_folder);
    catalogue.m_lists = std::move(out.lists);
    ASSERT_FALSE(catalogue.m_lists.title.empty());

    // Keywords from the records: pieces of titles and numbers, initials,
    // readings cut into candidates, words, and odd ones.
    SplitMix64 rng(seed);
    vector<u16string> keywords = {u"a",       u"LOVE",  u"my love", u"'",       u"|''",  u"0",    u"12",  u"ㄓㄨㄥ",
                                  u"|ㄓㄨㄥ", u"|ㄅㄚ", u"|AI",     u"|AI'XIN", u"|ㄞˋ", u"e |a", u"|a b"};
    const RecordRefList& titles = catalogue.m_lists.title;
    std::u16string reading;
    for (int n = 0; n < 48; ++n) {
      const std::u16string_view r = titles.at(rng.Below(titles.size()));
      const u16string key = song_record::UpperAscii(song_record::Field(r, 1));
      const std::size_t at = rng.Below(key.size() + 1);
      const u16string piece = key.substr(at, 1 + rng.Below(4));
      switch (n % 6) {
        case 0:
          keywords.push_back(piece);
          break;
        case 1:
          keywords.push_back(KoreanInitials(key).substr(0, 1 + rng.Below(3)));
          break;
        case 2: {
          ChineseReading(tables, key, reading);
          const std::size_t space = reading.find(u' ');
          u16string first = reading.substr(0, std::min<std::size_t>(space, 1 + rng.Below(5)));
          u16string second = space == u16string::npos ? u16string() : reading.substr(space + 1, 1 + rng.Below(3));
          keywords.push_back(u"|" + first + (second.empty() ? u"" : u"'" + second));
          break;
        }
        case 3:
          ZhuyinReading(tables, key, reading);
          keywords.push_back(u"|" + reading.substr(0, 1 + rng.Below(6)));
          break;
        case 4:
          keywords.push_back(piece + u" " + key.substr(rng.Below(key.size() + 1), 2));
          break;
        case 5:
          keywords.push_back(piece + u"|" + KoreanInitials(key).substr(0, 2));
          break;
      }
    }

    test_support::FakeCatalogueHost host;
    CSongSearchIndex index;
    FakePanel panel;
    struct Page {
      int mode;
      std::u16string_view group;  // a group line: the songs of one artist or album
    };
    const vector<Page> pages = {{kPageNumbers, u""},
                                {kPageTitles, u""},
                                {kPageArtists, u""},
                                {kPageAlbums, u""},
                                {kPageArtistSongs, catalogue.m_lists.artistGroups.at(3)},
                                {kPageAlbumSongs, catalogue.m_lists.albumGroups.at(1)},
                                {kPageArtistSongs, u"(400)|x|1900"}};
    std::size_t compared = 0, found = 0;
    for (const Page& page : pages) {
      if (page.group.empty()) {
        ASSERT_TRUE(SetUpListPage(catalogue, host, page.mode));
      } else {
        ASSERT_TRUE(SetUpGroupSongs(catalogue, host, page.group,
                                    page.mode == kPageArtistSongs ? GroupKind::kArtist : GroupKind::kAlbum));
      }
      for (bool chinese : {false, true}) {
        for (bool converts : {false, true}) {
          if (converts && !chinese) continue;  // only the phonetic keyword reads the conversion
          SongSearchSettings settings;
          settings.tables = &tables;
          settings.input_language = chinese ? kLangIdChineseChina : kLangIdEnglishUs;
          settings.player_converts = converts;
          for (const u16string& keyword : keywords) {
            catalogue.m_activeListState = 0;
            settings.index = nullptr;
            SongListFind(catalogue, panel, settings, keyword, "FRAME");
            const vector<u16string> direct = panel.results.lines;
            catalogue.m_activeListState = 0;
            settings.index = &index;
            SongListFind(catalogue, panel, settings, keyword, "FRAME");
            ASSERT_EQ(panel.results.lines, direct) << "mode " << page.mode << " chinese " << chinese << " converts "
                                                   << converts << " keyword " << U8(keyword);
            ++compared;
            found += direct.size();
            capped += direct.size() == kMaxSearchResults;
          }
        }
      }
    }
    EXPECT_GT(found, compared);  // the keywords do find things
  }
  EXPECT_GT(capped, 0u);  // and some find more than the cap
  SetSearchIndexPieceEntries(0);
  SetSearchIndexPartEntries(0);
  SetWorkThreadLimit(0);
}

}  // namespace

namespace {

// Waits for the steps posted from the index's thread and runs them; false
// when none came in time.
bool RunNextSteps(test_support::FakeWindowThread& steps) {
  for (int i = 0; i < 1000; ++i) {
    if (steps.RunPosted() > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The index made ahead is kept only for the list as it still is, and a
// cancelled or repeated request hands nothing over twice.
TEST(SongSearchAheadTest, HandsOverOnlyAnIndexOfTheListAsItStillIs) {
  CPhoneticTables tables;
  auto store = std::make_shared<RecordStore>();
  RecordRefList list(store);
  for (int i = 0; i < 50; ++i) {
    list.ids().push_back(store->Add(u"00000" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"|Love " +
                                    std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                    u"|A|f|p|B|0|i|lang=eng"));
  }
  const SearchFieldChoice choice = SearchFieldsFor(kPageTitles, 0);
  test_support::FakeWindowThread steps;
  CSongSearchIndex index;
  CSongSearchAhead ahead(&steps);

  ASSERT_TRUE(ahead.Request(&index, list, choice, tables, false, [] { return true; }));
  EXPECT_FALSE(ahead.Request(&index, list, choice, tables, false, [] { return true; })) << "being made";
  EXPECT_FALSE(index.Has(list, choice, tables, false));
  ASSERT_TRUE(RunNextSteps(steps));
  EXPECT_FALSE(ahead.Busy());
  EXPECT_EQ(ahead.Handed(), 1);
  EXPECT_TRUE(index.Has(list, choice, tables, false));
  EXPECT_FALSE(ahead.Request(&index, list, choice, tables, false, [] { return true; })) << "made already";

  // The list changes while its index is made: dropped.
  list.ids().pop_back();
  ASSERT_TRUE(ahead.Request(&index, list, choice, tables, false, [] { return true; }));
  list.ids().pop_back();
  ASSERT_TRUE(RunNextSteps(steps));
  EXPECT_EQ(ahead.Handed(), 1);
  EXPECT_FALSE(index.Has(list, choice, tables, false));

  // Cancelled: its step, when it comes, does nothing.
  ASSERT_TRUE(ahead.Request(&index, list, choice, tables, false, [] { return true; }));
  ahead.Cancel();
  EXPECT_FALSE(ahead.Busy());
  RunNextSteps(steps);
  EXPECT_EQ(ahead.Handed(), 1);

  // A step that outlives its maker does nothing either.
  {
    CSongSearchAhead gone(&steps);
    ASSERT_TRUE(gone.Request(&index, list, choice, tables, false, [] { return true; }));
  }
  RunNextSteps(steps);
  EXPECT_FALSE(index.Has(list, choice, tables, false));
}

}  // namespace
