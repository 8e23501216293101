/*
 * Replaces repeated text comparisons by integer ones: every record gets a rank per key code and a
 * class number per group key, held in vectors indexed by record id. FindSeparators records where
 * the fields lie, FieldOf cuts them, and MakeKeys and MakeGroupClasses turn them into numbers that
 * KeysFor and GroupClassesFor cache under mu_. SortRange, BuildGroups and BuildInitialsJumpTable
 * then work on ids and those numbers. The vectors have the store's size at the time they are made,
 * so each of these three checks the ids with AllRecords before indexing.
 */
#include "catalogue/record_key_cache.h"

#include <algorithm>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/work_threads.h"
#include "catalogue/jump_table.h"
#include "catalogue/record_order.h"
#include "catalogue/song_record.h"

namespace {

constexpr int kFieldCount = 16;  // low four bits of a key code
// The top bit tells a prefix number of 0 from no prefix at all. Between two prefixed values the
// bit is equal, so comparing the whole words compares the numbers.
constexpr std::uint64_t kPrefixed = 1ull << 63;
// Below this many entries the merge sort is as quick as the radix passes.
constexpr std::size_t kRadixMinimum = 64;
// Ranks below 2048 need one pass, ranks below 4194304 two, and a full 32-bit rank three.
constexpr unsigned kRadixBits = 11;
constexpr std::size_t kRadixBuckets = std::size_t{1} << kRadixBits;
constexpr std::size_t kUnitsPerWord = 4;
constexpr std::size_t kPackedWords = 3;

// This must agree with the folding in CompareSortKeyTexts: folding more here would give one rank
// to values that the comparison tells apart.
bool FoldsCase(int key_code) {
  const int field = key_code % kFieldCount;
  return field == song_record::kTitle || field == song_record::kArtist || field == song_record::kAlbum;
}

bool MayHavePrefix(int key_code) {
  const int field = key_code % kFieldCount;
  return field == song_record::kTitle || field == song_record::kArtist;
}

constexpr char16_t FoldUnit(char16_t c, bool fold) {
  return (fold && c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

bool EqualTexts(std::u16string_view a, std::u16string_view b, bool fold) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;  // an empty view may hold no pointer at all
  // Repeated values are mostly the very same units.
  if (std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0) return true;
  if (!fold) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldUnit(a[i], fold) != FoldUnit(b[i], fold)) return false;
  }
  return true;
}

// Folds exactly as EqualTexts does, because two equal texts with different hashes would end up in
// two classes. The last step mixes high bits into the low ones, which choose the slot.
std::uint64_t HashText(std::u16string_view text, bool fold) {
  std::uint64_t h = 0x243F6A8885A308D3ull ^ text.size();
  for (char16_t c : text) {
    h = (h ^ FoldUnit(c, fold)) * 0x100000001B3ull;
  }
  return h ^ (h >> 31);
}

// Numbers the distinct texts of texts (equal, letter case folded when fold,
// means one class) in order of first appearance; returns the class of each
// and fills the first index of each class.
template <typename TextOf>
std::vector<std::uint32_t> EqualTextClasses(std::size_t n, TextOf&& text_of, bool fold,
                                            std::vector<std::uint32_t>* first_of_class) {
  std::vector<std::uint32_t> class_of(n);
  first_of_class->clear();
  // A power of two lets a mask replace the remainder, and at least 2 * n slots keep the table no
  // more than half full, so a probe always reaches a free slot. For n = 100 this gives 256.
  std::size_t slots = 16;
  while (slots < n * 2) slots *= 2;
  // Each slot: the hash's high 32 bits above the class number, so that a
  // probe reads one word and compares texts only when the hashes agree.
  constexpr std::uint64_t kFree = UINT64_MAX;
  std::vector<std::uint64_t> table(slots, kFree);
  std::vector<std::u16string_view> class_text;  // the first text of each class, at hand
  for (std::size_t i = 0; i < n; ++i) {
    const std::u16string_view text = text_of(i);
    const std::uint64_t h = HashText(text, fold);
    const std::uint64_t tag = h & 0xFFFFFFFF00000000ull;
    std::size_t slot = static_cast<std::size_t>(h) & (slots - 1);
    for (;;) {
      const std::uint64_t entry = table[slot];
      if (entry == kFree) {
        const auto c = static_cast<std::uint32_t>(first_of_class->size());
        // The class number is below n and so never UINT32_MAX, which keeps a used entry from
        // looking like kFree.
        table[slot] = tag | c;
        class_of[i] = c;
        first_of_class->push_back(static_cast<std::uint32_t>(i));
        class_text.push_back(text);
        break;
      }
      const auto c = static_cast<std::uint32_t>(entry);
      if ((entry & 0xFFFFFFFF00000000ull) == tag && EqualTexts(class_text[c], text, fold)) {
        class_of[i] = c;
        break;
      }
      // The slot belongs to another text, so the probe moves to the next one and wraps at the end
      // of the table.
      slot = (slot + 1) & (slots - 1);
    }
  }
  return class_of;
}

