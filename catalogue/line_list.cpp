/*
 * Stores record texts in buffers that stay put and hands out 32-bit ids for them, with an optional
 * hash index leading from a text back to its id. Record lists sort by rearranging ids, through an
 * attached key cache when it belongs to the same store, otherwise with keys built for that one
 * sort. Other lines are offset and length pairs into one growing string. Those offsets survive a
 * reallocation of the string, but a view obtained from such a list may not survive the next added
 * or replaced line.
 */
#include "catalogue/line_list.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "catalogue/record_key_cache.h"
#include "catalogue/record_order.h"

int LineList::GetSize() const {
  const std::size_t n = size();
  return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// --- RecordStore ----------------------------------------------------------------

namespace {

constexpr std::uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kHashSeed = 0x243F6A8885A308D3ull;

// A multiplication carries changes only towards higher bits, so the shift folds the upper bits
// back down. The index needs both ends: the low bits choose the slot and the high 32 bits form the
// tag.
inline std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
  h ^= word;
  h *= kHashMultiplier;
  return h ^ (h >> 29);
}

}  // namespace

std::uint64_t RecordStore::Hash(std::u16string_view text) {
  // Four units at a time; the length goes in last so that texts which differ
  // only by trailing zero units differ.
  std::uint64_t h = kHashSeed;
  const char16_t* p = text.data();
  std::size_t n = text.size();
  while (n >= 4) {
    std::uint64_t word;
    // memcpy reads the four units without demanding 8-byte alignment, which a view into the middle
    // of a buffer may lack.
    std::memcpy(&word, p, sizeof word);
    h = Mix(h, word);
    p += 4;
    n -= 4;
  }
  std::uint64_t tail = 0;
  for (std::size_t i = 0; i < n; ++i) tail |= static_cast<std::uint64_t>(p[i]) << (16 * i);
  h = Mix(h, tail);
  return Mix(h, text.size());
}

std::uint32_t RecordStore::Add(std::u16string_view text) {
  // Checked before any text is copied, so a full store uses up no chunk space. The highest id
  // given out stays below kNotFound, and therefore no packed index slot can equal kFreeSlot.
  if (records_.size() >= kNotFound - 1) return kNotFound;
  // Written as a subtraction, which cannot wrap because chunk_used_ never exceeds chunk_capacity_.
  // A text that does not fit leaves the rest of the old chunk unused; one longer than kChunkUnits
  // gets a chunk of exactly its own size.
  if (text.size() > chunk_capacity_ - chunk_used_) {
    const std::size_t units = std::max(kChunkUnits, text.size());
    buffers_.push_back(std::unique_ptr<char16_t[]>(new char16_t[units]));
    buffer_units_.push_back(units);
    chunk_used_ = 0;
    chunk_capacity_ = units;
  }
  char16_t* at = buffers_.back().get() + chunk_used_;
  if (!text.empty()) std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
  chunk_used_ += text.size();
  return AddView(std::u16string_view(at, text.size()));
}

const char16_t* RecordStore::AdoptBuffer(std::unique_ptr<char16_t[]> buffer, std::size_t units) {
  const char16_t* base = buffer.get();
  // Keep the current chunk last so that Add goes on filling it.
  if (buffers_.empty()) {
    buffers_.push_back(std::move(buffer));
    buffer_units_.push_back(units);
    // Zero capacity makes the next non-empty Add open a chunk of its own instead of writing into
    // the adopted buffer.
    chunk_used_ = chunk_capacity_ = 0;
  } else {
    // Inserting shifts only the owning pointers, not the characters, so existing views stay valid.
    // buffer_units_ must be changed at the same position to stay parallel.
    buffers_.insert(buffers_.end() - 1, std::move(buffer));
    buffer_units_.insert(buffer_units_.end() - 1, units);
  }
  return base;
}

std::uint32_t RecordStore::AddView(std::u16string_view text) {
  if (records_.size() >= kNotFound - 1) return kNotFound;
  const auto id = static_cast<std::uint32_t>(records_.size());
  records_.push_back(text);
  if (indexed_) IndexInsert(id, Hash(text));
  return id;
}

void RecordStore::EnableIndex(std::size_t expected) {
  if (indexed_) return;
  indexed_ = true;
  // The slot count must be a power of two because probing masks the hash with size - 1. For 3000
  // expected records it doubles from 1024 to 8192, the first size that is at least 6000.
  std::size_t slots = 1024;
  while (slots < std::max(records_.size(), expected) * 2) slots *= 2;
  index_.assign(slots, kFreeSlot);
  index_count_ = 0;
  for (std::uint32_t id = 0; id < records_.size(); ++id) RawInsert(id, Hash(records_[id]));
}

void RecordStore::DropIndex() {
  indexed_ = false;
  index_count_ = 0;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::uint64_t>().swap(index_);
}

void RecordStore::GrowIndex() {
  std::vector<std::uint64_t> old;
  old.swap(index_);
  index_.assign(old.empty() ? 1024 : old.size() * 2, kFreeSlot);
  index_count_ = 0;
  for (std::uint64_t slot : old) {
    if (slot != kFreeSlot) {
      const auto id = static_cast<std::uint32_t>(slot);
      // The hash is computed again from the text because a slot keeps only its upper half, while
      // the position depends on the low bits.
      RawInsert(id, Hash(records_[id]));
    }
  }
}

