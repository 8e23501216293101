#include "catalogue/index_file_readers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/stdio_file_ex.h"
#include "base/work_threads.h"
#include "catalogue/song_record.h"
#include "platform/env.h"
#include "platform/memory_advice.h"

namespace {

static_assert(std::endian::native == std::endian::little, "index files are read as UTF-16LE in place");

constexpr char16_t kByteOrderMark = 0xFEFF;
// A whole file is read in parts of this many bytes, at once.
constexpr std::size_t kReadPartBytes = std::size_t{8} << 20;
constexpr std::size_t kCountsPrefixUnits = 3;

// A file's bytes as UTF-16 units, read straight into a new buffer of its
// size (the index files are UTF-16LE; this host is little-endian) of
// *capacity_units units and one more for a terminator. A large file is read
// in parts at once on several threads (each with its own handle), so that it
// is copied, and its buffer's pages made present, by several cores.
bool ReadUnits(const std::string& path, std::unique_ptr<char16_t[]>* buffer, std::size_t* capacity_units,
               std::size_t* units) {
  buffer->reset();
  *capacity_units = 0;
  platform::Env* env = platform::CurrentEnv();
  std::unique_ptr<platform::File> file = env->OpenFile(path, platform::OpenMode::kRead);
  if (!file) return false;
  const std::int64_t size = file->Seek(0, platform::SeekOrigin::kEnd);
  if (size < 0 || file->Seek(0, platform::SeekOrigin::kBegin) != 0) return false;
  const std::size_t capacity = static_cast<std::size_t>(size) / 2;
  buffer->reset(new (std::nothrow) char16_t[capacity + 1]);
  if (!*buffer) return false;
  *capacity_units = capacity;
  if (capacity * 2 >= kReadPartBytes) platform::PrepareBufferForFilling(buffer->get(), capacity * 2);
  char* bytes = reinterpret_cast<char*>(buffer->get());
  const std::size_t want = capacity * 2;
  const std::size_t parts = std::max<std::size_t>(1, (want + kReadPartBytes - 1) / kReadPartBytes);
  std::vector<std::size_t> got(parts, 0);
  std::vector<char> failed(parts, 0);
  ParallelFor(parts, [&](std::size_t k) {
    const std::size_t begin = k * kReadPartBytes;
    const std::size_t end = std::min(want, begin + kReadPartBytes);
    std::unique_ptr<platform::File> own;
    platform::File* f = file.get();
    if (k > 0) {
      own = env->OpenFile(path, platform::OpenMode::kRead);
      if (!own || own->Seek(static_cast<std::int64_t>(begin), platform::SeekOrigin::kBegin) !=
                      static_cast<std::int64_t>(begin)) {
        failed[k] = 1;
        return;
      }
      f = own.get();
    }
    std::size_t at = begin;
    while (at < end) {
      const std::int64_t n = f->Read(bytes + at, end - at);
      if (n < 0) {
        failed[k] = 1;
        return;
      }
      if (n == 0) break;
      at += static_cast<std::size_t>(n);
    }
    got[k] = at - begin;
  });
  // The bytes up to the first part that came out short (a file cut while
  // read ends there, as one read to the end would find it).
  std::size_t total = 0;
  for (std::size_t k = 0; k < parts; ++k) {
    if (failed[k]) return false;
    total += got[k];
    if (got[k] < std::min(want, (k + 1) * kReadPartBytes) - k * kReadPartBytes) break;
  }
  *units = total / 2;
  return true;
}

// The first CR or LF in p[0, n); n when there is none.
std::size_t FindLineEnd(const char16_t* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i lf = _mm_set1_epi16(u'\n');
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == u'\r' || p[i] == u'\n') return i;
  }
  return n;
}

std::int64_t FileBytes(const std::string& path) { return platform::CurrentEnv()->FileSize(path); }

template <typename PlaceLine>
void SplitUnits(const char16_t* p, std::size_t n, PlaceLine&& place) {
  std::size_t i = 0;
  if (n > 0 && p[0] == kByteOrderMark) i = 1;
  while (i < n) {
    const std::size_t end = i + FindLineEnd(p + i, n - i);
    place(std::u16string_view(p + i, end - i));
    if (end == n) return;
    i = end + ((p[end] == u'\r' && end + 1 < n && p[end + 1] == u'\n') ? 2 : 1);
  }
}

