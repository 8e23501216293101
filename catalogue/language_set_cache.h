// The file sets a language switch has loaded, kept for the next switch to
// the same language. Leaving a language moves its lists here instead of
// emptying them; coming back moves them into place again, without reading
// or matching a file, when its files are still the ones they were loaded
// from: the same counts line in "LanguageCount.txt" and the same size of
// each of its ten files. Anything else loads the files as before.
//
// The lists a build hands over were not loaded from a file set, so they are
// not kept; a build's hand-over empties the cache (its lists refer to the
// records of the catalogue before it). Window thread only, like the
// catalogue's lists.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_lists.h"

// What a file set looked like when it was loaded.
struct LanguageFileSetStamp {
  std::u16string counts_line;
  std::array<std::int64_t, 10> file_bytes{};
  bool operator==(const LanguageFileSetStamp&) const = default;
};

// The stamp of the set of prefix in temp_folder now (a missing file's size
// is -1).
LanguageFileSetStamp StampLanguageFileSet(const std::string& temp_folder, std::u16string_view prefix);

class CLanguageSetCache {
 public:
  // The lists hold the file set of prefix as loaded with this stamp.
  void Loaded(std::u16string_view prefix, const LanguageFileSetStamp& stamp);
  // The lists hold something else (a build's, or nothing loaded).
  void Forget() { shown_.reset(); }
  // Forgets every kept set and what the lists hold.
  void Clear();

  // Moves the lists of the shown set, if it is a loaded one, into the
  // cache, leaving them empty; otherwise leaves them as they are (a load
  // empties them).
  void Leave(CCatalogueLists* lists);
  // Puts the kept set of prefix in place of what the lists hold when it was
  // loaded with this stamp and holds expected_songs songs (-1: any number);
  // it then is the shown set. False when there is no such set (one with
  // another stamp or number of songs is dropped).
  bool Restore(std::u16string_view prefix, const LanguageFileSetStamp& stamp, long long expected_songs,
               CCatalogueLists* lists);

  std::size_t kept() const { return kept_.size(); }
  std::size_t MemoryBytes() const;

 private:
  struct Set {
    std::u16string prefix;
    LanguageFileSetStamp stamp;
    RecordRefList main, index, title, artist, album;
    TextLineList artistGroups, albumGroups, indexJumps, titleJumps, artistGroupJumps, albumGroupJumps;
  };
  struct Shown {
    std::u16string prefix;
    LanguageFileSetStamp stamp;
  };
  static void Swap(Set* set, CCatalogueLists* lists);

  std::vector<Set> kept_;
  std::optional<Shown> shown_;
};