// With 1024 slots the 513th entry triggers the growth, since 513 * 2 is more than 1024. The free
// slots this leaves are what ends the probe loops in RawInsert and Find.
void RecordStore::IndexInsert(std::uint32_t id, std::uint64_t hash) {
  // Kept at most half full.
  if ((index_count_ + 1) * 2 > index_.size()) GrowIndex();
  RawInsert(id, hash);
}

void RecordStore::RawInsert(std::uint32_t id, std::uint64_t hash) {
  const std::size_t mask = index_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash) & mask;
  while (index_[slot] != kFreeSlot) slot = (slot + 1) & mask;
  // For example, hash 0xAABBCCDD11223344 with id 5 is stored as 0xAABBCCDD00000005.
  index_[slot] = ((hash >> 32) << 32) | id;
  ++index_count_;
}

// Without an index this returns kNotFound at once, so that answer proves absence only after
// EnableIndex. The hash must come from Hash(text), as the stored entries do.
std::uint32_t RecordStore::Find(std::u16string_view text, std::uint64_t hash) const {
  if (!indexed_ || index_.empty()) return kNotFound;
  const std::size_t mask = index_.size() - 1;
  const std::uint64_t tag = hash >> 32;
  for (std::size_t slot = static_cast<std::size_t>(hash) & mask; index_[slot] != kFreeSlot; slot = (slot + 1) & mask) {
    const std::uint64_t entry = index_[slot];
    if ((entry >> 32) == tag) {
      const auto id = static_cast<std::uint32_t>(entry);
      // Different texts can share a tag, so the text comparison decides; the tag merely avoids
      // most of the needless ones.
      if (records_[id] == text) return id;
    }
  }
  return kNotFound;
}

std::uint32_t RecordStore::Intern(std::u16string_view text, std::uint64_t hash, bool* added) {
  EnableIndex();
  std::uint32_t id = Find(text, hash);
  *added = id == kNotFound;
  if (*added) id = Add(text);
  return id;
}

std::size_t RecordStore::MemoryBytes() const {
  std::size_t bytes = records_.capacity() * sizeof(std::u16string_view);
  for (std::size_t units : buffer_units_) bytes += units * sizeof(char16_t);
  bytes += index_.capacity() * sizeof(std::uint64_t);
  return bytes;
}

// --- RecordRefList --------------------------------------------------------------

std::u16string_view RecordRefList::at(std::size_t i) const {
  if (i >= ids_.size() || !store_) return {};
  return store_->Get(ids_[i]);  // kEmptyEntry reads as empty
}

void RecordRefList::Sort(int key_code, bool ascending) { SortRange(0, ids_.size(), key_code, ascending); }

void RecordRefList::SortRange(std::size_t first, std::size_t count, int key_code, bool ascending) {
  if (first >= ids_.size()) return;
  count = std::min(count, ids_.size() - first);
  if (count < 2) return;
  // The cache may decline by returning false, and then the keys are built here. A cache for
  // another store is passed over because the same ids would stand for other records there.
  if (key_cache_ && key_cache_->store() == store_ && key_cache_->SortRange(&ids_, first, count, key_code, ascending)) {
    return;
  }
  std::vector<RecordSortKey> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) keys.push_back(MakeRecordSortKey(at(first + i), key_code));
  const std::vector<std::size_t> order = SortedOrder(keys, key_code, ascending);
  std::vector<std::uint32_t> sorted(count);
  // order holds positions relative to first: ids 7, 4, 9 with order 2, 0, 1 become 9, 7, 4. A
  // separate vector is needed, as writing in place would overwrite ids still to be read.
  for (std::size_t i = 0; i < count; ++i) sorted[i] = ids_[first + order[i]];
  std::copy(sorted.begin(), sorted.end(), ids_.begin() + static_cast<std::ptrdiff_t>(first));
}

// --- TextLineList ---------------------------------------------------------------

std::u16string_view TextLineList::at(std::size_t i) const {
  if (i >= spans_.size()) return {};
  return std::u16string_view(text_).substr(spans_[i].start, spans_[i].length);
}

void TextLineList::Add(std::u16string_view line) {
  // The entry is created empty and then filled by Set, so the size limit is applied in one place
  // and a refused line still keeps its position.
  spans_.push_back(Span{0, 0});
  Set(spans_.size() - 1, line);
}

void TextLineList::Set(std::size_t i, std::u16string_view line) {
  if (i >= spans_.size()) return;
  // Offsets are 32-bit: text beyond 4 G units reads as an empty line.
  if (line.size() > UINT32_MAX - text_.size()) {
    spans_[i] = Span{0, 0};
    return;
  }
  // The span has to be taken before the append, while text_.size() is still the offset at which
  // the new line will start.
  spans_[i] = Span{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(line.size())};
  text_.append(line);
}

void TextLineList::Clear() {
  text_.clear();
  spans_.clear();
}

void TextLineList::Reserve(std::size_t lines, std::size_t units) {
  spans_.reserve(lines);
  text_.reserve(units);
}

std::size_t TextLineList::MemoryBytes() const {
  return text_.capacity() * sizeof(char16_t) + spans_.capacity() * sizeof(Span);
}