// Carries the keys along with the id, so that sorting needs no further look-ups in the per-record
// vectors.
struct Item {
  std::uint64_t number;
  std::uint32_t rank;
  std::uint32_t id;
};

// Stable LSD radix sort of (rank, id) pairs by rank.
void RadixSortByRank(std::vector<Item>* items, std::uint32_t max_rank) {
  std::vector<Item> other(items->size());
  // The test on shift 0 makes one pass run even when max_rank is 0. A max_rank of 5000 takes two
  // passes, since 5000 >> 11 is 2 and 5000 >> 22 is 0.
  for (unsigned shift = 0; shift == 0 || (max_rank >> shift) != 0; shift += kRadixBits) {
    std::size_t counts[kRadixBuckets + 1] = {};
    // Counting one place higher makes the running sum below give each bucket's start. Digits 1, 0,
    // 1 give starts 0 for bucket 0 and 1 for bucket 1; each start then moves on as items are
    // placed, which keeps equal digits in their old order.
    for (const Item& item : *items) ++counts[((item.rank >> shift) & (kRadixBuckets - 1)) + 1];
    for (std::size_t b = 1; b <= kRadixBuckets; ++b) counts[b] += counts[b - 1];
    for (const Item& item : *items) other[counts[(item.rank >> shift) & (kRadixBuckets - 1)]++] = item;
    items->swap(other);
    // After the pass at shift 22 the next shift would be 33, and shifting a 32-bit value that far
    // is undefined.
    if (shift + kRadixBits >= 32) break;
  }
}

}  // namespace

RecordKeyCache::RecordKeyCache(std::shared_ptr<const RecordStore> store) : store_(std::move(store)) {}

// Shares its flag with FieldOf, so the pass over the store runs once whichever is called first,
// and a thread arriving meanwhile waits for it.
void RecordKeyCache::PrepareFields() {
  std::call_once(separators_once_, [this] { FindSeparators(); });
}

void RecordKeyCache::Prepare(std::span<const int> key_codes, std::span<const int> album_key_codes) {
  PrepareFields();
  // Each once: two threads asked for the same keys would both find them.
  auto distinct = [](std::span<const int> in) {
    std::vector<int> out;
    for (int code : in) {
      if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
    }
    return out;
  };
  const std::vector<int> codes = distinct(key_codes);
  const std::vector<int> album_codes = distinct(album_key_codes);
  // The longest first, so that the threads end together: titles (the most
  // distinct values), albums, numbers, then the rest.
  struct Task {
    int order;
    std::function<void()> run;
  };
  std::vector<Task> tasks;
  for (int code : codes) {
    const int field = code % kFieldCount;
    const int order = field == song_record::kTitle ? 0 : field == song_record::kAlbum ? 1 : field == 0 ? 3 : 5;
    // The returned reference is dropped: the call is made to fill the cache. The code is captured
    // by value because the task runs after this loop has ended.
    tasks.push_back({order, [this, code] { KeysFor(code); }});
  }
  for (int code : album_codes) tasks.push_back({2, [this, code] { GroupClassesFor(GroupKind::kAlbum, code); }});
  tasks.push_back({4, [this] { GroupClassesFor(GroupKind::kArtist, 0); }});
  tasks.push_back({6, [this] { TitleInitials(); }});
  std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) { return a.order < b.order; });
  ParallelFor(tasks.size(), [&](std::size_t i) { tasks[i].run(); });
}

