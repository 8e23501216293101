// The queue edits made to the local queue, and the reservation text read
// back as the sender reads it.
#include "features/popups/queue_item_popup.h"

#include <gtest/gtest.h>

#include "catalogue/phonetic_keys.h"
#include "catalogue/search_keyword.h"
#include "features/popups/reserve_popup.h"
#include "features/keyboard/search_box.h"

namespace {

std::vector<std::u16string> Queue() { return {u"000001|A", u"000002|B", u"000003|C"}; }

TEST(QueueItemPopupTest, EachOperationChangesTheLocalQueueAsThePlayerDoes) {
  struct Case {
    std::size_t position;
    int operation;
    std::vector<std::u16string> after;
  };
  const std::vector<Case> cases = {
      {1, kQueueDelete, {u"000001|A", u"000003|C"}},
      {1, kQueueUp, {u"000002|B", u"000001|A", u"000003|C"}},
      {0, kQueueUp, Queue()},  // the first stays first
      {1, kQueueDown, {u"000001|A", u"000003|C", u"000002|B"}},
      {2, kQueueDown, Queue()},  // the last stays last
      {2, kQueueTop, {u"000003|C", u"000001|A", u"000002|B"}},
      {0, kQueueBottom, {u"000002|B", u"000003|C", u"000001|A"}},
      {3, kQueueDelete, Queue()},  // outside the list
      {1, 9, Queue()},             // no such operation
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> q = Queue();
    ApplyQueueOperation(&q, c.position, c.operation);
    EXPECT_EQ(q, c.after) << c.position << " op " << c.operation;
  }
  EXPECT_EQ(QueueOperationOf(151), kQueueDelete);
  EXPECT_EQ(QueueOperationOf(174), kQueueBottom);
  EXPECT_EQ(QueueOperationOf(154), -1);  // Cancel
}

TEST(QueueItemPopupTest, AReservationIsReadBackAsTheSenderReadsIt) {
  EXPECT_EQ(ReservationText(-2, 3, u"Ann"), u"(-2,3,Ann)");
  const Reservation plain = ParseReservation(u"(-2,3,Ann)");
  EXPECT_EQ(plain.pitch, -2);
  EXPECT_EQ(plain.tempo, 3);
  EXPECT_EQ(plain.name, u"Ann");
  // A name with a comma is cut at it; every trailing ")" goes.
  const Reservation comma = ParseReservation(u"((1,0,Ann, Bob))");
  EXPECT_EQ(comma.pitch, 1);
  EXPECT_EQ(comma.name, u"Ann");
  EXPECT_EQ(ParseReservation(u"(0,0,Smile :))").name, u"Smile :");
  EXPECT_EQ(ParseReservation(u"").name, u"");
  EXPECT_EQ(SongNumberOf(u"001234|Title|Artist"), 1234u);
  EXPECT_EQ(SongNumberOf(u"Artist group"), 0u);
}

TEST(QueueItemPopupTest, TheTaiwanInputLanguageSearchesTypedAndBopomofoParts) {
  EXPECT_EQ(SearchBoxKeyword(u"abc", 0x0409), u"abc");
  std::u16string typed, bopomofo;
  SplitTypedAndBopomofo(u"ab\u3105\u3106", typed, bopomofo);
  EXPECT_EQ(SearchBoxKeyword(u"ab\u3105\u3106", kLangIdChineseTaiwan), typed + u"|" + bopomofo);
  EXPECT_EQ(SearchBoxKeyword(u"", kLangIdChineseTaiwan).find(u'|'), 0u);
}

}  // namespace
