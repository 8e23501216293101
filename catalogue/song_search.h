// The song search: narrows the list the customer is browsing (list state 0)
// to the entries that match the search box, in list order, into the search
// results (list state 1, page mode 7), which becomes the active list state.
//
// Each entry's key is the field its page is ordered by, upper-cased (a-z):
//
//   page mode   list                         key                 phonetic field
//   0           index list                   field 0, or the     field 8
//                                            index key text
//   1, 2, 4     title, artist, album list    field 1 (title)     field 9
//   3, 5        artist, album group list     field 1 (name)      field 3
//   other       -                            field 0             field 8
//
// The typed text matches when the key holds it (or, with two or more words,
// every word), or for a Korean song ("lang=kor") when the key's initials hold
// it; an entry with no language code at all (the artist and album group
// lines) counts as Korean when its key holds a Hangul syllable, so that
// initials find Korean artists and albums as they find Korean titles. The phonetic keyword matches Chinese songs by
// their reading ("chi" and "zhs" pinyin, "zht" Zhuyin), or by the phonetic field when the player converts, and Korean
// songs by their initials. With both, an entry must match both. In page modes 2 and 4 only the slice the group text
// names is searched; nothing past the list's end is ever read. At most 1000 results.
//
// Window thread only; the catalogue lists must not change during a search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/line_list.h"
#include "catalogue/list_state.h"
#include "catalogue/phonetic_tables.h"
#include "catalogue/search_keyword.h"
#include "catalogue/song_catalogue.h"

class CSongSearchIndex;

inline constexpr std::size_t kMaxSearchResults = 1000;

// What the search asks of the list panel (the view implements it; tests fake
// it). The scroll bar is control 19, the group buttons 14, 15 and 16.
class ISongSearchPanel {
 public:
  virtual ~ISongSearchPanel() = default;
  // Whether the list panel's scroll bar exists; without it nothing is done.
  virtual bool HasScrollBar() = 0;
  virtual int ScrollPosition() = 0;
  // Range 0 to range_end; the scroll bar keeps its position within it.
  virtual void SetScrollRange(int range_end) = 0;
  virtual void SetScrollPosition(int position) = 0;
  virtual void EnableGroupButtons(bool on) = 0;
  // The list panel's end of a search with the text to find (empty here): list
  // state 0 becomes active again.
  virtual void EndSearch(std::u16string_view text) = 0;
  // The view's search result list, which list state 1 shows.
  virtual StringLineList& SearchResults() = 0;
};

struct SongSearchSettings {
  // The phonetic tables (the main frame's); empty tables give no readings.
  const CPhoneticTables* tables = nullptr;
  // The keyboard layout's language id (IsChineseInputLanguage).
  std::uint32_t input_language = 0;
  // The player converts (its HTTP listing names convert_utf8.txt): Chinese
  // songs are matched by their phonetic field instead of their reading.
  bool player_converts = false;
  // Readings worked out ahead per list; nullptr converts every entry as it
  // is scanned. Both give the same results in the same order.
  CSongSearchIndex* index = nullptr;
  // False: a list whose index is not made yet is scanned, not indexed first
  // (its index is being made on other threads: song_search_ahead.h).
  bool index_builds = true;
};

// Runs a search of the catalogue's list state 0 with the keyword and shows
// the results (see above). source names the caller ("FRAME", "EVENT",
// "LOCAL"); it is not used. Logs "SongListFind(n), Done=0, Time=ms OK".
void SongListFind(CSongCatalogue& catalogue, ISongSearchPanel& panel, const SongSearchSettings& settings,
                  std::u16string_view keyword, const char* source);

// --- the pieces SongListFind is made of, shared with CSongSearchIndex ---------

// Which text of an entry is its key and which field its phonetic field.
struct SearchFieldChoice {
  int field = 0;
  int index_key_code = 0;  // page mode 0: the key text of this code when not 0
  int phonetic_field = 8;
  bool operator==(const SearchFieldChoice&) const = default;
};
SearchFieldChoice SearchFieldsFor(int page_mode, int index_key_code);

// The entry's key before upper-casing.
std::u16string_view SearchKeyOf(std::u16string_view entry, const SearchFieldChoice& choice);

// The three characters after the entry's first "lang=", trimmed; empty when
// it has none.
std::u16string_view SearchLanguageOf(std::u16string_view entry);

enum class SearchScript : std::uint8_t {
  kOther,   // matched by typed text only
  kPinyin,  // "chi", "zhs"
  kZhuyin,  // "zht"
  kKorean,  // "kor": initials
};
SearchScript SearchScriptOf(std::u16string_view language);
// The script of an entry by its language code and its key: SearchScriptOf,
// except that an entry without a code whose key holds a Hangul syllable is
// Korean.
SearchScript EntrySearchScript(std::u16string_view language, std::u16string_view key);

// The part of the list a browse state covers, cut at the list's end: the
// group text's slice when there is one, else the whole list.
struct SearchRange {
  std::size_t first = 0;
  std::size_t count = 0;
};
SearchRange CoveredRange(const CListState& browse, std::size_t list_size);
