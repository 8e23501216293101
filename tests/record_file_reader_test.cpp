// The record file reader on files larger than its pieces (a file's lines are
// found and matched piece by piece on several threads): lines cut at every
// kind of place by a piece's end must come out as a read of the whole file
// cuts them, each the record of the store with its text, on one thread or
// many.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/work_threads.h"
#include "catalogue/index_file_readers.h"
#include "catalogue/line_list.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "tests/support/index_files_fixture.h"
#include "tests/support/shell_sandbox.h"

namespace {

using std::u16string;
using test_support::Le;

const std::string kBom = "\xFF\xFE";
// The reader's piece: a file of n pieces' units is cut at each multiple.
constexpr std::size_t kPiece = std::size_t{1} << 18;

struct ThreadLimit {
  explicit ThreadLimit(unsigned limit) { SetWorkThreadLimit(limit); }
  ~ThreadLimit() { SetWorkThreadLimit(0); }
};

// The ids a line-by-line read gives: the store's record of each line's text,
// or the next new id (the store's records are all different).
std::vector<std::uint32_t> ExpectedIds(const RecordStore& store, const u16string& text) {
  std::map<u16string, std::uint32_t> id_of;
  for (std::uint32_t id = 0; id < store.size(); ++id) id_of.emplace(u16string(store.Get(id)), id);
  std::uint32_t next = static_cast<std::uint32_t>(store.size());
  std::vector<std::uint32_t> ids;
  SplitWholeFileLines(text, [&](std::u16string_view line) {
    auto [it, added] = id_of.emplace(u16string(line), next);
    if (added) ++next;
    ids.push_back(it->second);
  });
  return ids;
}

TEST(RecordFileReaderTest, LinesCutByAPieceEndAsAWholeRead) {
  test_support::ShellSandbox sandbox;
  platform::Env* env = platform::CurrentEnv();
  // The first file makes the store: short records "r<i>|..." of varied
  // length, some of them twice (one record each), over three pieces.
  u16string first;
  std::vector<u16string> records;
  for (int i = 0; i < 30000; ++i) {
    const u16string r =
        u"r" + platform::Utf8ToUtf16(std::to_string(i)) + u"|" + u16string(static_cast<std::size_t>(i % 23), u'x');
    records.push_back(r);
    first += r + u"\r\n";
    if (i % 1000 == 7) first += records[static_cast<std::size_t>(i / 2)] + u"\n";
  }
  const std::vector<std::uint32_t> first_ids = ExpectedIds(RecordStore(), first);
  struct Case {
    const char* name;
    std::size_t pad;   // units of a filler line so that the next line end falls here
    u16string at_cut;  // what stands at the piece's end
  };
  const Case cases[] = {
      {"CR LF across the cut", kPiece - 1, u"\r\n"},
      {"lone CR at the cut", kPiece - 1, u"\rr5|xxxxx\n"},
      {"LF just after the cut", kPiece, u"\n"},
      {"a line start at the cut", kPiece - 2, u"\r\n"},
      {"a line over a whole piece", kPiece - 2, u"\r\n" + u16string(kPiece + 7, u'y') + u"\r\n"},
  };
  for (unsigned threads : {1u, 8u}) {
    const ThreadLimit limit(threads);
    for (const Case& c : cases) {
      auto store = std::make_shared<RecordStore>();
      RecordFileReader reader(store);
      const std::string first_path = DataFolder("first.txt");
      ASSERT_TRUE(env->WriteFileAtomic(first_path, kBom + Le(first)));
      RecordRefList index;
      ASSERT_TRUE(reader.Read(first_path, &index, 0));
      EXPECT_TRUE(index.ids() == first_ids) << threads << " threads";
      ASSERT_EQ(store->size(), records.size());

      // Known records, then a filler line reaching the cut, the cut, more
      // known records and a new one twice, the last line without an end, the
      // whole exactly three pieces long (cut again at twice the piece).
      u16string text;
      for (int i = 0; i < 500; ++i) text += records[static_cast<std::size_t>((i * 7919) % 30000)] + u"\r\n";
      const std::size_t used = text.size() + 1;  // with the BOM
      if (c.pad > used) text += u16string(c.pad - used, u'z');
      text += c.at_cut;
      for (int i = 0; i < 5000; ++i) text += records[static_cast<std::size_t>((i * 104729) % 30000)] + u"\n";
      text += u"new|line\r\r\n" + records[3] + u"\rnew|line\n";
      while (text.size() + 1 + 64 < 3 * kPiece) text += records[text.size() % 30000] + u"\n";
      text += records[9] + u"\n";
      text += u16string(3 * kPiece - 1 - text.size(), u'w');  // exactly three pieces with the BOM
      const std::vector<std::uint32_t> expected = ExpectedIds(*store, text);
      const std::string path = DataFolder("second.txt");
      ASSERT_TRUE(env->WriteFileAtomic(path, kBom + Le(text) + "\x01"));  // and an odd byte
      RecordRefList list;
      ASSERT_TRUE(reader.Read(path, &list, 3));
      EXPECT_TRUE(list.ids() == expected)
          << c.name << ", " << threads << " threads: " << list.size() << " entries, " << expected.size() << " expected";
    }
  }
}

TEST(RecordFileReaderTest, ListSizedFromCountsAndBoundedByTheFile) {
  test_support::ShellSandbox sandbox;
  platform::Env* env = platform::CurrentEnv();
  auto store = std::make_shared<RecordStore>();
  RecordFileReader reader(store);
  ASSERT_TRUE(env->WriteFileAtomic(DataFolder("a.txt"), kBom + Le(u"1|A\r\n2|B\r\n")));
  ASSERT_TRUE(env->WriteFileAtomic(DataFolder("b.txt"), kBom + Le(u"2|B\r\n")));
  RecordRefList a, b, missing;
  ASSERT_TRUE(reader.Read(DataFolder("a.txt"), &a, 0));
  // A count above the file's lines leaves no empty entries, however large.
  for (std::int64_t count : {std::int64_t{3}, std::int64_t{1000000}}) {
    ASSERT_TRUE(reader.Read(DataFolder("b.txt"), &b, count));
    EXPECT_EQ(b.ids(), (std::vector<std::uint32_t>{1})) << count;
  }
  EXPECT_FALSE(reader.Read(DataFolder("missing.txt"), &missing, 5));
  EXPECT_TRUE(missing.empty());
}

}  // namespace