// The returned reference stays valid while the cache lives: codes_ holds pointers, so its growth
// moves those and not the CodeKeys, and no entry is removed or changed.
const RecordKeyCache::CodeKeys& RecordKeyCache::KeysFor(int key_code) {
  auto find = [&]() -> const CodeKeys* {
    for (const auto& keys : codes_) {
      if (keys->key_code == key_code) return keys.get();
    }
    return nullptr;
  };
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (const CodeKeys* keys = find()) return *keys;
  }
  // Found without the lock, so that other key codes are found meanwhile; a
  // thread that found the same one first wins.
  std::unique_ptr<CodeKeys> made = MakeKeys(key_code);
  std::lock_guard<std::mutex> lock(mu_);
  // Another thread may have added the same key code since the first look. Without this second look
  // the list would get duplicates; the set made here is simply freed.
  if (const CodeKeys* keys = find()) return *keys;
  codes_.push_back(std::move(made));
  return *codes_.back();
}

// Builds the ranks in four steps: a sort key per record, classes of equal texts, a sort of one
// text per class, and the class's place in that order written back to each of its records. Texts
// "b", "a", "b" form classes 0, 1, 0; sorted, class 1 comes first, so the ranks are 1, 0, 1.
std::unique_ptr<RecordKeyCache::CodeKeys> RecordKeyCache::MakeKeys(int key_code) {
  auto keys = std::make_unique<CodeKeys>();
  keys->key_code = key_code;
  const std::size_t n = store_->size();
  std::vector<RecordSortKey> sort_keys;
  sort_keys.reserve(n);
  const int field = key_code % kFieldCount;
  for (std::uint32_t id = 0; id < n; ++id) {
    // For the language field an empty view is passed in place of the cut field; the whole record
    // is handed over in either case.
    sort_keys.push_back(MakeRecordSortKey(
        store_->Get(id), field == song_record::kLang ? std::u16string_view() : FieldOf(id, field), key_code));
  }

  // Rank the values: ordered by the text comparison, equal values one rank.
  // Equal values are found first, so that only distinct ones are sorted. The
  // sort looks at the first units packed into words (folded as the
  // comparison folds them, missing units as 0, so word order is text order)
  // and at the texts themselves only where those are equal.
  const bool fold = FoldsCase(key_code);
  std::vector<std::uint32_t> first_of_class;
  const std::vector<std::uint32_t> class_of = EqualTextClasses(
      n, [&](std::size_t id) { return sort_keys[id].text; }, fold, &first_of_class);
  struct Packed {
    std::uint64_t words[kPackedWords];
    const RecordSortKey* key;  // the class's first
    std::uint32_t cls;
  };
  const std::size_t classes = first_of_class.size();
  std::vector<Packed> packed(classes);
  for (std::uint32_t c = 0; c < classes; ++c) {
    Packed& p = packed[c];
    p.cls = c;
    // Points into sort_keys, which must not grow from here on, or these pointers would dangle.
    p.key = &sort_keys[first_of_class[c]];
    const std::u16string_view text = p.key->text;
    for (std::size_t w = 0; w < kPackedWords; ++w) {
      std::uint64_t word = 0;
      for (std::size_t u = 0; u < kUnitsPerWord; ++u) {
        const std::size_t at = w * kUnitsPerWord + u;
        // The first unit ends up in the highest bits, so comparing words as integers compares
        // texts from the left: "A" is 0x0041000000000000 and sorts before "AB",
        // 0x0041004200000000.
        word = (word << 16) | FoldUnit(at < text.size() ? text[at] : char16_t{0}, fold);
      }
      p.words[w] = word;
    }
  }
  std::sort(packed.begin(), packed.end(), [&](const Packed& a, const Packed& b) {
    for (std::size_t w = 0; w < kPackedWords; ++w) {
      if (a.words[w] != b.words[w]) return a.words[w] < b.words[w];
    }
    // Reached when the first 12 units do not decide, as with two long titles that share their
    // beginning.
    return CompareSortKeyTexts(*a.key, *b.key, key_code) < 0;
  });
  std::vector<std::uint32_t> class_rank(classes);
  for (std::uint32_t r = 0; r < classes; ++r) class_rank[packed[r].cls] = r;
  keys->rank.resize(n);
  for (std::uint32_t id = 0; id < n; ++id) keys->rank[id] = class_rank[class_of[id]];

  // Other fields are ranked by text alone. When no record has a prefix, number stays empty, and
  // SortWithKeys reads that as 0 for every id.
  if (MayHavePrefix(key_code)) {
    bool any = false;
    std::vector<std::uint64_t> number(n, 0);
    for (std::uint32_t id = 0; id < n; ++id) {
      if (sort_keys[id].has_prefix) {
        number[id] = kPrefixed | sort_keys[id].prefix_number;
        any = true;
      }
    }
    if (any) keys->number = std::move(number);
  }
  return keys;
}