bool EqualNoCaseAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// A line of a record file being read: where it starts, its length, and its
// LineHash.
struct FileLine {
  std::size_t at;
  std::size_t units;
  std::uint64_t hash;
};

// Lines ahead whose slot and record text are asked for early while matching.
constexpr std::size_t kSlotAhead = 16;
constexpr std::size_t kTextAhead = 6;
// Record files are cut into pieces of about this many units for the threads
// (several pieces per thread, so that they end together).
constexpr std::size_t kPieceUnits = std::size_t{1} << 18;

// Where the line holding unit `from` - 1 ends: the start of the next line
// (as SplitUnits steps from line to line), or n.
std::size_t NextLineStart(const char16_t* p, std::size_t n, std::size_t from) {
  if (from == 0) return 0;
  const std::size_t t = from - 1 + FindLineEnd(p + from - 1, n - (from - 1));
  if (t >= n) return n;
  return t + ((p[t] == u'\r' && t + 1 < n && p[t + 1] == u'\n') ? 2 : 1);
}

// Calls line(at, units) for each line starting in [begin, end) of p[0, n);
// begin is a line start, and so is end (or it is n).
template <typename Line>
void EachLine(const char16_t* p, std::size_t n, std::size_t begin, std::size_t end, Line&& line) {
  std::size_t at = begin;
  while (at < end) {
    const std::size_t stop = at + FindLineEnd(p + at, n - at);
    line(at, stop - at);
    if (stop == n) return;
    at = stop + ((p[stop] == u'\r' && stop + 1 < n && p[stop + 1] == u'\n') ? 2 : 1);
  }
}

// Lines are matched against records by a hash of their first kKeyUnits
// units (or all of a shorter line) and their length, then compared whole.
constexpr std::size_t kKeyUnits = 16;

std::uint64_t KeyHash(const char16_t* p, std::size_t k) {
  // k (at most kKeyUnits) goes in first, so that a short line and a longer
  // one with the same start differ.
  std::uint64_t h = 0x9E3779B97F4A7C15ull * (k + 1);
  std::size_t i = 0;
  for (; i + 4 <= k; i += 4) {
    std::uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  std::uint64_t tail = 0;
  for (; i < k; ++i) tail = (tail << 16) | p[i];
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  return h == 0 ? 1 : h;  // 0 stands for no hash
}

// The hash a line of n units (no CR or LF in it) is matched by.
std::uint64_t LineHash(const char16_t* p, std::size_t n) { return KeyHash(p, std::min(n, kKeyUnits)); }

}  // namespace

// The lines of a record file's text, found on several threads: the file is
// cut into pieces at line starts, each piece's lines counted, then placed.
// The same lines, in the same order, as SplitUnits gives.
class RecordFileReader::Lines {
 public:
  Lines(const char16_t* p, std::size_t units) {
    const std::size_t first = (units > 0 && p[0] == kByteOrderMark) ? 1 : 0;
    const std::size_t pieces = std::max<std::size_t>(1, units / kPieceUnits);
    std::vector<std::size_t> starts(pieces + 1, units);
    starts[0] = first;
    for (std::size_t k = 1; k < pieces; ++k) {
      starts[k] = std::max(starts[k - 1], NextLineStart(p, units, std::max(first, units / pieces * k)));
    }
    std::vector<std::size_t> counts(pieces, 0);
    ParallelFor(pieces, [&](std::size_t k) {
      std::size_t count = 0;
      EachLine(p, units, starts[k], starts[k + 1], [&](std::size_t, std::size_t) { ++count; });
      counts[k] = count;
    });
    std::vector<std::size_t> base(pieces + 1, 0);
    for (std::size_t k = 0; k < pieces; ++k) base[k + 1] = base[k] + counts[k];
    lines.resize(base[pieces]);
    ParallelFor(pieces, [&](std::size_t k) {
      FileLine* out = lines.data() + base[k];
      EachLine(p, units, starts[k], starts[k + 1], [&](std::size_t at, std::size_t n) {
        *out++ = FileLine{at, n, LineHash(p + at, n)};
      });
    });
  }

  std::vector<FileLine> lines;
};

