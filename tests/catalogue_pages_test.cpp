// The catalogue pages: what each set-up writes into the active list state.
#include "catalogue/catalogue_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_catalogue_host.h"
#include "tests/support/index_files_fixture.h"

namespace {

using std::u16string;
using std::vector;
using test_support::Lines;
using test_support::Record;

// Holds a catalogue and a fake host that records what a set-up asks of the screen: scroll range
// and position, title and queue refresh. Lists start empty, so a test that needs songs calls Fill
// first.
class CataloguePagesTest : public ::testing::Test {
 protected:
  CataloguePagesTest() : catalogue_("/nonexistent-temp") {}

  // An artist list of n songs whose titles begin with the letters of initials
  // in turn, and matching lists for the other pages.
  void Fill(std::size_t n, const std::u16string& initials = u"AAB") {
    CCatalogueLists& lists = catalogue_.m_lists;
    for (std::size_t i = 0; i < n; ++i) {
      // Each title is a single letter. With the default "AAB", entries 0 and 1 get A, entry 2 gets
      // B and entry 3 starts again with A.
      const u16string title(1, initials[i % initials.size()]);
      const std::uint32_t id = lists.store->Add(Record(static_cast<int>(i), title));
      // One id goes into all five lists, so a position means the same song on every page and
      // slices can be worked out from i alone.
      for (RecordRefList* list : {&lists.main, &lists.index, &lists.title, &lists.artist, &lists.album}) {
        list->ids().push_back(id);
      }
    }
    // The group lists get one line each whatever n is, so their line counts differ from those of
    // the song lists. The jump tables not filled here stay empty.
    lists.indexJumps.Add(u"0|000000");
    lists.artistGroups.Add(u"(2)|A|0");
    lists.albumGroups.Add(u"(2)|Al|0");
    lists.indexCaption = u"Filename";
  }

  CListState& State() { return catalogue_.ActiveListState(); }

