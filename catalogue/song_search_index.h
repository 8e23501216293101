// Readings worked out ahead for the song search, so that a keystroke scans
// flat buffers instead of splitting and converting every record again.
//
// For a record list (an ordering of a RecordStore) and the page's choice of
// key and phonetic field, the index holds in list order: every entry's key,
// upper-cased, in one buffer; the script of each entry (by its "lang=");
// the initials of the Korean entries; the readings (or phonetic fields) of the
// Chinese entries. A search finds its words in those buffers and checks each
// entry with exactly the rules of the scan in song_search.cpp, so results,
// their order and the cap are the same as converting each entry on the fly.
//
// An index is made on the first search of a list (or ahead, on another
// thread: MakeDetached, then Adopt on the window thread) and kept while the
// list is the same: the same store and the same record ids in the same order
// (checked on every search, so a build or a language switch that replaces the
// lists is noticed). A build is cut into pieces made on the work threads;
// a search of a long list is cut into parts searched on them. Lists that are not record lists (group lists,
// queue, favourites) are not indexed: Find returns false and the caller scans them. The tables are taken by address;
// after they are loaded again, call Invalidate.
//
// Window thread only, like the search, except MakeDetached.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogue/line_list.h"
#include "catalogue/phonetic_tables.h"
#include "catalogue/search_keyword.h"
#include "catalogue/song_search.h"

class CSongSearchIndex {
 public:
  struct ListIndex;  // song_search_index.cpp
  struct ListIndexDeleter {
    void operator()(ListIndex* index) const;
  };
  using ListIndexPtr = std::unique_ptr<ListIndex, ListIndexDeleter>;

  CSongSearchIndex();
  ~CSongSearchIndex();
  CSongSearchIndex(const CSongSearchIndex&) = delete;
  CSongSearchIndex& operator=(const CSongSearchIndex&) = delete;

  // Forgets every index.
  void Invalidate();

  // Makes (or checks) the index of list for this choice ahead of a search.
  // False when the list is not indexed.
  bool Prepare(const LineList& list, const SearchFieldChoice& choice, const CPhoneticTables& tables,
               bool player_converts);

  // The positions in list of the entries of range that match keyword, in
  // order, at most max_results, into *positions (cleared first). False, with
  // nothing done, when the list is not indexed, or, with build_missing false,
  // when its index is not made yet (the caller scans).
  bool Find(const LineList& list, const SearchFieldChoice& choice, const CPhoneticTables& tables, bool player_converts,
            const SearchKeyword& keyword, SearchRange range, std::size_t max_results,
            std::vector<std::size_t>* positions, bool build_missing = true);

  // True when the index of list for this choice is made and current.
  bool Has(const LineList& list, const SearchFieldChoice& choice, const CPhoneticTables& tables, bool player_converts);

  // Any thread: the index of a copy of a record list (store and ids: a
  // snapshot the caller keeps unchanged during the call), on the work
  // threads. Null when the list is not a record list, too large, or when
  // cancel turned true on the way. The tables must not change meanwhile.
  static ListIndexPtr MakeDetached(const LineList& snapshot, const SearchFieldChoice& choice,
                                   const CPhoneticTables& tables, bool player_converts,
                                   const std::atomic<bool>* cancel = nullptr);
  // Window thread: keeps an index MakeDetached made from a snapshot of list.
  // False (dropped) when list no longer holds what the snapshot held.
  bool Adopt(const LineList& list, ListIndexPtr index);

  // Bytes held by the indexes (memory accounting).
  std::size_t MemoryBytes() const;

 private:
  ListIndex* IndexFor(const LineList& list, const SearchFieldChoice& choice, const CPhoneticTables& tables,
                      bool player_converts);
  ListIndex* Lookup(const LineList& list, const SearchFieldChoice& choice, const CPhoneticTables& tables,
                    bool player_converts);
  void Keep(ListIndexPtr index);

  // The most recently used first; a few lists at most (numbers, titles,
  // artists' and albums' songs).
  std::vector<ListIndexPtr> m_indexes;
};

// Entries per piece of a build (0: the usual size). Tests make pieces small
// to check that the pieces join into the same index.
void SetSearchIndexPieceEntries(std::size_t entries);
// Entries a search looks at on the calling thread before it spreads the rest
// of the list over the work threads, and the least per part there (0: the
// usual size). Tests make parts small to check that they join into the
// results of one search.
void SetSearchIndexPartEntries(std::size_t entries);
