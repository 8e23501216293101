/*
 * Checks how two records compare and how a list of them sorts, for the key codes that pick a
 * record's field or part of one. Small builders join fields with '|' into records whose one field
 * of interest varies. A table of pairs goes through CompareRecords by sign alone, then RecordLess
 * under std::stable_sort and SortedRecordOrder must agree on short lists with a clear order. A
 * large generated mix, for which no single right order exists, is held only to weaker promises.
 * The tests share no state, so their order doesn't matter.
 */
#include "catalogue/record_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/song_record.h"

namespace {

using std::u16string;
using std::u16string_view;

// Cuts a comparison result to -1, 0 or 1, so the table depends on its direction and not on its
// size.
int Sign(int v) { return (v > 0) - (v < 0); }

// A record with the given title, artist, file, album, ctrl and info.
u16string Rec(u16string_view number, u16string_view title = u"", u16string_view artist = u"", u16string_view file = u"",
              u16string_view album = u"", u16string_view ctrl = u"", u16string_view info = u"",
              u16string_view tail = u"") {
  // Every field after the number gets its '|' even when empty, which keeps later fields at their
  // positions: Rec(u"1") gives "1||||path|||".
  u16string r(number);
  for (u16string_view f : {title, artist, file, u16string_view(u"path"), album, ctrl, info}) {
    r += u'|';
    r += f;
  }
  // The tail is added as it stands, so a caller that wants another field must bring the separator,
  // as in "|lang=eng".
  r += tail;
  return r;
}

// This and the next five builders hold the other fields constant, so a pair built with the same
// one can differ only in the field under test.
u16string Title(u16string_view t) { return Rec(u"000001", t); }
u16string Artist(u16string_view a) { return Rec(u"000001", u"T", a); }
u16string File(u16string_view f) { return Rec(u"000001", u"T", u"A", f); }
u16string Album(u16string_view a) { return Rec(u"000001", u"T", u"A", u"f", a); }
u16string Ctrl(u16string_view c) { return Rec(u"000001", u"T", u"A", u"f", u"al", c); }
u16string Info(u16string_view i) { return Rec(u"000001", u"T", u"A", u"f", u"al", u"c", i); }

// One pair and its key code. Codes 7, 23 and 39 all read the info field: "03-Pop-1999" yields 03,
// Pop and 1999 in turn.
struct Case {
  const char* name;
  u16string a;
  u16string b;
  int key;
  int want;  // sign of the ascending comparison
};

TEST(RecordOrderTest, CasesAscendingAndDescending) {
  // Prefix numbers count only when both titles have one: "<2>Zebra" precedes "<10>Apple" since 2 <
  // 10, but against plain "Banana" the prefix is stripped and ZEBRA follows BANANA. Record numbers
  // compare as text, so "1000000" precedes "999999".
  const Case cases[] = {
      {"prefix numbers decide", Title(u"<2>Zebra"), Title(u"<10>Apple"), 1, -1},
      {"upper-cased titles", Title(u"Apple"), Title(u"banana"), 1, -1},
      {"case only differs", Title(u"apple"), Title(u"APPLE"), 1, 0},
      {"one prefix: stripped texts", Title(u"<2>Zebra"), Title(u"Banana"), 1, 1},
      {"stripped and trimmed", Title(u"<9>  Apple "), Title(u"apple"), 1, 0},
      {"equal prefix numbers end it", Title(u"<1>B"), Title(u"<1>A"), 1, 0},
      {"no digits count as 0", Title(u"<x>Foo"), Title(u"<>Bar"), 1, 0},
      {"digits then text", Title(u"<3a>Z"), Title(u"<12>A"), 1, -1},
      {"long digit runs saturate", Title(u"<99999999999999999999999999>A"), Title(u"<1>B"), 1, 1},
      {"huge runs do not wrap", Title(u"<18446744073709551617>A"), Title(u"<5>B"), 1, 1},
      {"'<' without '>' stays", Title(u"<5 Apple"), Title(u"Apple"), 1, -1},
      {"only a-z fold", Title(u"\u00e9"), Title(u"\u00c9"), 1, 1},
      {"artist prefix numbers", Artist(u"<2>Zed"), Artist(u"<10>Abba"), 2, -1},
      {"artist upper-cased", Artist(u"abba"), Artist(u"ABBB"), 2, -1},
      {"file before ; and .", File(u"Song.mp3;7"), File(u"Song.wma"), 3, 0},
      {"file keeps case", File(u"song.mp3"), File(u"Song.mp3"), 3, 1},
      {"other fields unchanged", Rec(u"1", u"", u"", u"", u"", u"", u"", u"|lang=eng|abc"),
       Rec(u"1", u"", u"", u"", u"", u"", u"", u"|lang=eng|ABD"), 9, 1},
      {"album upper-cased", Album(u"abc"), Album(u"ABD"), 5, -1},
      {"album keeps its prefix", Album(u"<1>Z"), Album(u"A"), 5, -1},
      {"memo", Ctrl(u"(Live) (2009)"), Ctrl(u"x(Acoustic)"), 6, 1},
      {"memo empty when cut", Ctrl(u"a(b(c)d"), Ctrl(u"(A)"), 6, -1},
      {"memo equal", Ctrl(u"(Live) (2009)"), Ctrl(u"[](Live)"), 6, 0},
      {"track", Info(u"03-Pop-1999"), Info(u"10-Rock-1980"), 7, -1},
      {"genre", Info(u"03-Pop-1999"), Info(u"10-Rock-1980"), 23, -1},
      {"year", Info(u"03-Pop-1999"), Info(u"10-Rock-1980"), 39, 1},
      {"missing sub-field", Info(u"03"), Info(u"03-A"), 23, -1},
      {"no lang= sorts as eng", Rec(u"1"), Rec(u"1", u"", u"", u"", u"", u"", u"", u"|lang=eng"), 8, 0},
      {"lang codes", Rec(u"1", u"", u"", u"", u"", u"", u"", u"|lang=kor"), Rec(u"1"), 8, 1},
      {"whole rest after lang=", Rec(u"1", u"", u"", u"", u"", u"", u"", u"|lang=chi|x"),
       Rec(u"1", u"", u"", u"", u"", u"", u"", u"|lang=chi"), 8, 1},
      {"lang trimmed", Rec(u"1", u"", u"", u"", u"", u"", u"", u"|lang= jpn "),
       Rec(u"1", u"", u"", u"", u"", u"", u"", u"|lang=jpn"), 8, 0},
      {"lang case-sensitive", Rec(u"1", u"", u"", u"", u"", u"", u"", u"|lang=ENG"), Rec(u"1"), 8, -1},
      {"numbers as text", Rec(u"1000000"), Rec(u"999999"), 0, -1},
      {"six digits in order", Rec(u"000010"), Rec(u"000009"), 0, 1},
      {"U+FEFF dropped", Rec(u"\ufeff000001"), Rec(u"000002"), 0, -1},
      {"U+FEFF after prefix strip", Title(u"<1>\ufeffB"), Title(u"A"), 1, 1},
      {"shorter first", Rec(u"00001"), Rec(u"000010"), 0, -1},
      {"equal first units, longer after", Title(u"abcd"), Title(u"ABCDE"), 1, -1},
      {"differs after four units", Title(u"ABCDx"), Title(u"abcdY"), 1, -1},
      {"a NUL unit is not the end", Title(u16string(u"AB\0", 3)), Title(u"ab"), 1, 1},
      {"ordinal above U+7FFF", Title(u"\uac00"), Title(u"\u8000"), 1, 1},
  };
  // Swapping the pair or the direction must each flip the sign. A want of 0 stays 0 in all three
  // checks, so equal keys are equal in descending order too.
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareRecords(c.a, c.b, c.key, true)), c.want) << c.name;
    EXPECT_EQ(Sign(CompareRecords(c.b, c.a, c.key, true)), -c.want) << c.name << " (swapped)";
    EXPECT_EQ(Sign(CompareRecords(c.a, c.b, c.key, false)), -c.want) << c.name << " (descending)";
  }
}

