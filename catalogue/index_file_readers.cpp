#include "catalogue/index_file_readers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "catalogue/stdio_file_ex.h"
#include "catalogue/song_record.h"
#include "platform/env.h"

namespace {

static_assert(std::endian::native == std::endian::little, "index files are read as UTF-16LE in place");

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr std::size_t kCountsPrefixUnits = 3;

// A file's bytes as UTF-16 units, read straight into a buffer of its size
// (the index files are UTF-16LE; this host is little-endian). A buffer of
// *capacity units (one more is kept for a terminator) is used again when the
// file fits in it.
bool ReadUnits(const std::string& path, std::unique_ptr<char16_t[]>* buffer, std::size_t* capacity_units,
               std::size_t* units) {
  platform::Env* env = platform::CurrentEnv();
  std::unique_ptr<platform::File> file = env->OpenFile(path, platform::OpenMode::kRead);
  if (!file) return false;
  const std::int64_t size = file->Seek(0, platform::SeekOrigin::kEnd);
  if (size < 0 || file->Seek(0, platform::SeekOrigin::kBegin) != 0) return false;
  const std::size_t capacity = static_cast<std::size_t>(size) / 2;
  if (!*buffer || *capacity_units < capacity) {
    buffer->reset(new (std::nothrow) char16_t[capacity + 1]);
    if (!*buffer) return false;
    *capacity_units = capacity;
  }
  std::size_t got = 0;
  char* bytes = reinterpret_cast<char*>(buffer->get());
  const std::size_t want = capacity * 2;
  while (got < want) {
    const std::int64_t n = file->Read(bytes + got, want - got);
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  *units = got / 2;
  return true;
}

bool ReadUnits(const std::string& path, std::unique_ptr<char16_t[]>* buffer, std::size_t* units) {
  std::size_t capacity = 0;
  buffer->reset();
  return ReadUnits(path, buffer, &capacity, units);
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
// Matcher::LineHash.
struct FileLine {
  std::size_t at;
  std::size_t units;
  std::uint64_t hash;
};

// Lines matched against the store in batches of this many, the slots and
// records of lines ahead asked for early.
constexpr std::size_t kBatchLines = 2048;
constexpr std::size_t kSlotAhead = 16;
constexpr std::size_t kTextAhead = 6;

}  // namespace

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
  if (!ReadUnits(path, &buffer, &units)) return false;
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
  return true;
}

bool ReadWholeFile(const std::string& path, const std::shared_ptr<RecordStore>& store, RecordRefList* list,
                   std::int64_t size) {
  RecordFileReader reader(store);
  return reader.Read(path, list, size);
}

// The records of a store that hold no line end, found by a line's first
// kKeyUnits units (or all of a shorter line) and its length class. Records
// with a CR or LF inside can never equal a line and are left out.
class RecordFileReader::Matcher {
 public:
  static constexpr std::size_t kKeyUnits = 16;
  static constexpr std::size_t kCacheLine = 64;
  static constexpr std::size_t kPrefetchBytes = 512;

  explicit Matcher(const RecordStore& store) : store_(store) {
    std::size_t slots = 1024;
    while (slots < store.size() * 2) slots *= 2;
    slots_.assign(slots, Slot{});
    for (std::uint32_t id = 0; id < store.size(); ++id) {
      const std::u16string_view text = store.Get(id);
      if (FindLineEnd(text.data(), text.size()) == text.size()) Insert(id);
    }
  }

  void Reserve(std::size_t more) {
    if ((count_ + more) * 2 > slots_.size()) Grow(count_ + more);
  }

  // A record without CR or LF.
  void Insert(std::uint32_t id) {
    if ((count_ + 1) * 2 > slots_.size()) Grow(count_ + 1);
    const std::u16string_view text = store_.Get(id);
    RawInsert(id, KeyHash(text.data(), std::min(text.size(), kKeyUnits)));
  }

  // The hash Match uses for a line of n units (no CR or LF in it).
  static std::uint64_t LineHash(const char16_t* p, std::size_t n) { return KeyHash(p, std::min(n, kKeyUnits)); }

  // Match for a whole line p[0, n) that holds no CR or LF, its LineHash
  // given: the same record Match finds for it.
  std::uint32_t MatchLine(const char16_t* p, std::size_t n, std::uint64_t hash) const {
    const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask; slots_[slot].id != kFree; slot = (slot + 1) & mask) {
      const Slot& s = slots_[slot];
      if (s.tag != tag || s.units != n) continue;
      if (std::memcmp(s.text, p, n * sizeof(char16_t)) == 0) return s.id;
    }
    return RecordStore::kNotFound;
  }