bool RecordKeyCache::SortRange(std::vector<std::uint32_t>* ids, std::size_t first, std::size_t count, int key_code,
                               bool ascending) {
  // Nothing to sort counts as success, so the caller does not repeat the work without the cache.
  // This test also keeps the subtraction below from wrapping, and a count past the end is cut to
  // what is left.
  if (first >= ids->size()) return true;
  count = std::min(count, ids->size() - first);
  if (count < 2) return true;
  if (!AllRecords(*ids, first, count)) return false;
  SortWithKeys(KeysFor(key_code), ids, first, count, ascending);
  return true;
}

// The range must lie inside *ids and its ids must be records of the store; nothing is checked
// here, so callers run AllRecords first. The sorting is done on a copy, and only the ids are
// written back.
void RecordKeyCache::SortWithKeys(const CodeKeys& keys, std::vector<std::uint32_t>* ids, std::size_t first,
                                  std::size_t count, bool ascending) {
  const auto begin = ids->begin() + static_cast<std::ptrdiff_t>(first);
  std::vector<Item> items(count);
  bool any_prefixed = false;
  std::uint32_t max_rank = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t id = begin[static_cast<std::ptrdiff_t>(i)];
    const std::uint64_t number = keys.number.empty() ? 0 : keys.number[id];
    items[i] = Item{number, keys.rank[id], id};
    any_prefixed = any_prefixed || number != 0;
    max_rank = std::max(max_rank, items[i].rank);
  }
  // Only prefixes inside this range matter, so a prefixed title elsewhere in the catalogue does
  // not rule out the radix sort for this slice.
  if (!any_prefixed && count >= kRadixMinimum) {
    // Ranks alone decide: a strict weak ordering, so any stable sort gives
    // the merge sort's order. Descending is ascending on reversed ranks.
    if (!ascending) {
      // With max_rank 9, rank 9 becomes 0 and 0 becomes 9, while equal ranks stay equal and keep
      // their order. Reversing a finished ascending list would turn the ties round as well.
      for (Item& item : items) item.rank = max_rank - item.rank;
    }
    RadixSortByRank(&items, max_rank);
  } else {
    // Both prefixed: the numbers decide; otherwise the ranks of the texts.
    std::stable_sort(items.begin(), items.end(), [ascending](const Item& x, const Item& y) {
      int result;
      // One rank per value cannot express this rule. Take x with number 1 and rank 5, y with
      // number 2 and rank 1, and z with no prefix and rank 3: x comes before y by number, y before
      // z and z before x by rank.
      if ((x.number & y.number & kPrefixed) != 0) {
        result = x.number == y.number ? 0 : (x.number < y.number ? -1 : 1);
      } else {
        result = x.rank == y.rank ? 0 : (x.rank < y.rank ? -1 : 1);
      }
      // Descending asks for result > 0 and not for the opposite of ascending, so equal items still
      // compare as equal and the stable sort leaves them in place.
      return ascending ? result < 0 : result > 0;
    });
  }
  for (std::size_t i = 0; i < count; ++i) begin[static_cast<std::ptrdiff_t>(i)] = items[i].id;
}

