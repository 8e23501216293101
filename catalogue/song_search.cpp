/*
 * Runs a song search over the browsed list and fills the result list that is shown in its place.
 * SongListFind resets list state 1, parses the keyword, and picks the slice and the fields to
 * search from list state 0. The matching positions then come from the prepared index or, when that
 * gives no answer, ScanEntries tests the entries one by one. Both ways add their hits through
 * ResultSink. The index uses the same key, language and script helpers, so a change to a matching
 * rule here has to be made there as well.
 */
#include "catalogue/song_search.h"

#include <climits>
#include <span>
#include <vector>

#include "base/log.h"
#include "catalogue/phonetic_keys.h"
#include "catalogue/record_groups.h"
#include "catalogue/song_record.h"
#include "catalogue/song_search_index.h"
#include "platform/env.h"

namespace {

constexpr int kLanguageCodeUnits = 3;
// The stop flag of the log line: nothing sets it.
constexpr int kSearchStopped = 0;

int ClampInt(std::size_t n) { return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

// An empty part is found in every text, so the callers rule out an empty typed text first.
bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// Appends results and keeps list state 1 and the scroll bar in step with the
// count, as the panel expects while a search fills it.
class ResultSink {
 public:
  ResultSink(CListState& results, ISongSearchPanel& panel) : state_(results), panel_(panel) {}

  // Does not test the limit itself: ScanEntries asks Full() before each entry, and the index is
  // given kMaxSearchResults.
  void Add(std::u16string_view entry) {
    panel_.SearchResults().lines.emplace_back(entry);
    Publish();
  }
  void Publish() {
    state_.m_lineCount = ClampInt(panel_.SearchResults().lines.size());
    panel_.SetScrollRange(state_.m_lineCount);
    state_.m_lastDrawn = -1;
  }
  bool Full() const { return panel_.SearchResults().lines.size() >= kMaxSearchResults; }

 private:
  CListState& state_;
  ISongSearchPanel& panel_;
};

// The scan as the search is defined: each entry split, converted and matched
// in turn.
void ScanEntries(const LineList& list, SearchRange range, const SearchFieldChoice& choice,
                 const CPhoneticTables& tables, bool player_converts, const SearchKeyword& k, ResultSink& sink) {
  const bool typed_search = !k.typed.empty();
  const bool phonetic_search = !k.phonetic.empty();
  std::u16string key, initials, reading;
  for (std::size_t i = range.first; i < range.first + range.count && !sink.Full(); ++i) {
    const std::u16string_view entry = list.at(i);
    key = song_record::UpperAscii(SearchKeyOf(entry, choice));
    const SearchScript script = EntrySearchScript(SearchLanguageOf(entry), key);

    bool typed = false;
    bool initials_made = false;
    if (typed_search) {
      // Initials are made only when there is typed text. A phonetic keyword alone therefore finds
      // no Korean entry, a rule the index follows too.
      if (script == SearchScript::kKorean) {
        KoreanInitials(key, initials);
        initials_made = true;
      }
      if (Contains(key, k.typed)) {
        // Words may stand in any order: MY and LOVE match "LOVE OF MY LIFE". With two or more
        // words the initials are not tried.
        typed = true;
      } else if (k.terms.size() >= 2) {
        typed = true;
        for (const std::u16string& term : k.terms) typed = typed && Contains(key, term);
      } else {
        typed = initials_made && !initials.empty() && Contains(initials, k.typed);
      }
    }

    bool phonetic = false;
    if (phonetic_search) {
      std::u16string_view text;
      switch (script) {
        case SearchScript::kPinyin:
        case SearchScript::kZhuyin:
          if (player_converts) {
            text = song_record::Field(entry, choice.phonetic_field);
          } else {
            if (script == SearchScript::kPinyin) {
              ChineseReading(tables, key, reading);
            } else {
              ZhuyinReading(tables, key, reading);
            }
            text = reading;
          }
          break;
        default:
          if (initials_made) text = initials;
          break;
      }
      phonetic = !text.empty() && MatchSequence(std::span<const std::u16string>(k.candidates), text);
    }

    // With one kind of keyword the other flag stays false, so the first half decides. With both,
    // typed true and phonetic false passes the first half but fails the second.
    if ((typed || phonetic) && (!typed_search || !phonetic_search || (typed && phonetic))) sink.Add(entry);
  }
}

}  // namespace

SearchFieldChoice SearchFieldsFor(int page_mode, int index_key_code) {
  using namespace song_record;
  switch (page_mode) {
    case kPageNumbers:
      return {kIndex, index_key_code, kLang};
    case kPageTitles:
    case kPageArtistSongs:
    case kPageAlbumSongs:
      return {kTitle, 0, kPhonetic};
    case kPageArtists:
    case kPageAlbums:
      // Lines of these lists are not song records; the names serve just as positions 1 and 3.
      return {kTitle, 0, kFile};
    default:
      return {kIndex, 0, kLang};
  }
}

std::u16string_view SearchKeyOf(std::u16string_view entry, const SearchFieldChoice& choice) {
  // Code 0, which is also kKeyNumber, means no key code: the key is then the plain field.
  if (choice.index_key_code != 0) return song_record::KeyText(entry, choice.index_key_code);
  return song_record::Field(entry, choice.field);
}

std::u16string_view SearchLanguageOf(std::u16string_view entry) {
  const std::size_t at = entry.find(song_record::kLangPrefix);
  if (at == std::u16string_view::npos) return {};
  return song_record::Trim(entry.substr(at + song_record::kLangPrefix.size(), kLanguageCodeUnits));
}

SearchScript SearchScriptOf(std::u16string_view language) {
  if (language == u"chi" || language == u"zhs") return SearchScript::kPinyin;
  if (language == u"zht") return SearchScript::kZhuyin;
  if (language == u"kor") return SearchScript::kKorean;
  return SearchScript::kOther;
}

SearchScript EntrySearchScript(std::u16string_view language, std::u16string_view key) {
  constexpr char16_t kHangulFirst = 0xAC00, kHangulLast = 0xD7A3;
  // Any code settles the script, even an unknown one: an "eng" entry with Hangul in its key stays
  // kOther.
  if (!language.empty()) return SearchScriptOf(language);
  for (char16_t c : key) {
    if (c >= kHangulFirst && c <= kHangulLast) return SearchScript::kKorean;
  }
  return SearchScript::kOther;
}

SearchRange CoveredRange(const CListState& browse, std::size_t list_size) {
  if (browse.m_groupText.empty()) return {0, list_size};
  const GroupLine group = ParseGroupLine(browse.m_groupText);
  SearchRange range;
  range.first = group.first < list_size ? group.first : list_size;
  // Compares with what is left after first, since first + count could overflow. In a list of 100,
  // a group at 90 with 20 entries is cut to 10, and one at 120 becomes first 100, count 0.
  range.count = group.count < list_size - range.first ? group.count : list_size - range.first;
  return range;
}

void SongListFind(CSongCatalogue& catalogue, ISongSearchPanel& panel, const SongSearchSettings& settings,
                  std::u16string_view keyword, const char* /*source*/) {
  if (!panel.HasScrollBar()) return;
  if (KeywordEndsSearch(keyword)) {
    panel.EndSearch(u"");
    return;
  }
  platform::Env* env = platform::CurrentEnv();
  const std::uint32_t started = env->TimeGetTime();
  CListState& browse = catalogue.m_listStates[0];
  CListState& results = catalogue.m_listStates[1];
  // Only a search started from the browsed list saves the position; in a repeated search the
  // scroll bar belongs to the results. It must be read before SetScrollPosition(0) below.
  if (catalogue.m_activeListState == 0) {
    browse.m_savedPosition = panel.ScrollPosition();
    panel.EnableGroupButtons(false);
  }

  StringLineList& result_list = panel.SearchResults();
  result_list.lines.clear();
  results.m_pageMode = kPageSearch;
  results.m_list = &result_list;
  results.m_groupText.clear();
  results.m_baseOffset = 0;
  results.m_lineCount = 0;
  results.m_lastDrawn = -1;
  results.m_letterGroups = nullptr;
  results.m_currentGroup = 0;
  results.m_groupCount = 0;
  panel.SetScrollRange(0);
  panel.SetScrollPosition(0);

  // Static because an index remembers the address of its tables and matches a later search by it.
  static const CPhoneticTables kNoTables;
  const CPhoneticTables& tables = settings.tables ? *settings.tables : kNoTables;
  const SearchKeyword k = ParseSearchKeyword(keyword, IsChineseInputLanguage(settings.input_language), tables);
  ResultSink sink(results, panel);
  if (browse.m_list != nullptr && (!k.typed.empty() || !k.phonetic.empty())) {
    const LineList& list = *browse.m_list;
    const SearchRange range = CoveredRange(browse, list.size());
    const SearchFieldChoice choice = SearchFieldsFor(browse.m_pageMode, catalogue.m_lists.indexKeyCode);
    std::vector<std::size_t> positions;
    // Find returns false when the list cannot be indexed, the build fails, or no index exists yet
    // and index_builds is false. True with no positions is a full answer, so nothing is scanned
    // then.
    if (settings.index != nullptr && settings.index->Find(list, choice, tables, settings.player_converts, k, range,
                                                          kMaxSearchResults, &positions, settings.index_builds)) {
      for (std::size_t i : positions) sink.Add(list.at(i));
    } else {
      ScanEntries(list, range, choice, tables, settings.player_converts, k, sink);
    }
  }

  sink.Publish();
  // Set last, as the test above needs the old value. The next search still filters list state 0,
  // not these results.
  catalogue.m_activeListState = 1;
  Log("SongListFind(%d), Done=%d, Time=%d OK\n", results.m_lineCount, kSearchStopped,
      static_cast<int>(env->TimeGetTime() - started));
}