// The records of a store that hold no line end, found by a line's first
// kKeyUnits units (or all of a shorter line) and its length. Records with a
// CR or LF inside can never equal a line and are left out. The table is cut
// into regions by the top bits of the hash, so that threads can fill and
// search regions at once; equal texts fall in one region, where they stand in
// the order they were put in (a lookup finds the first).
class RecordFileReader::Matcher {
 public:
  static constexpr std::size_t kCacheLine = 64;
  static constexpr std::size_t kPrefetchBytes = 512;
  static constexpr unsigned kRegionBits = 6;
  static constexpr std::size_t kRegions = std::size_t{1} << kRegionBits;

  explicit Matcher(const RecordStore& store) : store_(store), regions_(kRegions) {
    for (Region& region : regions_) region.slots.assign(kFirstSlots, Slot{});
    const std::size_t n = store.size();
    constexpr std::uint64_t kSkip = 0;  // a record with a line end (no real hash is 0 here: see KeyHash)
    std::vector<std::uint64_t> hash(n);
    constexpr std::size_t kIdsPerPiece = 8192;
    ParallelFor((n + kIdsPerPiece - 1) / kIdsPerPiece, [&](std::size_t piece) {
      const std::size_t end = std::min(n, (piece + 1) * kIdsPerPiece);
      for (std::size_t id = piece * kIdsPerPiece; id < end; ++id) {
        const std::u16string_view text = store.Get(static_cast<std::uint32_t>(id));
        hash[id] = FindLineEnd(text.data(), text.size()) == text.size()
                       ? KeyHash(text.data(), std::min(text.size(), kKeyUnits))
                       : kSkip;
      }
    });
    const std::vector<std::vector<std::uint32_t>> by_region = ByRegion(
        n, [&](std::size_t id) { return hash[id]; }, [&](std::size_t id) { return hash[id] != kSkip; });
    EachRegion(n, [&](std::size_t r) {
      for (std::uint32_t id : by_region[r]) {
        const std::u16string_view text = store.Get(id);
        RawInsert(regions_[r], text.data(), text.size(), id, hash[id]);
      }
    });
  }

  // A record without CR or LF, its LineHash given.
  void Insert(std::uint32_t id, std::uint64_t hash) {
    Region& region = regions_[RegionOf(hash)];
    if ((region.count + 1) * 2 > region.slots.size()) Grow(&region, region.count + 1);
    const std::u16string_view text = store_.Get(id);
    RawInsert(region, text.data(), text.size(), id, hash);
  }

