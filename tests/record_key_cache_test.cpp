#include "catalogue/record_key_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/jump_table.h"
#include "catalogue/record_groups.h"
#include "catalogue/song_record.h"

namespace {

using std::u16string;

// Fields drawn from few values so that equal keys, case-only differences,
// sort prefixes mixed with plain texts (the cyclic part of the ordering), a
// leading U+FEFF and shared long starts all come up often.
u16string Pick(std::mt19937& rng, std::initializer_list<const char16_t*> values) {
  return *(values.begin() + rng() % values.size());
}

std::shared_ptr<RecordStore> MixedStore(unsigned seed, int n) {
  std::mt19937 rng(seed);
  auto store = std::make_shared<RecordStore>();
  for (int i = 0; i < n; ++i) {
    const auto text = [&] {
      return Pick(rng, {u"<2>b", u"<10>a", u"<2>Z", u"<x", u" <3>q", u"a", u"A", u"b", u"", u"1999", u"\uFEFFb",
                        u"abcdefghijklmnop", u"ABCDEFGHIJKLMNOq", u"z", u"<1>", u"<03>C"});
    };
    u16string r = Pick(rng, {u"000001", u"000002", u"000010", u"12"});
    for (const u16string& f : {text(), text(), Pick(rng, {u"S.mp3;1", u"s.wma", u"a;b.c", u""}), u16string(u"p"),
                               Pick(rng, {u"x", u"X", u"x-y", u"", u"\uFEFFx"}), Pick(rng, {u"(m)", u"a(b)(c)", u""}),
                               Pick(rng, {u"1-rock-1999", u"2-Pop", u"", u"-"})}) {
      r += u'|';
      r += f;
    }
    if (rng() % 4) r += u"|lang=eng";
    store->Add(r);
  }
  return store;
}

std::vector<std::uint32_t> Shuffled(std::size_t n, unsigned seed) {
  std::vector<std::uint32_t> ids(n);
  for (std::uint32_t i = 0; i < n; ++i) ids[i] = i;
  std::shuffle(ids.begin(), ids.end(), std::mt19937(seed));
  return ids;
}

// The cached sort must give exactly the plain sort's order, for every key
// code the builder uses, both directions, whole lists and slices, large
// enough for the radix path and small enough for the merge sort.
TEST(RecordKeyCacheTest, SortsExactlyAsThePlainSort) {
  for (int n : {3, 50, 700}) {
    auto store = MixedStore(static_cast<unsigned>(n), n);
    auto cache = std::make_shared<RecordKeyCache>(store);
    for (int key_code : {0, 1, 2, 3, 5, 6, 7, 8, 23, 39}) {
      for (bool ascending : {true, false}) {
        RecordRefList plain(store), cached(store);
        plain.ids() = cached.ids() = Shuffled(store->size(), static_cast<unsigned>(key_code + n));
        cached.SetKeyCache(cache);
        plain.Sort(key_code, ascending);
        cached.Sort(key_code, ascending);
        EXPECT_EQ(plain.ids(), cached.ids()) << "n " << n << " key " << key_code << " asc " << ascending;
        plain.SortRange(1, n / 2, song_record::kKeyTitle, ascending);
        cached.SortRange(1, n / 2, song_record::kKeyTitle, ascending);
        EXPECT_EQ(plain.ids(), cached.ids()) << "slice, n " << n << " key " << key_code;
      }
    }
  }
}

TEST(RecordKeyCacheTest, GroupsAndInitialsAsThePlainBuilders) {
  auto store = MixedStore(9, 600);
  auto cache = std::make_shared<RecordKeyCache>(store);
  for (auto [kind, code] : {std::pair{GroupKind::kArtist, 5}, std::pair{GroupKind::kAlbum, 5},
                            std::pair{GroupKind::kAlbum, 23}, std::pair{GroupKind::kAlbum, 39}}) {
    RecordRefList plain(store), cached(store);
    plain.ids() = cached.ids() = Shuffled(store->size(), 3);
    cached.SetKeyCache(cache);
    const int sort_code = kind == GroupKind::kArtist ? 2 : code;
    plain.Sort(sort_code, true);
    cached.Sort(sort_code, true);
    TextLineList plain_groups, cached_groups;
    BuildRecordGroups(&plain, kind, code, &plain_groups);
    ASSERT_TRUE(cache->BuildGroups(&cached, kind, code, &cached_groups));
    EXPECT_EQ(plain.ids(), cached.ids());
    ASSERT_EQ(plain_groups.size(), cached_groups.size());
    for (std::size_t i = 0; i < plain_groups.size(); ++i) EXPECT_EQ(plain_groups.at(i), cached_groups.at(i));

    TextLineList plain_jumps, cached_jumps;
    BuildJumpTable(plain, JumpTableMode::kInitials, 0, plain.size(), 0, &plain_jumps);
    ASSERT_TRUE(cache->BuildInitialsJumpTable(cached, &cached_jumps));
    ASSERT_EQ(plain_jumps.size(), cached_jumps.size());
    for (std::size_t i = 0; i < plain_jumps.size(); ++i) EXPECT_EQ(plain_jumps.at(i), cached_jumps.at(i));
  }
}

// Ids that are not records of the store (entries of a list sized before it
// was filled) leave the cache out: the plain sort runs.
TEST(RecordKeyCacheTest, EmptyEntriesFallBackToThePlainSort) {
  auto store = MixedStore(4, 20);
  auto cache = std::make_shared<RecordKeyCache>(store);
  std::vector<std::uint32_t> ids = Shuffled(store->size(), 1);
  ids.push_back(RecordRefList::kEmptyEntry);
  std::vector<std::uint32_t> before = ids;
  EXPECT_FALSE(cache->SortRange(&ids, 0, ids.size(), 1, true));
  EXPECT_EQ(ids, before);
  RecordRefList plain(store), cached(store);
  plain.ids() = cached.ids() = before;
  cached.SetKeyCache(cache);
  plain.Sort(1, true);
  cached.Sort(1, true);
  EXPECT_EQ(plain.ids(), cached.ids());
}

}  // namespace