  // Hints for a line that will be matched soon: its first slot, and the text
  // of the record that slot names. Nothing is changed.
  void PrefetchSlot(std::uint64_t hash) const {
    __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
  }
  void PrefetchCandidate(std::uint64_t hash) const {
    const Slot& s = slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)];
    if (s.id == kFree || s.tag != static_cast<std::uint32_t>(hash >> 32)) return;
    const char* bytes = reinterpret_cast<const char*>(s.text);
    const std::size_t n = std::min(s.units * sizeof(char16_t), kPrefetchBytes);
    for (std::size_t at = 0; at < n; at += kCacheLine) __builtin_prefetch(bytes + at);
    if (n > 0) __builtin_prefetch(bytes + n - 1);
  }

  // Each line of lines (text at p + at) in turn: its record, or a new one
  // from add(line) that is then looked for as well; ids[*placed] is set to
  // it, or it is appended, and *placed counts on. The same ids as Match and
  // Insert line by line give.
  template <typename AddLine>
  void PlaceLines(const char16_t* p, const std::vector<FileLine>& lines, AddLine&& add,
                  std::vector<std::uint32_t>* ids, std::size_t* placed) {
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (l + kSlotAhead < lines.size()) PrefetchSlot(lines[l + kSlotAhead].hash);
      if (l + kTextAhead < lines.size()) PrefetchCandidate(lines[l + kTextAhead].hash);
      const FileLine& line = lines[l];
      std::uint32_t id = MatchLine(p + line.at, line.units, line.hash);
      if (id == RecordStore::kNotFound) {
        id = add(std::u16string_view(p + line.at, line.units));
        if (id != RecordStore::kNotFound) {
          if ((count_ + 1) * 2 > slots_.size()) Grow(count_ + 1);
          RawInsert(id, line.hash);
        }
      }
      if (*placed < ids->size()) {
        (*ids)[*placed] = id;
      } else {
        ids->push_back(id);
      }
      ++*placed;
    }
  }

 private:
  static constexpr std::uint32_t kFree = UINT32_MAX;
  // The record's text is kept beside its id, so that a lookup reads the
  // slot and the text and nothing of the store.
  struct Slot {
    const char16_t* text = nullptr;
    std::size_t units = 0;
    std::uint32_t id = kFree;
    std::uint32_t tag = 0;
  };

  static std::uint64_t KeyHash(const char16_t* p, std::size_t k) {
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
    return h ^ (h >> 29);
  }

  void RawInsert(std::uint32_t id, std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (slots_[slot].id != kFree) slot = (slot + 1) & mask;
    const std::u16string_view text = store_.Get(id);
    slots_[slot] = Slot{text.data(), text.size(), id, static_cast<std::uint32_t>(hash >> 32)};
    ++count_;
  }

  void Grow(std::size_t at_least) {
    std::size_t slots = slots_.size();
    while (slots < at_least * 2) slots *= 2;
    std::vector<Slot> old(slots, Slot{});
    old.swap(slots_);
    count_ = 0;
    for (const Slot& s : old) {
      if (s.id == kFree) continue;
      RawInsert(s.id, KeyHash(s.text, std::min(s.units, kKeyUnits)));
    }
  }

  const RecordStore& store_;
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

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

bool RecordFileReader::ReadAdopting(const std::string& path, RecordRefList* list, std::int64_t size) {
  std::vector<std::uint32_t>& ids = list->ids();
  std::size_t units = 0;
  if (!ReadUnits(path, &scratch_, &scratch_units_, &units)) return false;
  ids.assign(BoundedRecordListSize(size, static_cast<std::int64_t>(units) * 2), RecordRefList::kEmptyEntry);
  if (!matcher_) matcher_ = std::make_unique<Matcher>(*store_);

  // The store is empty: the file's buffer itself becomes part of it and new
  // records are views into it. Lines end as SplitWholeFileLines ends them.
  const char16_t* p = store_->AdoptBuffer(std::move(scratch_), scratch_units_ + 1);
  scratch_units_ = 0;
  matcher_->Reserve(ids.size());
  std::vector<FileLine> lines;
  lines.reserve(kBatchLines);
  std::size_t i = 0;
  std::size_t at = (units > 0 && p[0] == kByteOrderMark) ? 1 : 0;
  auto add = [this](std::u16string_view line) { return store_->AddView(line); };
  while (at < units) {
    lines.clear();
    while (at < units && lines.size() < kBatchLines) {
      const std::size_t end = at + FindLineEnd(p + at, units - at);
      lines.push_back(FileLine{at, end - at, Matcher::LineHash(p + at, end - at)});
      if (end == units) {
        at = units;
        break;
      }
      at = end + ((p[end] == u'\r' && end + 1 < units && p[end + 1] == u'\n') ? 2 : 1);
    }
    matcher_->PlaceLines(p, lines, add, &ids, &i);
  }
  return true;
}

