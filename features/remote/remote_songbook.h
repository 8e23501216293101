// The songbook the phones search: a copy of the catalogue's songs (every
// language, by song number) taken on the window thread after a build, and
// never changed after. The service thread searches it while the kiosk goes
// on with its own lists (a language switch adds records to the catalogue's
// store, so the phones cannot read that store itself).
//
// A search is the kiosk's own (SongListFind): the typed text against titles,
// then against artists; typed Bopomofo as Zhuyin; Latin letters also as
// pinyin initials and Korean jamo as Korean initials, in the catalogue
// language the page chose ("" for all). Immutable: any thread once made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/line_list.h"
#include "catalogue/phonetic_tables.h"

inline constexpr std::size_t kRemoteResultsMax = 100;
// A search text is cut to this many UTF-16 units.
inline constexpr std::size_t kRemoteSearchTextMaxUnits = 64;

class CRemoteSongbook {
 public:
  // songs: catalogue records sorted by song number (copied); tables: the
  // frame's phonetic tables, read only, which outlive the songbook.
  CRemoteSongbook(const LineList& songs, const CPhoneticTables* tables, bool player_converts);

  struct Language {
    std::u16string code;
    std::size_t count = 0;
  };
  const std::vector<Language>& languages() const { return m_languages; }
  std::size_t size() const { return m_songs.size(); }

  // The record of a song number; empty when the songbook has none.
  std::u16string_view FindSong(std::uint32_t song) const;

  // Up to max_results records matching text in the language code (empty:
  // every language), titles first; *more set when there were more.
  std::vector<std::u16string> Search(std::u16string_view text, std::u16string_view language, std::size_t max_results,
                                     bool* more) const;

 private:
  StringLineList m_songs;
  std::vector<Language> m_languages;
  // Per language (m_languages' order), the positions of its songs.
  std::vector<std::vector<std::uint32_t>> m_byLanguage;
  const CPhoneticTables* m_tables;
  bool m_playerConverts;
};