  // The record for a whole line p[0, n) that holds no CR or LF, its LineHash
  // given; kNotFound when none.
  std::uint32_t MatchLine(const char16_t* p, std::size_t n, std::uint64_t hash) const {
    const Region& region = regions_[RegionOf(hash)];
    const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = region.slots.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask; region.slots[slot].id != kFree;
         slot = (slot + 1) & mask) {
      const Slot& s = region.slots[slot];
      if (s.tag != tag || s.units != n) continue;
      if (std::memcmp(s.text, p, n * sizeof(char16_t)) == 0) return s.id;
    }
    return RecordStore::kNotFound;
  }

  // Each line of a file matched on several threads: found[l] is the record
  // of lines[l], or kNotFound. Nothing is changed.
  void MatchAll(const char16_t* p, const std::vector<FileLine>& lines, std::vector<std::uint32_t>* found) const {
    constexpr std::size_t kLinesPerPiece = 4096;
    found->resize(lines.size());
    ParallelFor((lines.size() + kLinesPerPiece - 1) / kLinesPerPiece, [&](std::size_t piece) {
      const std::size_t begin = piece * kLinesPerPiece;
      const std::size_t end = std::min(lines.size(), begin + kLinesPerPiece);
      for (std::size_t l = begin; l < end; ++l) {
        if (l + kSlotAhead < end) PrefetchSlot(lines[l + kSlotAhead].hash);
        if (l + kTextAhead < end) PrefetchCandidate(lines[l + kTextAhead].hash);
        const FileLine& line = lines[l];
        (*found)[l] = MatchLine(p + line.at, line.units, line.hash);
      }
    });
  }

  // For a matcher that holds nothing yet: the lines of the file that will
  // become the store, put in on several threads. first[l] is the first line
  // with the text of line l (l itself for a text not seen before); only
  // those first lines are put in, each under its line number. Renumber then
  // gives them their record ids.
  void PutFirstLines(const char16_t* p, const std::vector<FileLine>& lines, std::vector<std::uint32_t>* first) {
    first->resize(lines.size());
    const std::vector<std::vector<std::uint32_t>> by_region = ByRegion(
        lines.size(), [&](std::size_t l) { return lines[l].hash; }, [](std::size_t) { return true; });
    EachRegion(lines.size(), [&](std::size_t r) {
      Region& region = regions_[r];
      const std::vector<std::uint32_t>& mine = by_region[r];
      for (std::size_t i = 0; i < mine.size(); ++i) {
        if (i + kSlotAhead < mine.size()) PrefetchSlot(lines[mine[i + kSlotAhead]].hash);
        const std::uint32_t l = mine[i];
        const FileLine& line = lines[l];
        const std::uint32_t earlier = MatchLine(p + line.at, line.units, line.hash);
        if (earlier != RecordStore::kNotFound) {
          (*first)[l] = earlier;
        } else {
          RawInsert(region, p + line.at, line.units, l, line.hash);
          (*first)[l] = l;
        }
      }
    });
  }

  // Every entry put in under a line number l takes id_of_line[l].
  void Renumber(const std::vector<std::uint32_t>& id_of_line) {
    EachRegion(id_of_line.size(), [&](std::size_t r) {
      for (Slot& s : regions_[r].slots) {
        if (s.id != kFree) s.id = id_of_line[s.id];
      }
    });
  }

 private:
  static constexpr std::uint32_t kFree = UINT32_MAX;
  static constexpr std::size_t kFirstSlots = 16;
  // The record's text is kept beside its id, so that a lookup reads the
  // slot and the text and nothing of the store.
  struct Slot {
    const char16_t* text = nullptr;
    std::size_t units = 0;
    std::uint32_t id = kFree;
    std::uint32_t tag = 0;
  };
  struct Region {
    std::vector<Slot> slots;
    std::size_t count = 0;
  };

  // body(r) for every region: on several threads when there are items
  // enough for that to pay.
  static void EachRegion(std::size_t items, const std::function<void(std::size_t)>& body) {
    constexpr std::size_t kParallelItems = 16384;
    if (items < kParallelItems) {
      for (std::size_t r = 0; r < kRegions; ++r) body(r);
    } else {
      ParallelFor(kRegions, body);
    }
  }

  static std::size_t RegionOf(std::uint64_t hash) { return static_cast<std::size_t>(hash >> (64 - kRegionBits)); }

  // The items [0, n) whose hash is wanted, by region, each region's in
  // ascending order; every region's table is made large enough for them
  // here, on the calling thread.
  template <typename HashOf, typename Wanted>
  std::vector<std::vector<std::uint32_t>> ByRegion(std::size_t n, HashOf&& hash_of, Wanted&& wanted) {
    std::vector<std::size_t> counts(kRegions, 0);
    for (std::size_t i = 0; i < n; ++i) {
      if (wanted(i)) ++counts[RegionOf(hash_of(i))];
    }
    std::vector<std::vector<std::uint32_t>> by_region(kRegions);
    for (std::size_t r = 0; r < kRegions; ++r) {
      by_region[r].reserve(counts[r]);
      Region& region = regions_[r];
      if ((region.count + counts[r]) * 2 > region.slots.size()) Grow(&region, region.count + counts[r]);
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (wanted(i)) by_region[RegionOf(hash_of(i))].push_back(static_cast<std::uint32_t>(i));
    }
    return by_region;
  }

  // Hints for a line that will be matched soon: its first slot, and the text
  // of the record that slot names. Nothing is changed.
  void PrefetchSlot(std::uint64_t hash) const {
    const Region& region = regions_[RegionOf(hash)];
    __builtin_prefetch(&region.slots[static_cast<std::size_t>(hash) & (region.slots.size() - 1)]);
  }
  void PrefetchCandidate(std::uint64_t hash) const {
    const Region& region = regions_[RegionOf(hash)];
    const Slot& s = region.slots[static_cast<std::size_t>(hash) & (region.slots.size() - 1)];
    if (s.id == kFree || s.tag != static_cast<std::uint32_t>(hash >> 32)) return;
    const char* bytes = reinterpret_cast<const char*>(s.text);
    const std::size_t n = std::min(s.units * sizeof(char16_t), kPrefetchBytes);
    for (std::size_t at = 0; at < n; at += kCacheLine) __builtin_prefetch(bytes + at);
    if (n > 0) __builtin_prefetch(bytes + n - 1);
  }

  static void RawInsert(Region& region, const char16_t* text, std::size_t units, std::uint32_t id, std::uint64_t hash) {
    const std::size_t mask = region.slots.size() - 1;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (region.slots[slot].id != kFree) slot = (slot + 1) & mask;
    region.slots[slot] = Slot{text, units, id, static_cast<std::uint32_t>(hash >> 32)};
    ++region.count;
  }

  // Slots for at least at_least entries at half load; entries keep their
  // order along each probe run.
  static void Grow(Region* region, std::size_t at_least) {
    std::size_t slots = std::max(kFirstSlots, region->slots.size());
    while (slots < at_least * 2) slots *= 2;
    std::vector<Slot> old(slots, Slot{});
    old.swap(region->slots);
    region->count = 0;
    // Re-put in the order of the old probe runs: from a free slot onwards,
    // so that an entry wrapped around the end comes after those before it.
    const std::size_t n = old.size();
    std::size_t start = 0;
    while (start < n && old[start].id != kFree) ++start;
    for (std::size_t i = 0; i < n; ++i) {
      const Slot& s = old[(start + i) % n];
      if (s.id == kFree) continue;
      RawInsert(*region, s.text, s.units, s.id, KeyHash(s.text, std::min(s.units, kKeyUnits)));
    }
  }

  const RecordStore& store_;
  std::vector<Region> regions_;
};

