// The catalogue in memory: every list the view keeps of the song catalogue.
//
// Record lists are orderings of one RecordStore (line_list.h), so the records
// are held once however many lists show them. A build fills a fresh
// CCatalogueLists on its worker thread and the window thread takes it over in
// one step (move assignment): the list objects stay where they are, so list
// states that point at them stay valid, and only their contents change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/index_mode.h"
#include "catalogue/line_list.h"
#include "catalogue/playlist.h"

struct CCatalogueLists {
  CCatalogueLists();
  CCatalogueLists(const CCatalogueLists&) = delete;
  CCatalogueLists& operator=(const CCatalogueLists&) = delete;
  CCatalogueLists(CCatalogueLists&&) = default;
  CCatalogueLists& operator=(CCatalogueLists&&) = default;

  // Empties every list and jump table and gives the record lists a new,
  // empty store.
  void Clear();

  // Bytes held by the lists, records included (memory accounting).
  std::size_t MemoryBytes() const;

  std::shared_ptr<RecordStore> store;
  RecordRefList raw;       // playlist order
  TextLineList languages;  // "code|count"
  RecordRefList main;      // selected language, by song number
  // Every song of the catalogue by song number, whatever language is
  // shown: what a song number (a queue entry, a favourite) is looked up in.
  // A build makes it; a language switch leaves it.
  RecordRefList songs;
  RecordRefList index;  // by the index key code
  RecordRefList title;
  RecordRefList artist;
  TextLineList artistGroups;  // "(count)|artist|first"
  RecordRefList album;
  TextLineList albumGroups;
  TextLineList indexJumps;
  TextLineList titleJumps;
  TextLineList artistGroupJumps;
  TextLineList albumGroupJumps;
  // The songs of the artist or album shown (catalogue pages); never written
  // to files nor loaded by a language switch.
  TextLineList artistSliceJumps;
  TextLineList albumSliceJumps;

  std::int64_t highestSongNumber = kMinHighestSongNumber;
  int indexKeyCode = kResetIndexKeyCode;
  int albumKeyCode = kResetAlbumKeyCode;
  std::u16string indexCaption{kResetIndexCaption};
};