// Later files are read block by block through one buffer kept for them all.
// A line is taken once its line end (and the unit after a CR) was read, so
// that lines end as a read of the whole file ends them; a line that does not
// fit makes the buffer grow. New lines are copied into the store.
bool RecordFileReader::ReadMatching(const std::string& path, RecordRefList* list, std::int64_t size) {
  constexpr std::size_t kBlockUnits = std::size_t{1} << 17;
  std::vector<std::uint32_t>& ids = list->ids();
  std::unique_ptr<platform::File> file = platform::CurrentEnv()->OpenFile(path, platform::OpenMode::kRead);
  if (!file) return false;
  const std::int64_t file_bytes = file->Seek(0, platform::SeekOrigin::kEnd);
  if (file_bytes < 0 || file->Seek(0, platform::SeekOrigin::kBegin) != 0) return false;
  // A trailing odd byte is no unit and is not read.
  const std::size_t want = static_cast<std::size_t>(file_bytes) / 2 * 2;
  ids.assign(BoundedRecordListSize(size, static_cast<std::int64_t>(want)), RecordRefList::kEmptyEntry);
  if (!matcher_) matcher_ = std::make_unique<Matcher>(*store_);
  matcher_->Reserve(ids.size());
  if (!scratch_ || scratch_units_ < kBlockUnits) {
    scratch_.reset(new (std::nothrow) char16_t[kBlockUnits + 1]);
    scratch_units_ = scratch_ ? kBlockUnits : 0;
    if (!scratch_) {
      ids.clear();
      return false;
    }
  }
  std::vector<FileLine> lines;
  lines.reserve(kBatchLines);
  auto add = [this](std::u16string_view line) { return store_->Add(line); };
  std::size_t got = 0;         // bytes read from the file
  std::size_t have_bytes = 0;  // bytes in the buffer
  std::size_t i = 0;           // lines placed
  bool first = true;
  for (;;) {
    char* bytes = reinterpret_cast<char*>(scratch_.get());
    const std::size_t buffer_bytes = scratch_units_ * 2;
    while (got < want && have_bytes < buffer_bytes) {
      const std::int64_t n = file->Read(bytes + have_bytes, std::min(buffer_bytes - have_bytes, want - got));
      if (n < 0) {
        ids.clear();
        return false;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
      have_bytes += static_cast<std::size_t>(n);
    }
    const bool end_of_file = got == want || have_bytes < buffer_bytes;
    const char16_t* p = scratch_.get();
    const std::size_t units = have_bytes / 2;
    std::size_t at = 0;
    if (first) {
      if (units > 0 && p[0] == kByteOrderMark) at = 1;
      first = false;
    }
    bool whole = true;  // every line of the buffer placed
    while (at < units) {
      lines.clear();
      while (at < units && lines.size() < kBatchLines) {
        const std::size_t end = at + FindLineEnd(p + at, units - at);
        if ((end == units || (end + 1 == units && p[end] == u'\r')) && !end_of_file) {
          whole = false;
          break;
        }
        lines.push_back(FileLine{at, end - at, Matcher::LineHash(p + at, end - at)});
        if (end == units) {
          at = units;
          break;
        }
        at = end + ((p[end] == u'\r' && end + 1 < units && p[end + 1] == u'\n') ? 2 : 1);
      }
      matcher_->PlaceLines(p, lines, add, &ids, &i);
      if (!whole) break;
    }
    if (end_of_file) break;
    // The part line (and an odd byte) moves to the front; a line longer than
    // the buffer makes it grow.
    const std::size_t keep = have_bytes - at * 2;
    if (at == 0) {
      std::unique_ptr<char16_t[]> bigger(new (std::nothrow) char16_t[scratch_units_ * 2 + 1]);
      if (!bigger) {
        ids.clear();
        return false;
      }
      std::memcpy(bigger.get(), scratch_.get(), have_bytes);
      scratch_ = std::move(bigger);
      scratch_units_ *= 2;
    } else {
      std::memmove(bytes, bytes + at * 2, keep);
    }
    have_bytes = keep;
  }
  // A file that came out shorter than its size: sized as a read of what it
  // held would size it.
  if (got < want) {
    ids.resize(std::max(i, BoundedRecordListSize(size, static_cast<std::int64_t>(got / 2 * 2))));
  }
  return true;
}

bool ReadLines(const std::string& path, TextLineList* list, std::int64_t size) {
  list->Clear();
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead)) return false;
  list->Resize(BoundedLineListSize(size, FileBytes(path)));
  std::u16string line;
  for (std::size_t i = 0; file.ReadString(line); ++i) {
    if (i < list->size()) {
      list->Set(i, line);
    } else {
      list->Add(line);
    }
  }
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
