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

  explicit Matcher(const RecordStore& store) : store_(store) {
    std::size_t slots = 1024;
    while (slots < store.size() * 2) slots *= 2;
    slots_.assign(slots, Slot{kFree, 0});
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

  // The line that begins at p and ends at the first CR, LF or end: its
  // record, or kNotFound. *units is the line's length when found; key_units
  // (the units looked at, at most kKeyUnits) in any case.
  std::uint32_t Match(const char16_t* p, std::size_t available, std::size_t* units, std::size_t* key_units) const {
    const std::size_t limit = std::min(available, kKeyUnits);
    const std::size_t k = FindLineEnd(p, limit);
    *key_units = k;
    const std::uint64_t hash = KeyHash(p, k);
    const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask; slots_[slot].id != kFree; slot = (slot + 1) & mask) {
      if (slots_[slot].tag != tag) continue;
      const std::u16string_view text = store_.Get(slots_[slot].id);
      const std::size_t n = text.size();
      if (k < kKeyUnits || k == available) {
        // The whole line was looked at.
        if (n != k || std::memcmp(text.data(), p, n * sizeof(char16_t)) != 0) continue;
      } else {
        if (n < kKeyUnits || n > available || std::memcmp(text.data(), p, n * sizeof(char16_t)) != 0) continue;
        if (n < available && p[n] != u'\r' && p[n] != u'\n') continue;
      }
      *units = n;
      return slots_[slot].id;
    }
    return RecordStore::kNotFound;
  }

 private:
  static constexpr std::uint32_t kFree = UINT32_MAX;
  struct Slot {
    std::uint32_t id;
    std::uint32_t tag;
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
    slots_[slot] = Slot{id, static_cast<std::uint32_t>(hash >> 32)};
    ++count_;
  }

  void Grow(std::size_t at_least) {
    std::size_t slots = slots_.size();
    while (slots < at_least * 2) slots *= 2;
    std::vector<Slot> old(slots, Slot{kFree, 0});
    old.swap(slots_);
    count_ = 0;
    for (const Slot& s : old) {
      if (s.id == kFree) continue;
      const std::u16string_view text = store_.Get(s.id);
      RawInsert(s.id, KeyHash(text.data(), std::min(text.size(), kKeyUnits)));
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
  std::vector<std::uint32_t>& ids = list->ids();
  ids.clear();
  std::size_t units = 0;
  if (!ReadUnits(path, &scratch_, &scratch_units_, &units)) return false;
  ids.assign(BoundedRecordListSize(size, static_cast<std::int64_t>(units) * 2), RecordRefList::kEmptyEntry);
  if (!matcher_) matcher_ = std::make_unique<Matcher>(*store_);

  // Lines already in the store refer to it. When the store is empty the
  // file's buffer itself becomes part of the store and new records are views
  // into it; otherwise new lines are copied and the buffer is kept for the
  // next file.
  const bool adopt = store_->size() == 0;
  const char16_t* p = scratch_.get();
  if (adopt) {
    p = store_->AdoptBuffer(std::move(scratch_), scratch_units_ + 1);
    scratch_units_ = 0;
  }
  matcher_->Reserve(ids.size());
  std::size_t i = 0;
  std::size_t at = (units > 0 && p[0] == kByteOrderMark) ? 1 : 0;
  while (at < units) {
    const std::size_t available = units - at;
    std::size_t length = 0;
    std::size_t key_units = 0;
    std::uint32_t id = matcher_->Match(p + at, available, &length, &key_units);
    if (id == RecordStore::kNotFound) {
      length = key_units + FindLineEnd(p + at + key_units, available - key_units);
      const std::u16string_view line(p + at, length);
      id = adopt ? store_->AddView(line) : store_->Add(line);
      if (id != RecordStore::kNotFound) matcher_->Insert(id);
    }
    if (i < ids.size()) {
      ids[i] = id;
    } else {
      ids.push_back(id);
    }
    ++i;
    const std::size_t end = at + length;
    if (end >= units) break;
    at = end + ((p[end] == u'\r' && end + 1 < units && p[end + 1] == u'\n') ? 2 : 1);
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