void SplitWholeFileLines(std::u16string_view text, const std::function<void(std::u16string_view)>& line) {
  SplitUnits(text.data(), text.size(), line);
}

std::size_t BoundedRecordListSize(std::int64_t wanted, std::int64_t file_bytes) {
  if (wanted <= 0 || file_bytes <= 0) return 0;
  return static_cast<std::size_t>(std::min(wanted, file_bytes / 2));
}

std::size_t BoundedLineListSize(std::int64_t wanted, std::int64_t file_bytes) {
  if (wanted <= 0 || file_bytes <= 0) return 0;
  return static_cast<std::size_t>(std::min(wanted, file_bytes));
}

bool ReadWholeFile(const std::string& path, TextLineList* list, std::int64_t size) {
  list->Clear();
  std::unique_ptr<char16_t[]> buffer;
  std::size_t units = 0;
  std::size_t capacity = 0;
  if (!ReadUnits(path, &buffer, &capacity, &units)) return false;
  list->Resize(BoundedRecordListSize(size, static_cast<std::int64_t>(units) * 2));
  list->Reserve(list->size(), units);
  std::size_t i = 0;
  SplitUnits(buffer.get(), units, [&](std::u16string_view line) {
    if (i < list->size()) {
      list->Set(i, line);
    } else {
      list->Add(line);
    }
    ++i;
  });
  list->Resize(i);  // a count above the lines read leaves no empty entries
  return true;
}

bool ReadWholeFile(const std::string& path, const std::shared_ptr<RecordStore>& store, RecordRefList* list,
                   std::int64_t size) {
  RecordFileReader reader(store);
  return reader.Read(path, list, size);
}

RecordFileReader::RecordFileReader(std::shared_ptr<RecordStore> store) : store_(std::move(store)) {}

RecordFileReader::~RecordFileReader() = default;

bool RecordFileReader::Read(const std::string& path, RecordRefList* list, std::int64_t size) {
  list->SetStore(store_);
  list->ids().clear();
  // Into an empty store the file's buffer is taken over whole; otherwise the
  // file is matched block by block.
  if (store_->size() == 0) return ReadAdopting(path, list, size);
  return ReadMatching(path, list, size);
}

// The ids of a file's lines as the list to give. The list ends at the file's
// last line whatever the count said: a spoiled counts line must not show
// thousands of empty songs. (The count only sized the reading ahead.)
static void PlaceIds(std::vector<std::uint32_t> of_line, std::size_t, std::vector<std::uint32_t>* ids) {
  *ids = std::move(of_line);
}