// Ids index the rank, class and initial vectors directly, so one id at or above the store's size
// would read past their end.
bool RecordKeyCache::AllRecords(const std::vector<std::uint32_t>& ids, std::size_t first, std::size_t count) const {
  const std::size_t n = store_->size();
  for (std::size_t i = first; i < first + count && i < ids.size(); ++i) {
    if (ids[i] >= n) return false;
  }
  return true;
}

const RecordKeyCache::GroupClasses& RecordKeyCache::GroupClassesFor(GroupKind kind, int album_key_code) {
  auto find = [&]() -> const GroupClasses* {
    for (const auto& g : groups_) {
      // The artist classes do not depend on the album key code, so one entry serves every request
      // for them.
      if (g->kind == kind && (kind == GroupKind::kArtist || g->album_key_code == album_key_code)) return g.get();
    }
    return nullptr;
  };
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (const GroupClasses* g = find()) return *g;
  }
  std::unique_ptr<GroupClasses> made = MakeGroupClasses(kind, album_key_code);
  std::lock_guard<std::mutex> lock(mu_);
  if (const GroupClasses* g = find()) return *g;
  groups_.push_back(std::move(made));
  return *groups_.back();
}

// Gives each record its group name and a class number, equal for names that differ only in the
// case of a to z, which is the rule BuildRecordGroups applies to neighbours.
std::unique_ptr<RecordKeyCache::GroupClasses> RecordKeyCache::MakeGroupClasses(GroupKind kind, int album_key_code) {
  auto g = std::make_unique<GroupClasses>();
  g->kind = kind;
  g->album_key_code = album_key_code;
  const std::size_t n = store_->size();
  const int field = GroupNameField(kind, album_key_code);
  g->name.resize(n);
  // Without a field, as for a negative album key code, all names stay empty and every record falls
  // into one class, so a list becomes a single group.
  if (field >= 0) {
    for (std::uint32_t id = 0; id < n; ++id) g->name[id] = GroupNameOfField(FieldOf(id, field), kind, album_key_code);
  }
  std::vector<std::uint32_t> first_of_class;
  g->class_of = EqualTextClasses(
      n, [&](std::size_t id) { return g->name[id]; }, true, &first_of_class);
  return g;
}

// Field n lies between separators n - 1 and n. In "12|ab|c" these are at 2 and 5, so field 1 is
// units 3 and 4, "ab"; field 2 runs from 6 to the end of the text; field 3 has no separator before
// it and is empty.
std::u16string_view RecordKeyCache::FieldOf(std::uint32_t id, int n) {
  const std::u16string_view text = store_->Get(id);
  // Falls back to searching the text when the table cannot answer: for fields outside 0 to 9, and
  // for texts so long that a position could clash with kNoSeparator.
  if (n < 0 || n >= kTableSeparators || text.size() >= kNoSeparator) return song_record::Field(text, n);
  std::call_once(separators_once_, [this] { FindSeparators(); });
  const std::uint32_t* at = &separators_[static_cast<std::size_t>(id) * kTableSeparators];
  std::size_t start = 0;
  if (n > 0) {
    if (at[n - 1] == kNoSeparator) return {};
    start = at[n - 1] + 1;
  }
  const std::size_t end = at[n] == kNoSeparator ? text.size() : at[n];
  return text.substr(start, end - start);
}

