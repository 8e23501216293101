/*
 * Keeps a copy of the song records and answers a phone's searches from it with the kiosk's own
 * SongListFind. The constructor files each record's position under its language; Search picks the
 * whole list or one language, makes one or two keywords, runs them over titles and artists and
 * merges the hits. FindSong instead looks a number up by binary search, which relies on the order
 * the records came in.
 */
#include "features/remote/remote_songbook.h"

#include <algorithm>
#include <unordered_set>

#include "catalogue/phonetic_keys.h"
#include "catalogue/quiet_search_panel.h"
#include "catalogue/search_keyword.h"
#include "catalogue/song_catalogue.h"
#include "catalogue/song_record.h"
#include "catalogue/song_search.h"

namespace {

// Some songs of another list, by position.
class CSliceList : public LineList {
 public:
  // Keeps references only, so the list and the positions must outlive it. With positions {4, 9},
  // at(1) gives m_all.at(9).
  CSliceList(const LineList& all, const std::vector<std::uint32_t>& positions) : m_all(all), m_positions(positions) {}
  std::size_t size() const override { return m_positions.size(); }
  std::u16string_view at(std::size_t i) const override {
    return i < m_positions.size() ? m_all.at(m_positions[i]) : std::u16string_view();
  }

 private:
  const LineList& m_all;
  const std::vector<std::uint32_t>& m_positions;
};

// The temp folder of a catalogue that reads no files.
constexpr char kNoTempFolder[] = "-";

// An apostrophe passes too, as in "xi'an"; an empty text, a digit or a space does not.
bool IsAsciiLetters(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter && c != u'\'') return false;
  }
  return true;
}

}  // namespace

CRemoteSongbook::CRemoteSongbook(const LineList& songs, const CPhoneticTables* tables, bool player_converts)
    : m_tables(tables), m_playerConverts(player_converts) {
  m_songs.lines.reserve(songs.size());
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const std::u16string_view record = songs.at(i);
    const std::u16string_view code = SearchLanguageOf(record);
    std::size_t k = 0;
    while (k < m_languages.size() && m_languages[k].code != code) ++k;
    if (k == m_languages.size()) {
      m_languages.push_back({std::u16string(code), 0});
      m_byLanguage.emplace_back();
    }
    ++m_languages[k].count;
    // The size before the append is the new record's position, so this must come before
    // emplace_back. m_byLanguage and m_languages share the index k.
    m_byLanguage[k].push_back(static_cast<std::uint32_t>(m_songs.lines.size()));
    m_songs.lines.emplace_back(record);
  }
}

std::u16string_view CRemoteSongbook::FindSong(std::uint32_t song) const {
  constexpr std::uint32_t kHighestSongNumber = 999999;
  // A larger number would not fit the six digits of the key.
  if (song > kHighestSongNumber) return {};
  std::u16string key(6, u'0');
  // Fills from the last digit: 42 gives "000042".
  for (std::uint32_t n = song, i = 6; i-- > 0; n /= 10) key[i] = static_cast<char16_t>(u'0' + n % 10);
  // Sorted by song number, whose six digits order as text.
  const auto& lines = m_songs.lines;
  auto it =
      std::lower_bound(lines.begin(), lines.end(), key, [](const std::u16string& record, const std::u16string& k) {
        return song_record::Field(record, song_record::kIndex) < std::u16string_view(k);
      });
  // lower_bound gives the first record not below the key, which may be another song. The returned
  // view points into m_songs and lasts no longer than the songbook.
  if (it != lines.end() && song_record::Field(*it, song_record::kIndex) == key) return *it;
  return {};
}

std::vector<std::u16string> CRemoteSongbook::Search(std::u16string_view text, std::u16string_view language,
                                                    std::size_t max_results, bool* more) const {
  if (more) *more = false;
  std::vector<std::u16string> out;
  if (text.size() > kRemoteSearchTextMaxUnits) text = text.substr(0, kRemoteSearchTextMaxUnits);
  const LineList* list = &m_songs;
  std::unique_ptr<CSliceList> slice;
  if (!language.empty()) {
    std::size_t k = 0;
    while (k < m_languages.size() && m_languages[k].code != language) ++k;
    // A language that no song has gives an empty result, not a search of the whole list.
    if (k == m_languages.size()) return out;
    slice = std::make_unique<CSliceList>(m_songs, m_byLanguage[k]);
    list = slice.get();
  }

  // The keywords as the kiosk's search box makes them: Bopomofo typed with
  // the Chinese (Taiwan) keyboard; Latin letters also as pinyin initials.
  struct Keyword {
    std::u16string text;
    std::uint32_t input_language;
  };
  std::vector<Keyword> keywords;
  std::u16string typed, bopomofo;
  SplitTypedAndBopomofo(text, typed, bopomofo);
  if (!bopomofo.empty()) {
    keywords.push_back({typed + u"|" + bopomofo, kLangIdChineseTaiwan});
  } else {
    keywords.push_back({std::u16string(text), kLangIdEnglishUs});
    // "abc" is searched as "abc" and again as "|abc".
    if (IsAsciiLetters(text)) keywords.push_back({u"|" + std::u16string(text), kLangIdChineseChina});
  }

  std::unordered_set<std::u16string> seen;
  SongSearchSettings settings;
  settings.tables = m_tables;
  settings.player_converts = m_playerConverts;
  // Titles (page 1), then artists (the number page keyed by the artist).
  const struct {
    int page_mode;
    int index_key_code;
  } pages[] = {{kPageTitles, 0}, {kPageNumbers, song_record::kKeyArtist}};
  for (const auto& page : pages) {
    for (const Keyword& keyword : keywords) {
      if (KeywordEndsSearch(keyword.text)) continue;
      // A new catalogue for each pass, so no state carries over from the last; it points at the
      // list without copying it.
      CSongCatalogue catalogue(kNoTempFolder);
      catalogue.m_lists.indexKeyCode = page.index_key_code;
      catalogue.m_listStates[0].m_list = list;
      catalogue.m_listStates[0].m_pageMode = page.page_mode;
      CQuietSearchPanel panel;
      settings.input_language = keyword.input_language;
      SongListFind(catalogue, panel, settings, keyword.text, "REMOTE");
      for (const std::u16string& record : panel.SearchResults().lines) {
        // Repeats are dropped before the limit is tested, so only a further distinct record sets
        // *more: with max_results 20, the 21st.
        if (!seen.insert(record).second) continue;
        if (out.size() == max_results) {
          if (more) *more = true;
          return out;
        }
        out.push_back(record);
      }
    }
  }
  return out;
}
