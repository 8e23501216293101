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
// An index is made on the first search of a list and kept while the list is
// the same: the same store and the same record ids in the same order (checked
// on every search, so a build or a language switch that replaces the lists is
// noticed). Lists that are not record lists (group lists, queue, favourites)
// are not indexed: Find returns false and the caller scans them. The tables
// are taken by address; after they are loaded again, call Invalidate.
//
// Window thread only, like the search.
#pragma once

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
  // nothing done, when the list is not indexed.
  bool Find(const LineList& list, const SearchFieldChoice& choice, const CPhoneticTables& tables,
            bool player_converts, const SearchKeyword& keyword, SearchRange range, std::size_t max_results,
            std::vector<std::size_t>* positions);

  // Bytes held by the indexes (memory accounting).
  std::size_t MemoryBytes() const;

  struct ListIndex;  // song_search_index.cpp

 private:
  ListIndex* IndexFor(const LineList& list, const SearchFieldChoice& choice, const CPhoneticTables& tables,
                      bool player_converts);

  // The most recently used first; a few lists at most (numbers, titles,
  // artists' and albums' songs).
  std::vector<std::unique_ptr<ListIndex>> m_indexes;
};
