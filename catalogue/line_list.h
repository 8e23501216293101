// The lists of the catalogue and of the list panel, as the panel reads them:
// a number of lines, each one "|"-separated text.
//
// A catalogue keeps each song record's text once, in a RecordStore, and its
// record lists (main, index, title, artist, album ...) are orderings of that
// store: RecordRefList holds record ids, so sorting a list moves 4-byte ids,
// never strings. Lines that are not records (group lines, jump tables, the
// language list) are kept by TextLineList in one text arena per list. Lists
// owned elsewhere as plain strings (queue, search results, favourites, mixer)
// are shown through StringLineList.
//
// Every list reads an entry beyond its end as empty text. Single-threaded
// objects: the owner decides which thread uses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class RecordKeyCache;

class LineList {
 public:
  LineList() = default;
  LineList(const LineList&) = default;
  LineList& operator=(const LineList&) = default;
  LineList(LineList&&) = default;
  LineList& operator=(LineList&&) = default;
  virtual ~LineList() = default;

  virtual std::size_t size() const = 0;
  // Line i; empty text when i is beyond the end.
  virtual std::u16string_view at(std::size_t i) const = 0;

  bool empty() const { return size() == 0; }
  // Signed length as the list state's fields keep it (clamped to int).
  int GetSize() const;
};

// Song records, each text once. Ids are positions in the order of adding;
// record text never moves once added, so views into it stay valid for the
// life of the store.
class RecordStore {
 public:
  RecordStore() = default;
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  std::size_t size() const { return records_.size(); }
  std::u16string_view Get(std::uint32_t id) const {
    return id < records_.size() ? records_[id] : std::u16string_view();
  }
  // A hint for a loop over records far apart: fetch where Get(id) finds the
  // record, ahead of the Get (then fetch the text, ahead of its use).
  void PrefetchView(std::uint32_t id) const {
    if (id < records_.size()) __builtin_prefetch(&records_[id]);
  }

  // Copies text in; returns its id.
  std::uint32_t Add(std::u16string_view text);

  // Takes a whole buffer (a file's text) so that records can be added as views
  // into it without copying (AddView). The buffer lives as long as the store.
  const char16_t* AdoptBuffer(std::unique_ptr<char16_t[]> buffer, std::size_t units);
  // text must lie inside a buffer given to AdoptBuffer.
  std::uint32_t AddView(std::u16string_view text);

  // The id of a record with exactly this text, or kNotFound. The first call
  // builds a hash index over the store; later Adds keep it current.
  static constexpr std::uint32_t kNotFound = UINT32_MAX;
  std::uint32_t Find(std::u16string_view text, std::uint64_t hash) const;
  // Adds the text unless a record with the same text exists; returns the id.
  std::uint32_t Intern(std::u16string_view text, std::uint64_t hash, bool* added);
  // expected: how many records the store will hold, to size the index once.
  void EnableIndex(std::size_t expected = 0);
  // Frees the hash index (it is rebuilt on the next EnableIndex).
  void DropIndex();

  // Bytes held: record text, views and index, for memory accounting.
  std::size_t MemoryBytes() const;

  static std::uint64_t Hash(std::u16string_view text);

 private:
  void IndexInsert(std::uint32_t id, std::uint64_t hash);
  void GrowIndex();
  void RawInsert(std::uint32_t id, std::uint64_t hash);

  static constexpr std::size_t kChunkUnits = 1 << 16;
  std::vector<std::unique_ptr<char16_t[]>> buffers_;
  std::vector<std::size_t> buffer_units_;
  std::size_t chunk_used_ = 0;
  std::size_t chunk_capacity_ = 0;
  std::vector<std::u16string_view> records_;
  // Open addressing over ids; kNotFound marks a free slot.
  bool indexed_ = false;
  // Each slot: the high 32 bits of the hash above the id, in one word so that
  // a lookup touches one cache line; kFreeSlot when free.
  static constexpr std::uint64_t kFreeSlot = UINT64_MAX;
  std::vector<std::uint64_t> index_;
  std::size_t index_count_ = 0;
};

// An ordering of records of a store (or of a slice of it). kEmptyEntry is an
// entry that reads as empty text (a list sized before it was filled).
class RecordRefList : public LineList {
 public:
  static constexpr std::uint32_t kEmptyEntry = UINT32_MAX;

  RecordRefList() = default;
  explicit RecordRefList(std::shared_ptr<const RecordStore> store) : store_(std::move(store)) {}

  std::size_t size() const override { return ids_.size(); }
  std::u16string_view at(std::size_t i) const override;

  const std::shared_ptr<const RecordStore>& store() const { return store_; }
  void SetStore(std::shared_ptr<const RecordStore> store) { store_ = std::move(store); }

  std::vector<std::uint32_t>& ids() { return ids_; }
  const std::vector<std::uint32_t>& ids() const { return ids_; }
  void Clear() { ids_.clear(); }

  // Sorts entries [first, first + count) with the song-record ordering
  // (record_order.h), stable. Whole list by default.
  void Sort(int key_code, bool ascending);
  void SortRange(std::size_t first, std::size_t count, int key_code, bool ascending);

  // Sorts go through the cache's ranked keys (record_key_cache.h) while the
  // list's store is the cache's; same order, far fewer texts taken apart.
  // A build sets it on the lists it sorts and takes it off at its end.
  void SetKeyCache(std::shared_ptr<RecordKeyCache> cache) { key_cache_ = std::move(cache); }

 private:
  std::shared_ptr<const RecordStore> store_;
  std::vector<std::uint32_t> ids_;
  std::shared_ptr<RecordKeyCache> key_cache_;
};

// Lines that are not records, in one arena. Replacing a line appends its new
// text to the arena; lists are rebuilt as a whole, so nothing is reclaimed.
class TextLineList : public LineList {
 public:
  std::size_t size() const override { return spans_.size(); }
  std::u16string_view at(std::size_t i) const override;

  void Add(std::u16string_view line);
  // Replaces line i (i < size()).
  void Set(std::size_t i, std::u16string_view line);
  // Grows or shrinks to n entries; new entries are empty.
  void Resize(std::size_t n) { spans_.resize(n, Span{0, 0}); }
  void Clear();
  void Reserve(std::size_t lines, std::size_t units);

  std::size_t MemoryBytes() const;

 private:
  struct Span {
    std::uint32_t start;
    std::uint32_t length;
  };
  std::u16string text_;
  std::vector<Span> spans_;
};

// A list owned as plain strings by someone else (queue, search results ...).
class StringLineList : public LineList {
 public:
  std::size_t size() const override { return lines.size(); }
  std::u16string_view at(std::size_t i) const override {
    return i < lines.size() ? std::u16string_view(lines[i]) : std::u16string_view();
  }
  std::vector<std::u16string> lines;
};
