/*
 * Checks the string array that holds and sorts song records: the bounds of its list operations,
 * the resulting order, and that sorting moves the strings. Sort with arguments stores key and
 * direction in the array's members, and Sort without arguments reads them from there. All records
 * come from Title(), which gives them equal numbers and artists, so key 0 leaves their order alone
 * and key 1 orders them by title.
 */
#include "catalogue/sortable_string_array.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::u16string Title(const std::u16string& t) { return u"000001|" + t + u"|artist name long enough"; }

TEST(SortableStringArrayTest, ArrayOperations) {
  CSortableStringArray a;
  EXPECT_EQ(a.m_ascending, 1);
  EXPECT_EQ(a.m_keyCode, 0);
  EXPECT_EQ(a.Add(u"b"), 0);
  EXPECT_EQ(a.Add(u"d"), 1);
  a.InsertAt(1, u"c");
  a.InsertAt(0, u"a");
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[0], u"a");
  EXPECT_EQ(a.GetAt(2), u"c");
  EXPECT_EQ(a.GetAt(4), u"");
  EXPECT_EQ(a.GetAt(-1), u"");
  a.SetAt(3, u"D");
  a.SetAt(9, u"ignored");
  EXPECT_EQ(a[3], u"D");
  a.InsertAt(6, u"far");  // grows with empty strings first
  ASSERT_EQ(a.GetSize(), 7);
  EXPECT_EQ(a[4], u"");
  EXPECT_EQ(a[6], u"far");
  a.RemoveAt(4, 100);  // clamped to the end
  EXPECT_EQ(a.GetSize(), 4);
  a.RemoveAt(1);
  std::u16string joined;
  for (const auto& s : a) joined += s;
  EXPECT_EQ(joined, u"acD");
  a.RemoveAll();
  EXPECT_TRUE(a.IsEmpty());
}

TEST(SortableStringArrayTest, SortBindsKeyAndDirection) {
  CSortableStringArray a;
  for (const char16_t* t : {u"banana", u"Cherry", u"apple"}) a.Add(Title(t));
  a.Sort(1, true);
  EXPECT_EQ(a.m_keyCode, 1);
  EXPECT_EQ(a.m_ascending, 1);
  EXPECT_EQ(a[0], Title(u"apple"));
  // Case is ignored: by plain character codes the capital C would come first.
  EXPECT_EQ(a[2], Title(u"Cherry"));

  a.Sort(0, false);  // all song numbers equal: order kept
  EXPECT_EQ(a.m_ascending, 0);
  EXPECT_EQ(a[0], Title(u"apple"));

  a.m_keyCode = 1;
  a.Sort();  // descending, from the members
  EXPECT_EQ(a[0], Title(u"Cherry"));
  EXPECT_EQ(a[2], Title(u"apple"));

  // The number in angle brackets is compared by value, giving 1, 2, 10; as text, <10> would come
  // before <2>.
  CSortableStringArray p;
  for (const char16_t* t : {u"<10>Apple", u"<2>Zebra", u"<1>Mango"}) p.Add(Title(t));
  p.Sort(1, true);
  EXPECT_EQ(p[0], Title(u"<1>Mango"));
  EXPECT_EQ(p[2], Title(u"<10>Apple"));
}

TEST(SortableStringArrayTest, SortMovesStringsWithoutCopying) {
  CSortableStringArray a;
  for (int i = 0; i < 200; ++i) a.Add(Title(std::u16string(1, static_cast<char16_t>(u'z' - i % 26))));
  // Buffer addresses stand for the strings: the same set after sorting means none was copied. The
  // records are long enough that their text normally lies outside the string object.
  std::set<const char16_t*> before;
  for (const auto& s : a) before.insert(s.data());
  a.Sort(1, true);
  std::set<const char16_t*> after;
  for (const auto& s : a) after.insert(s.data());
  EXPECT_EQ(before, after);
  for (std::ptrdiff_t i = 1; i < a.GetSize(); ++i) EXPECT_LE(a[i - 1], a[i]);
}

}  // namespace