bool RecordFileReader::ReadAdopting(const std::string& path, RecordRefList* list, std::int64_t size) {
  std::size_t units = 0;
  std::unique_ptr<char16_t[]> buffer;
  std::size_t capacity = 0;
  if (!ReadUnits(path, &buffer, &capacity, &units)) return false;
  const char16_t* p = buffer.get();
  const Lines file(p, units);
  const std::vector<FileLine>& lines = file.lines;
  // Ids are 32 bits; a file of more lines (over 8 GB) is not read.
  if (lines.size() >= RecordStore::kNotFound - 1) return false;
  if (!matcher_) matcher_ = std::make_unique<Matcher>(*store_);

  // The store is empty: the file's buffer itself becomes part of it and new
  // records are views into it, numbered in the order their text first
  // appears; a line repeating an earlier one refers to its record.
  store_->AdoptBuffer(std::move(buffer), capacity + 1);
  std::vector<std::uint32_t> first;
  matcher_->PutFirstLines(p, lines, &first);
  std::vector<std::uint32_t> id_of_line(lines.size());
  for (std::size_t l = 0; l < lines.size(); ++l) {
    id_of_line[l] =
        first[l] == l ? store_->AddView(std::u16string_view(p + lines[l].at, lines[l].units)) : id_of_line[first[l]];
  }
  matcher_->Renumber(id_of_line);
  PlaceIds(std::move(id_of_line), BoundedRecordListSize(size, static_cast<std::int64_t>(units) * 2), &list->ids());
  return true;
}

// Later files are viewed whole (platform/file_view.h), and their lines
// matched on several threads; lines that are no record yet are then copied
// into the store in file order (a later equal line finds the copy).
bool RecordFileReader::ReadMatching(const std::string& path, RecordRefList* list, std::int64_t size) {
  std::size_t units = 0;
  // Mapped, not copied: the file is only read here, and nothing writes the
  // temp folder while a set is loaded.
  const std::unique_ptr<platform::FileView> view = platform::CurrentEnv()->ViewFile(path);
  if (!view) return false;
  const char16_t* p = reinterpret_cast<const char16_t*>(view->bytes().data());
  units = view->bytes().size() / 2;
  const Lines file(p, units);
  const std::vector<FileLine>& lines = file.lines;
  if (!matcher_) matcher_ = std::make_unique<Matcher>(*store_);
  std::vector<std::uint32_t> found;
  matcher_->MatchAll(p, lines, &found);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (found[l] != RecordStore::kNotFound) continue;
    const FileLine& line = lines[l];
    std::uint32_t id = matcher_->MatchLine(p + line.at, line.units, line.hash);
    if (id == RecordStore::kNotFound) {
      id = store_->Add(std::u16string_view(p + line.at, line.units));
      if (id != RecordStore::kNotFound) matcher_->Insert(id, line.hash);
    }
    found[l] = id;
  }
  PlaceIds(std::move(found), BoundedRecordListSize(size, static_cast<std::int64_t>(units) * 2), &list->ids());
  return true;
}

bool ReadLines(const std::string& path, TextLineList* list, std::int64_t size) {
  list->Clear();
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead)) return false;
  list->Resize(BoundedLineListSize(size, FileBytes(path)));
  std::u16string line;
  std::size_t i = 0;
  for (; file.ReadString(line); ++i) {
    if (i < list->size()) {
      list->Set(i, line);
    } else {
      list->Add(line);
    }
  }
  list->Resize(i);  // as in ReadWholeFile: no empty entries after the lines
  return true;
}

void ReadTrimmedLines(const std::string& path, std::vector<std::u16string>* list) {
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead)) return;
  std::u16string line;
  while (file.ReadString(line)) {
    const std::u16string_view trimmed = song_record::Trim(line);
    if (!trimmed.empty()) list->emplace_back(trimmed);
  }
}

std::u16string FindLanguageCounts(const std::string& counts_path, std::u16string_view prefix) {
  CStdioFileEx file;
  if (!file.Open(counts_path, CStdioFileEx::modeRead)) return {};
  std::u16string line;
  while (file.ReadString(line)) {
    const std::u16string_view head = song_record::Trim(line).substr(0, kCountsPrefixUnits);
    if (EqualNoCaseAscii(head, prefix)) return line;
  }
  return {};
}

std::u16string FindRecordInIndexFile(const std::string& path, std::u16string_view key) {
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead)) return {};
  std::u16string line;
  std::u16string joined;
  while (file.ReadString(line)) {
    const std::u16string_view trimmed = song_record::Trim(line);
    if (trimmed.empty()) continue;
    joined.assign(song_record::Field(trimmed, song_record::kTitle));
    joined.push_back(u'+');
    joined.append(song_record::Field(trimmed, song_record::kArtist));
    joined.push_back(u'+');
    joined.append(song_record::Field(trimmed, song_record::kFile));
    if (joined == key) return std::u16string(trimmed);
  }
  return {};
}