// Runs inside call_once on separators_once_, so it must not call FieldOf, which would enter the
// same flag again and never return.
void RecordKeyCache::FindSeparators() {
  const std::size_t n = store_->size();
  separators_.assign(n * kTableSeparators, kNoSeparator);
  for (std::uint32_t id = 0; id < n; ++id) {
    const std::u16string_view text = store_->Get(id);
    if (text.size() >= kNoSeparator) continue;
    std::uint32_t* at = &separators_[static_cast<std::size_t>(id) * kTableSeparators];
    int found = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i bar = _mm_set1_epi16(static_cast<short>(song_record::kSeparator));
    // Looks at eight units at a time. The bound keeps each load inside the text, and the loop ends
    // early once ten separators are known.
    for (; i + 8 <= text.size() && found < kTableSeparators; i += 8) {
      unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)), bar)));
      while (mask != 0 && found < kTableSeparators) {
        // The mask has two bits per unit: a separator in unit 3 sets bits 6 and 7, the lowest set
        // bit is 6, and half of that is 3. Both bits must be cleared, or the same separator would
        // be stored twice.
        at[found++] = static_cast<std::uint32_t>(i + (static_cast<unsigned>(__builtin_ctz(mask)) >> 1));
        mask &= mask - 1;
        mask &= mask - 1;  // both bytes of the unit
      }
    }
#endif
    // Takes the last units, fewer than eight, or the whole text where SSE2 is not available.
    for (; i < text.size() && found < kTableSeparators; ++i) {
      if (text[i] == song_record::kSeparator) at[found++] = static_cast<std::uint32_t>(i);
    }
  }
}

bool RecordKeyCache::BuildGroups(RecordRefList* list, GroupKind kind, int album_key_code, TextLineList* groups) {
  const std::vector<std::uint32_t>& ids = list->ids();
  const std::size_t n = ids.size();
  // Comes before anything is changed, so that on false the caller can build the groups another way
  // without finding half of the lines already added.
  if (!AllRecords(ids, 0, n)) return false;
  const GroupClasses& classes = GroupClassesFor(kind, album_key_code);
  const CodeKeys& title_keys = KeysFor(song_record::kKeyTitle);
  const std::vector<std::uint32_t>& class_of = classes.class_of;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < n; ++i) {
    // Class numbers are numbered by first appearance in the store and carry no order, so they are
    // compared for equality only.
    if (i == 0 || class_of[ids[i]] != class_of[ids[i - 1]]) starts.push_back(i);
  }
  for (std::size_t g = 0; g < starts.size(); ++g) {
    const std::size_t first = starts[g];
    const std::size_t count = (g + 1 < starts.size() ? starts[g + 1] : n) - first;
    // Must be done for all groups before the sorts below, which change ids[first] and with it the
    // spelling the line would show.
    groups->Add(FormatGroupLine(count, classes.name[ids[first]], first));
  }
  for (std::size_t g = 0; g < starts.size(); ++g) {
    const std::size_t first = starts[g];
    const std::size_t count = (g + 1 < starts.size() ? starts[g + 1] : n) - first;
    // Each sort stays within its own slice, so the start positions already written into the group
    // lines remain right.
    if (count >= 2) SortWithKeys(title_keys, &list->ids(), first, count, true);
  }
  return true;
}

bool RecordKeyCache::BuildInitialsJumpTable(const RecordRefList& list, TextLineList* target) {
  const std::vector<std::uint32_t>& ids = list.ids();
  if (!AllRecords(ids, 0, ids.size())) return false;
  const std::vector<char16_t>& initials = TitleInitials();
  char16_t previous = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const char16_t initial = initials[ids[i]];
    // The test for i == 0 gives the first record a line even if its initial is 0, the starting
    // value of previous. Initials A, A, B give lines for positions 0 and 2.
    if (i == 0 || initial != previous) target->Add(JumpLine(i, std::u16string_view(&initial, 1)));
    previous = initial;
  }
  return true;
}

const std::vector<char16_t>& RecordKeyCache::TitleInitials() {
  // Once call_once has returned, the vector is no longer changed and can be read without a lock.
  // FieldOf uses a different flag, so calling it in here does not block.
  std::call_once(initials_once_, [this] {
    title_initials_.resize(store_->size());
    for (std::uint32_t id = 0; id < store_->size(); ++id) {
      title_initials_[id] = JumpInitial(FieldOf(id, song_record::kTitle));
    }
  });
  return title_initials_;
}
