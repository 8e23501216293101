// The favourites store: load, create, save, add, remove, clear, every reply's
// message, expiry on timer 2, names longer than the wire field, and the
// shared favourites file with its language filter.
#include <gtest/gtest.h>

#include "base/folders.h"
#include "link/client_packet_parser.h"
#include "link/player_packet_builder.h"
#include "platform/env.h"
#include "tests/support/link_test_base.h"

namespace {

using test_support::SentCodes;

// Works at packet level: requests are parsed back out of shared->sent, and replies are built as
// the player would send them and fed in through Receive, so the wire layout is exercised along
// with the store.
class FavouritesTest : public test_support::LinkTestBase {
 protected:
  CFavouritesStore& fav() { return link.favourites(); }
  // Reads the list name out of sent packet i. Every code except PKT_FAV_CREATE is parsed as a
  // load, so i must point at a create or a load; at() throws when fewer packets were sent.
  std::u16string SentName(std::size_t i) {
    FavNameRequest r;
    const Packet& p = shared->sent.at(i);
    if (p.header.code == PKT_FAV_CREATE)
      EXPECT_EQ(ParseFavCreate(p, &r), ParseResult::kOk);
    else
      EXPECT_EQ(ParseFavLoad(p, &r), ParseResult::kOk);
    return r.name;
  }
};

TEST_F(FavouritesTest, CreateWithAnEmptyNameOnlyShowsAMessage) {
  fav().Create(u"");  // link down: nothing at all
  EXPECT_TRUE(fav().m_message.empty());
  BringUp();
  fav().Create(u"");
  EXPECT_EQ(fav().m_message, u"Favorite '' Input Empty\n");
  // The expiry is a point in time on the test clock, not a remaining duration.
  EXPECT_EQ(fav().m_messageExpiry, box.env.now + 5000);
  EXPECT_TRUE(shared->sent.empty());

  fav().Create(u"Ann");
  ASSERT_EQ(SentCodes(*shared), std::vector<std::uint32_t>{PKT_FAV_CREATE});
  // Created, and the new list is empty: it is loaded.
  Receive(BuildFavCreateReply(1));
  EXPECT_EQ(fav().m_message, u"Favorite 'Ann' Create OK\n");
  EXPECT_EQ(SentCodes(*shared), (std::vector<std::uint32_t>{PKT_FAV_CREATE, PKT_FAV_LOAD}));
  // The load's reply fills the list and leaves the guest's "Create OK".
  Receive(BuildFavLoadReply(0, {}));
  EXPECT_EQ(fav().m_message, u"Favorite 'Ann' Create OK\n");
  // A load of the guest's own says what it loaded.
  fav().Load(u"Ann");
  const std::vector<std::uint32_t> one = {12};
  Receive(BuildFavLoadReply(0, one));
  EXPECT_EQ(fav().m_message, u"Favorite 'Ann' Load 1 Song(s) OK");
  // The result codes run opposite ways: for a create 1 is success and 0 is the error, while for a
  // load or a save 0 is success.
  Receive(BuildFavCreateReply(0));
  EXPECT_EQ(fav().m_message, u"Favorite 'Ann' Create ERROR\n");
}

TEST_F(FavouritesTest, AddedSongsFollowTheOldListOnSave) {
  BringUp();
  fav().Load(u"Ann");
  // The message counts every non-zero slot, here 11, 12 and 99, hence 3. CombinedList stops at the
  // first 0 and returns two songs, so the 99 behind the gap is counted but not listed.
  std::vector<std::uint32_t> songs = {11, 12, 0, 99};  // the list ends at the first 0
  Receive(BuildFavLoadReply(0, songs));
  EXPECT_EQ(fav().m_message, u"Favorite 'Ann' Load 3 Song(s) OK");
  EXPECT_EQ(fav().CombinedList(), (std::vector<std::uint32_t>{11, 12}));

  // The song number is taken from the line's leading digits, "000021" giving 21. The customer is
  // the third field of the second argument: Ann is the current list, and an empty name also goes
  // to the current list, so neither call needs a load.
  fav().Add(u"000021|T|A|f|p|B", u"(0,0,Ann)");
  fav().Add(u"000022|T|A|f|p|B", u"(1,-1,)");
  EXPECT_EQ(fav().CombinedList(), (std::vector<std::uint32_t>{11, 12, 21, 22}));
  shared->sent.clear();
  fav().Save(u"Ann");
  ASSERT_EQ(SentCodes(*shared), std::vector<std::uint32_t>{PKT_FAV_SAVE});
  FavSaveRequest save;
  ASSERT_EQ(ParseFavSave(shared->sent[0], &save), ParseResult::kOk);
  EXPECT_EQ(save.name, u"Ann");
  // Added songs are written straight after the last listed one, into slots 2 and 3. The stale 99
  // that sat in slot 3 is overwritten by 22, and the next slot is 0, which ends the list.
  EXPECT_EQ(save.songs[2], 21u);
  EXPECT_EQ(save.songs[3], 22u);
  EXPECT_EQ(save.songs[4], 0u);
  // The added songs are merged when the request goes out, before any reply. The count of 4 in the
  // reply's message is therefore two old songs plus two added ones.
  EXPECT_TRUE(fav().m_added.empty());
  Receive(BuildFavSaveReply(0));
  EXPECT_EQ(fav().m_message, u"Favorite 'Ann' Save 4 Song(s) OK");
  Receive(BuildFavSaveLongReply(3));
  EXPECT_EQ(fav().m_message, u"Favorite 'Ann' Save ERROR\n");
}

TEST_F(FavouritesTest, AddForAnotherCustomerLoadsTheirList) {
  BringUp();
  fav().m_currentName = u"Ann";
  fav().Add(u"000021|T", u"(0,0,Bob)");
  ASSERT_EQ(SentCodes(*shared), std::vector<std::uint32_t>{PKT_FAV_LOAD});
  EXPECT_EQ(SentName(0), u"Bob");
  // Unlike a direct Load, which renames the current list at once, this path leaves Ann in place
  // and notes Bob only as the last requested name.
  EXPECT_EQ(fav().m_currentName, u"Ann");
  EXPECT_EQ(fav().m_lastRequestedName, u"Bob");
}

TEST_F(FavouritesTest, NotFoundRepliesAndThePing) {
  BringUp();
  fav().m_currentName = u"Ann";
  // The ping goes out through the link, not through the store's Load, so the not-found reply to it
  // must leave the message empty. The same reply after Load(u"Zed") does show one.
  link.SendFavLoad(u"ping");
  Receive(BuildFavLoadReply(1, {}));
  EXPECT_TRUE(fav().m_message.empty());
  fav().Load(u"Zed");
  Receive(BuildFavLoadReply(1, {}));
  EXPECT_EQ(fav().m_message, u"Favorite 'Zed' not found !!!");
  std::vector<std::uint32_t> long_list(1000, 0);
  long_list[0] = 5;
  // The first and last of the 1000 slots are filled, so the count of 2 shows that the whole long
  // reply was read and that the zeros between do not stop the counting.
  long_list[999] = 6;
  Receive(BuildFavLoadLongReply(0, long_list));
  EXPECT_EQ(fav().m_message, u"Favorite 'Zed' Load 2 Song(s) OK");
  EXPECT_EQ(fav().m_slots[999], 6u);
}

TEST_F(FavouritesTest, RemoveClearAndMessageExpiry) {
  BringUp();
  fav().m_slots[0] = 1;
  fav().m_slots[1] = 2;
  fav().m_slots[2] = 3;
  fav().m_added = {7, 8};
  // Remove takes a zero-based position in the combined list: the slot songs come first, then the
  // added ones. With three slot songs, position 2 is the song 3.
  fav().Remove(2);  // the last slot entry
  EXPECT_EQ(fav().m_slots[2], 0u);
  EXPECT_EQ(fav().CombinedList(), (std::vector<std::uint32_t>{1, 2, 7, 8}));
  // Two slot songs are left, so positions 2 and 3 now mean the added songs 7 and 8.
  fav().Remove(3);  // the second added song
  EXPECT_EQ(fav().CombinedList(), (std::vector<std::uint32_t>{1, 2, 7}));
  fav().Remove(9);  // beyond: nothing
  EXPECT_EQ(fav().CombinedList(), (std::vector<std::uint32_t>{1, 2, 7}));
  // The slots behind the removed one must close up: a 0 left in slot 0 would end the list there
  // and hide song 2.
  fav().Remove(0);
  EXPECT_EQ(fav().CombinedList(), (std::vector<std::uint32_t>{2, 7}));

  fav().m_currentName = u"Ann";
  loop.SetTimer(kKeepAliveTimerId, kKeepAliveTimerMs);
  fav().Clear();
  // Two songs were left, 2 in a slot and 7 added, so the count is not the length of the combined
  // list. The message still carries the name that Clear then blanks.
  EXPECT_EQ(fav().m_message, u"Favorite 'Ann' Clear 1 Song(s)\n");
  EXPECT_TRUE(fav().CombinedList().empty());
  EXPECT_EQ(fav().m_currentName, u"");
  Turns();
  // Drops the notifications already delivered for the calls above, so that the last one seen below
  // comes from the expiry.
  router.seen.clear();
  // The message lasts 5000 ms: after four steps of 1000 it is still set, and the fifth reaches the
  // expiry and resets it to 0.
  for (int i = 0; i < 4; ++i) Advance(1000);
  EXPECT_NE(fav().m_messageExpiry, 0u);
  Advance(1000);
  EXPECT_EQ(fav().m_messageExpiry, 0u);
  Turns();
  ASSERT_FALSE(router.seen.empty());
  EXPECT_EQ(router.seen.back().message, WM_LIST_NOTIFY);
  EXPECT_EQ(router.seen.back().wparam, kListNotifyFavourites);
}

TEST_F(FavouritesTest, NamesLongerThanTheFieldAreCut) {
  BringUp();
  const std::u16string long_name = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  fav().Load(long_name);
  // The field keeps 20 units, so the 26 letters end at T. The stored name is cut as well as the
  // sent one, which keeps later name comparisons consistent.
  EXPECT_EQ(fav().m_currentName, u"ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(SentName(0), u"ABCDEFGHIJKLMNOPQRST");
  // The message names the list the player holds.
  Receive(BuildFavLoadReply(1, {}));
  EXPECT_EQ(fav().m_message, u"Favorite 'ABCDEFGHIJKLMNOPQRST' not found !!!");
  // A surrogate pair across the cut is left out whole.
  std::u16string pair_name(19, u'a');
  // The added character takes two UTF-16 units, giving 21. A plain cut at 20 would keep the first
  // half alone, so the result is 19 units long.
  pair_name += u"\U0001F3A4";
  EXPECT_EQ(CutListName(pair_name), std::u16string(19, u'a'));
  // A customer whose long name cuts to the current list: no load.
  shared->sent.clear();
  fav().Add(u"000001|x", u"(0,0,ABCDEFGHIJKLMNOPQRSTUVW)");
  EXPECT_TRUE(shared->sent.empty());
}

TEST_F(FavouritesTest, RowsRebuiltFromTheCombinedList) {
  host.catalogue.lines = {u"000001|One|A1|f|p|B1", u"000002|Two|A2|f|p|B2"};
  fav().m_slots[0] = 2;
  // The rows follow the combined order 2, 1, 5, not the catalogue order. Song 5 is not in the
  // catalogue, so its row keeps the number and has empty title, artist and album.
  fav().m_added = {1, 5};
  host.page_mode = kPageModeFavourites;
  link.OnMessage({WM_LIST_NOTIFY, kListNotifyFavourites, 0});
  EXPECT_EQ(view.favourites_list,
            (std::vector<std::u16string>{u"000002|Two|A2 - B2", u"000001|One|A1 - B1", u"000005|| - "}));
  EXPECT_EQ(host.favourites_refreshed, 1);
}

// Encodes text as a UTF-16 little-endian file with its byte order mark: u'A' (0x0041) becomes the
// bytes 41 00. Working byte by byte keeps the result independent of the machine's byte order.
std::string Utf16(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

TEST_F(FavouritesTest, SharedFavouritesFilteredByLanguageAndKeptInTheTempFolder) {
  platform::Env* env = platform::CurrentEnv();
  env->CreateFolder(TempIndexFolder());
  env->WriteFileAtomic(JoinPath(TempIndexFolder(), "eng_index.txt"),
                       Utf16(u"\r\n000001|Hello|Adele|f|p|25|c|i|lang=eng\r\n000002|Yes|Band|f|p|X|c|i|lang=eng\r\n"));
  env->WriteFileAtomic(JoinPath(TempIndexFolder(), "kor_index.txt"),
                       Utf16(u"000009|Arirang|Folk|f|p|Old|c|i|lang=kor\r\n"));
  // Lines name a song by title, artist and file (fields 2 to 4).
  // An index file outside the temp folder that a crafted line would name.
  env->WriteFileAtomic(box.Data("evil_index.txt"), Utf16(u"000666|Hello|Adele|f|p|25|c|i|lang=eng\r\n"));
  // Six cases in one file: a language with leading spaces, capitals and a trailing comment still
  // matches; a blank line is skipped; kor matches; a path used as a language is refused; jpn has
  // no index file; and the last eng line names no indexed song.
  env->WriteFileAtomic(box.Data("favorite.txt"),
                       Utf16(u"  ENG|x|Hello|Adele|f;comment  \r\n\r\nkor|x|Arirang|Folk|f\r\n"
                             u"../evil|x|Hello|Adele|f\r\njpn|x|No|Such|File\r\neng|x|Not|There|f\r\n"));
  host.catalogue.lines = {u"000001|Hello|Adele|f|p|25"};
  link.LoadSharedFavourites();  // no curl: the file already there is read
  Turns();
  // The rows come from the index files, which carry the lang= field, and not from the shorter
  // catalogue line for the same song.
  EXPECT_EQ(view.shared_favourites_list, (std::vector<std::u16string>{u"000001|Hello|Adele|f|p|25|c|i|lang=eng",
                                                                      u"000009|Arirang|Folk|f|p|Old|c|i|lang=kor"}));
  EXPECT_EQ(view.favourites_list.size(), 2u);
  EXPECT_EQ(host.shared_shown, 1);
  EXPECT_NE(box.LogText().find("language '../evil' refused"), std::string::npos);

  // The first load ran with no language set by the test and showed both songs; with kor selected,
  // the displayed list narrows to the Korean one.
  host.selected_language = u"kor";
  link.LoadSharedFavourites();
  Turns();
  EXPECT_EQ(view.favourites_list, std::vector<std::u16string>{u"000009|Arirang|Folk|f|p|Old|c|i|lang=kor"});
}

}  // namespace