TEST(RecordOrderTest, RecordLessAndSortedOrder) {
  // Both lists are written in reverse of their sorted order, so the same expected positions serve
  // for each. Neither mixes prefixed with plain titles, which keeps the order free of cycles.
  std::vector<u16string> prefixed = {Title(u"<10>Apple"), Title(u"<2>Zebra"), Title(u"<1>Mango")};
  std::vector<u16string> plain = {Title(u"cherry"), Title(u"banana"), Title(u"Apple")};
  for (auto* list : {&prefixed, &plain}) {
    // The views point into the list's strings; sorting moves the views and leaves the records in
    // place for the comparisons below.
    std::vector<u16string_view> views(list->begin(), list->end());
    std::stable_sort(views.begin(), views.end(), RecordLess{1, true});
    EXPECT_EQ(views[0], (*list)[2]);
    EXPECT_EQ(views[1], (*list)[1]);
    EXPECT_EQ(views[2], (*list)[0]);
    // The result holds input positions, first in order first: "<1>Mango" stands at 2, "<2>Zebra"
    // at 1 and "<10>Apple" at 0.
    EXPECT_EQ(SortedRecordOrder(*list, 1, true), (std::vector<std::size_t>{2, 1, 0}));
    EXPECT_EQ(SortedRecordOrder(*list, 1, false), (std::vector<std::size_t>{0, 1, 2}));
  }
}

// The ordering is not a strict weak ordering (prefix numbers against texts
// form cycles); sorting a large mix must still stay in bounds, return a
// permutation and come out the same every time.
TEST(RecordOrderTest, CyclicMixSortsSafelyAndDeterministically) {
  // A fixed seed, with plain remainders instead of a library distribution, gives the same records
  // on each run.
  std::mt19937 rng(7);
  std::vector<u16string> records;
  for (int i = 0; i < 5000; ++i) {
    u16string title;
    // About half the titles get a one-digit prefix, which makes cycles possible: "<1>Zz" precedes
    // "<2>Aa" by number, "<2>Aa" precedes "Mm" by text, and "Mm" precedes "<1>Zz" by text.
    if (rng() % 2) title = u"<" + u16string(1, static_cast<char16_t>(u'0' + rng() % 10)) + u">";
    title += static_cast<char16_t>(u'A' + rng() % 26);
    title += static_cast<char16_t>(u'a' + rng() % 26);
    records.push_back(Title(title));
  }
  for (bool ascending : {true, false}) {
    const std::vector<std::size_t> order = SortedRecordOrder(records, 1, ascending);
    // Sorted, the positions must read 0, 1, 2 and on, so a repeated or skipped one shows up at
    // once.
    std::vector<std::size_t> seen = order;
    std::sort(seen.begin(), seen.end());
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i);
    // Two titles with the same digit compare equal whatever follows, so ties are common here and
    // must also fall the same way on a second run.
    EXPECT_EQ(order, SortedRecordOrder(records, 1, ascending));
  }
}

}  // namespace