  test_support::FakeCatalogueHost host_;
  CSongCatalogue catalogue_;
};

TEST_F(CataloguePagesTest, WholeListSetUpsPointAtTheirListsAndJumpTables) {
  Fill(30);
  struct Case {
    int mode;
    const LineList* list;
    const LineList* jumps;
  };
  CCatalogueLists& lists = catalogue_.m_lists;
  const Case cases[] = {{kPageNumbers, &lists.index, &lists.indexJumps},
                        {kPageTitles, &lists.title, &lists.titleJumps},
                        {kPageArtists, &lists.artistGroups, &lists.artistGroupJumps},
                        {kPageAlbums, &lists.albumGroups, &lists.albumGroupJumps},
                        {kPageQueue, &host_.queue, nullptr}};
  // The queue page is refused while the queue is empty, so it needs a line before its case runs.
  host_.queue.lines = {u"1|q"};
  for (const Case& c : cases) {
    // Values left by an imagined earlier page. Without them the checks for empty text and zeros
    // below could pass on a state that was never reset.
    State().m_groupText = u"(2)|A|0";
    State().m_baseOffset = 5;
    State().m_savedPosition = 3;
    State().m_currentGroup = 2;
    ASSERT_TRUE(SetUpListPage(catalogue_, host_, c.mode)) << c.mode;
    EXPECT_EQ(State().m_pageMode, c.mode);
    EXPECT_EQ(State().m_list, c.list);
    EXPECT_TRUE(State().m_groupText.empty());
    EXPECT_EQ(State().m_baseOffset, 0);
    EXPECT_EQ(State().m_lastDrawn, -1);
    EXPECT_EQ(State().m_lineCount, c.list->GetSize());
    EXPECT_EQ(State().m_savedPosition, 0);
    EXPECT_EQ(State().m_letterGroups, c.jumps);
    EXPECT_EQ(State().m_currentGroup, 0);
    // The queue has no jump table, so its pointer is null and its group count 0.
    EXPECT_EQ(State().m_groupCount, c.jumps ? c.jumps->GetSize() : 0);
    EXPECT_EQ(host_.scroll_range, c.list->GetSize());
    EXPECT_EQ(host_.scroll_pos, 0);
  }
  EXPECT_EQ(host_.title_text, u"Filename");  // mode 0 shows the index list's caption
  // Five set-ups ran and one was for the queue, so the other modes must leave the flag alone.
  EXPECT_EQ(host_.queue_refresh_cleared, 1);
}

TEST_F(CataloguePagesTest, EmptyListsLeaveTheStateAsItWas) {
  // A mode that none of the calls below asks for, so any write to the state by a refused set-up
  // would show.
  State().m_pageMode = kPageFavourites;
  for (int mode : {kPageNumbers, kPageTitles, kPageArtists, kPageAlbums, kPageQueue, kPageSearch}) {
    EXPECT_FALSE(SetUpListPage(catalogue_, host_, mode)) << mode;
  }
  EXPECT_EQ(State().m_pageMode, kPageFavourites);
  // The queue is not shown before a catalogue is loaded, though the queue
  // refresh flag is cleared all the same.
  host_.queue.lines = {u"1|q"};
  EXPECT_FALSE(SetUpListPage(catalogue_, host_, kPageQueue));
  // One clear comes from the queue's turn in the loop and one from the call just above.
  EXPECT_EQ(host_.queue_refresh_cleared, 2);
  EXPECT_FALSE(SetUpGroupSongs(catalogue_, host_, u"(2)|A|0", GroupKind::kArtist));
}

TEST_F(CataloguePagesTest, GroupSongsShowTheSliceWithItsOwnLetterGroups) {
  Fill(400);
  ASSERT_TRUE(SetUpGroupSongs(catalogue_, host_, u"(12)|Some Artist|340", GroupKind::kArtist));
  EXPECT_EQ(State().m_pageMode, kPageArtistSongs);
  EXPECT_EQ(State().m_list, &catalogue_.m_lists.artist);
  EXPECT_EQ(State().m_groupText, u"(12)|Some Artist|340");
  EXPECT_EQ(State().m_baseOffset, 340);
  EXPECT_EQ(State().m_lineCount, 12);
  EXPECT_EQ(host_.scroll_range, 12);
  // Titles run A, A, B from entry 0, so 340 starts on the second A; the
  // positions count from entry 340.
  EXPECT_EQ(Lines(catalogue_.m_lists.artistSliceJumps),
            (vector<u16string>{u"0|A", u"1|B", u"2|A", u"4|B", u"5|A", u"7|B", u"8|A", u"10|B", u"11|A"}));
  EXPECT_EQ(State().m_letterGroups, &catalogue_.m_lists.artistSliceJumps);
  EXPECT_EQ(State().m_groupCount, 9);

  ASSERT_TRUE(SetUpGroupSongs(catalogue_, host_, u"(2)|Al|0", GroupKind::kAlbum));
  EXPECT_EQ(State().m_pageMode, kPageAlbumSongs);
  EXPECT_EQ(State().m_list, &catalogue_.m_lists.album);
  // Entries 0 and 1 are both A, so the slice of two songs has a single group.
  EXPECT_EQ(Lines(catalogue_.m_lists.albumSliceJumps), (vector<u16string>{u"0|A"}));
}

TEST_F(CataloguePagesTest, BadNumbersGiveAnEmptyOrCutSlice) {
  Fill(10);
  // A count that is not a number and a missing start both read as 0. The call still succeeds and
  // shows an empty page.
  ASSERT_TRUE(SetUpGroupSongs(catalogue_, host_, u"(x)|A|", GroupKind::kArtist));
  EXPECT_EQ(State().m_baseOffset, 0);
  EXPECT_EQ(State().m_lineCount, 0);
  EXPECT_EQ(State().m_groupCount, 0);
  // A player's line that claims more than the list holds is cut to the list.
  ASSERT_TRUE(SetUpGroupSongs(catalogue_, host_, u"(4000000000)|A|8", GroupKind::kArtist));
  EXPECT_EQ(State().m_baseOffset, 8);
  // 10 songs less the start at 8 leaves 2. The kept group text must carry the cut count too, not
  // the claimed one.
  EXPECT_EQ(State().m_lineCount, 2);
  EXPECT_EQ(ParseGroupLine(State().m_groupText).count, 2u);
  // A negative start reads as 0 and leaves the count of 3 as it was.
  ASSERT_TRUE(SetUpGroupSongs(catalogue_, host_, u"(3)|A|-7", GroupKind::kArtist));
  EXPECT_EQ(State().m_baseOffset, 0);
  EXPECT_EQ(State().m_lineCount, 3);
}

TEST_F(CataloguePagesTest, LongGroupLineKeepsItsNumbersAndACutName) {
  Fill(400);
  const u16string name(300, u'n');
  // The start stands after the name, so simply cutting the line at its end would lose it. 390 and
  // 5 more stay within the 400 songs, so the numbers themselves need no cut.
  const u16string line = u"(5)|" + name + u"|390";
  ASSERT_TRUE(SetUpGroupSongs(catalogue_, host_, line, GroupKind::kArtist));
  EXPECT_EQ(State().m_baseOffset, 390);
  EXPECT_EQ(State().m_lineCount, 5);
  EXPECT_LE(State().m_groupText.size(), kGroupTextUnits - 1);
  const GroupLine kept = ParseGroupLine(State().m_groupText);
  EXPECT_EQ(kept.count, 5u);
  EXPECT_EQ(kept.first, 390u);
  // The kept name must be an unchanged beginning of the full one, whatever length was left for it.
  EXPECT_EQ(kept.name, name.substr(0, kept.name.size()));
  // A cut never splits a surrogate pair.
  const u16string pairs = u"(5)|" + u16string(2, u'a') + [] {
    u16string s;
    for (int i = 0; i < 200; ++i) s += u"\U0001F3A4";
    return s;
  }() + u"|390";
  const u16string text = GroupTextFor(pairs, 5, 390);
  const std::u16string_view cut = ParseGroupLine(text).name;
  ASSERT_FALSE(cut.empty());
  // D800 to DBFF are the first halves of surrogate pairs; a name ending in one would have lost its
  // second half. The check above makes sure there is a last unit to look at.
  EXPECT_FALSE(cut.back() >= 0xD800 && cut.back() <= 0xDBFF);
}

}  // namespace
