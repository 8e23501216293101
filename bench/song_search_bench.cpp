// Search as you type: one keystroke is one SongListFind over the title page
// of a 200 000-record catalogue (30 % Chinese, half "chi" and half "zht",
// 10 % Korean, the rest Latin titles), with the readings index, timed one by
// one for the median and the 99th percentile. Side by side in the same run:
//   - SQLite: SELECT title FROM songs WHERE title LIKE '%typed%' LIMIT 1000
//     over the same titles in one table (in memory), for the same keystrokes;
//   - the plain scan without the index (converting every entry as it goes);
//   - the first search of a list, which makes its index (as the window
//     thread once did on the guest's first letter), against the index made
//     ahead on the work threads after a hand-over (song_search_ahead.h): the
//     time until it is ready, and the guest's first letter after it.
//
//   song_search_bench [--records N] [--each]      (default 200 000)
// --each also prints every keystroke's slowest time with the index.
// The keystrokes are typed words letter by letter, Korean initials, pinyin
// and Zhuyin keywords with the Chinese input language, and words that match
// nothing (a full scan). Prints the figures; asserts nothing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/work_threads.h"
#include "catalogue/phonetic_keys.h"
#include "catalogue/phonetic_tables.h"
#include "catalogue/sample_catalogue.h"
#include "catalogue/song_record.h"
#include "catalogue/song_search.h"
#include "catalogue/song_search_index.h"
#include "platform/code_page.h"

namespace {

// Builds a random but repeatable catalogue and one list of typed prefixes, then sends the same
// keystrokes through several search paths and prints their times. The run lambda in main times one
// search; the SQLite loop does the same for its own query. Catalogue, panel and settings are
// shared by the SongListFind runs, so order matters: the search that makes the index comes before
// the rounds that reuse it, and the panel's results are read before the next search. Summarise
// reduces each series to the printed figures.
constexpr std::size_t kRecords = 200'000;
constexpr unsigned kChinesePercent = 30;
constexpr unsigned kKoreanPercent = 10;
constexpr int kRounds = 5;
constexpr std::uint64_t kSeed = 7;

// Both strings hold the same characters in the same order, first simplified, then traditional.
// MakeRecords picks by UTF-16 unit, which works because each character here is one unit; a
// character that takes two would be split.
constexpr std::u16string_view kHanzi =
    u"爱心梦月夜雨风花雪情你我他的天海星光人生歌唱春秋远方家回忘记想念泪笑红白青山水城路走等待永"
    u"一美丽时间老朋友甜蜜今明年少女孩男故乡东西南北火云飞鸟别离相思恋温柔快乐伤中国";
constexpr std::u16string_view kHanziTraditional =
    u"愛心夢月夜雨風花雪情你我他的天海星光人生歌唱春秋遠方家回忘記想念淚笑紅白青山水城路走等待永"
    u"一美麗時間老朋友甜蜜今明年少女孩男故鄉東西南北火雲飛鳥別離相思戀溫柔快樂傷中國";
constexpr std::u16string_view kKorean[] = {u"사랑", u"그대", u"하늘", u"바다", u"별빛", u"눈물", u"이별", u"추억",
                                           u"마음", u"꿈",   u"노래", u"밤",   u"바람", u"봄날", u"안녕", u"행복"};
constexpr std::u16string_view kLatin[] = {
    u"Love",   u"Heart",    u"Night", u"Dream",  u"Fire",   u"Rain",    u"Summer",  u"Blue",     u"Baby",
    u"Golden", u"River",    u"Road",  u"Home",   u"Angel",  u"Shadow",  u"Dance",   u"Forever",  u"Moon",
    u"Stars",  u"Tonight",  u"Wild",  u"Sweet",  u"Little", u"Crazy",   u"Lonely",  u"Broken",   u"Window",
    u"Ocean",  u"Midnight", u"Song",  u"Island", u"Memory", u"Highway", u"Thunder", u"Paradise", u"Yesterday",
    u"Light",  u"Rose",     u"Wind",  u"City",   u"Amour",  u"Corazón", u"Straße",  u"Città",    u"Mélodie"};

// Fills six digits from the right, so a short number gets leading zeros and a longer one keeps its
// last six: 42 gives 000042, 1234567 gives 234567.
std::u16string Number(std::size_t n) {
  std::u16string s(6, u'0');
  for (int i = 5; i >= 0; --i, n /= 10) s[static_cast<std::size_t>(i)] = static_cast<char16_t>(u'0' + n % 10);
  return s;
}

// All draws come from one generator with a fixed seed, so a given count yields the same catalogue
// in each run. An extra draw in the loop changes the titles that follow it.
std::vector<std::u16string> MakeRecords(std::size_t count) {
  SplitMix64 rng(kSeed);
  std::vector<std::u16string> records;
  records.reserve(count);
  for (std::size_t n = 0; n < count; ++n) {
    std::u16string title;
    std::u16string lang;
    const unsigned roll = static_cast<unsigned>(rng.Below(100));
    // One roll from 0 to 99 decides the kind: 0 to 29 Chinese, 30 to 39 Korean, 40 to 99 Latin.
    // The same roll picks the script, as 15 of the 30 Chinese values are odd: roll 7 gives a
    // traditional title marked zht, roll 8 a simplified one marked chi.
    if (roll < kChinesePercent) {
      const bool traditional = roll % 2 == 1;
      const std::u16string_view han = traditional ? kHanziTraditional : kHanzi;
      const std::size_t len = 2 + rng.Below(7);
      for (std::size_t i = 0; i < len; ++i) title += han[rng.Below(han.size())];
      if (rng.Percent(5)) title += u" Love";
      lang = traditional ? u"zht" : u"chi";
    } else if (roll < kChinesePercent + kKoreanPercent) {
      const std::size_t words = 1 + rng.Below(3);
      for (std::size_t i = 0; i < words; ++i) {
        if (i) title += u' ';
        title += kKorean[rng.Below(std::size(kKorean))];
      }
      lang = u"kor";
    } else {
      const std::size_t words = 1 + rng.Below(4);
      for (std::size_t i = 0; i < words; ++i) {
        if (i) title += u' ';
        title += kLatin[rng.Below(std::size(kLatin))];
      }
      lang = u"eng";
    }
    std::u16string record = Number(n + 1);
    record.append(u"|").append(title).append(u"|Artist ").append(Number(rng.Below(5000)));
    record.append(u"|song.mp3|p|Album|c|i|lang=").append(lang);
    records.push_back(std::move(record));
  }
  return records;
}

// The flag picks the input language that run sets for the search, not the script of the keyword:
// 中国 is typed with it off.
struct Keystroke {
  std::u16string keyword;
  bool chinese;
};

// Each word typed letter by letter: every prefix is one keystroke.
std::vector<Keystroke> MakeKeystrokes() {
  const std::pair<std::u16string_view, bool> words[] = {
      {u"midnight", false},     {u"love", false},     {u"paradise", false},  {u"my love", false}, {u"xqzw", false},
      {u"thunder road", false}, {u"ㅅㄹ", false},     {u"사랑", false},      {u"ㅂㄷ ㄴ", false}, {u"corazón", false},
      {u"|ㄓㄨㄥ", true},       {u"|ㄞㄒㄧㄣ", true}, {u"|zhong'guo", true}, {u"|ai'xin", true},  {u"|qqqq", true},
      {u"love|ai", true},       {u"中国", false},     {u"zzzzzz", false},
  };
  std::vector<Keystroke> strokes;
  for (const auto& [word, chinese] : words) {
    // A leading bar is not a keystroke by itself: |ㄓㄨㄥ starts at two units and gives |ㄓ, |ㄓㄨ and
    // |ㄓㄨㄥ, while love|ai starts at l and gives seven keystrokes, love| among them.
    const std::size_t start = word.starts_with(u"|") ? 2 : 1;
    for (std::size_t n = start; n <= word.size(); ++n) strokes.push_back({std::u16string(word.substr(0, n)), chinese});
  }
  return strokes;
}

// The window side of a search without a window: a scroll bar at position 0, calls that do nothing,
// and a result list of its own. One panel serves every run, so results_ must be read right after
// the search it belongs to.
class BenchPanel : public ISongSearchPanel {
 public:
  bool HasScrollBar() override { return true; }
  int ScrollPosition() override { return 0; }
  void SetScrollRange(int range_end) override { range_ = range_end; }
  void SetScrollPosition(int) override {}
  void EnableGroupButtons(bool) override {}
  void EndSearch(std::u16string_view) override {}
  StringLineList& SearchResults() override { return results_; }
  StringLineList results_;
  int range_ = 0;
};

struct Figures {
  double median_ms = 0;
  double p99_ms = 0;
  double total_ms = 0;
};

// Takes the series by value, because sorting the caller's copy would lose the round and keystroke
// order that the --each report relies on. An empty series gives zeros.
Figures Summarise(std::vector<double> ms) {
  Figures f;
  if (ms.empty()) return f;
  std::sort(ms.begin(), ms.end());
  f.median_ms = ms[ms.size() / 2];
  // The index is 99 % of the count, rounded up, less one: 200 samples give rank 198, index 197. A
  // short series gives its slowest sample, as 5 samples give rank 5, index 4.
  f.p99_ms = ms[std::min(ms.size() - 1, (ms.size() * 99 + 99) / 100 - 1)];
  for (double m : ms) f.total_ms += m;
  return f;
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t record_count = kRecords;
  bool each = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // As the last argument, --records has no value to read and falls through to the usage text and
    // exit code 2. Values below 1000, or text that is no number, become 1000.
    if (a == "--records" && i + 1 < argc) {
      record_count = static_cast<std::size_t>(std::max(1000L, std::atol(argv[++i])));
    } else if (a == "--each") {
      each = true;
    } else {
      std::fprintf(stderr, "usage: song_search_bench [--records N] [--each]\n");
      return 2;
    }
  }
  CPhoneticTables tables;
  const std::string dict = std::string(CUEPAD_SOURCE_DIR) + "/third_party/npm/node_modules/pinyin/data/dict-zi.js";
  const std::string cjst = std::string(CUEPAD_SOURCE_DIR) + "/data/cjst.js";
  if (!LoadPhoneticTables(tables, dict, cjst)) {
    std::fprintf(stderr, "phonetic tables missing: %s (run scripts/setup)\n", dict.c_str());
    return 1;
  }
  const std::vector<std::u16string> records = MakeRecords(record_count);
  CSongCatalogue catalogue("/nonexistent-temp");
  CCatalogueLists& lists = catalogue.m_lists;
  for (const std::u16string& r : records) lists.title.ids().push_back(lists.store->Add(r));
  lists.title.Sort(song_record::kKeyTitle, true);
  // Sets up the title page by hand in list state 0. The line count is a copy taken now, so the
  // list must be filled before this point.
  CListState& browse = catalogue.m_listStates[0];
  browse.m_pageMode = kPageTitles;
  browse.m_list = &lists.title;
  browse.m_lineCount = lists.title.GetSize();

  const std::vector<Keystroke> strokes = MakeKeystrokes();
  BenchPanel panel;
  CSongSearchIndex index;
  SongSearchSettings settings;
  settings.tables = &tables;

  // Times one search; a null index gives the plain scan. The active state goes back to 0 so that
  // each search starts from the title page set up above. The settings are written before the clock
  // starts, and DoNotOptimize comes after it is read, so neither is in the time.
  auto run = [&](const Keystroke& k, CSongSearchIndex* with) {
    settings.input_language = k.chinese ? kLangIdChineseTaiwan : kLangIdEnglishUs;
    settings.index = with;
    catalogue.m_activeListState = 0;
    const auto start = std::chrono::steady_clock::now();
    SongListFind(catalogue, panel, settings, k.keyword, "FRAME");
    const double ms = MsSince(start);
    benchmark::DoNotOptimize(panel.results_.lines.data());
    return ms;
  };

  // The first search makes the index.
  const double first_ms = run(strokes.front(), &index);

  // Hand-overs: the index made ahead on the work threads, then the guest's
  // first letter (every word's) with it.
  std::vector<double> ready, first_letters;
  const SearchFieldChoice choice = SearchFieldsFor(kPageTitles, 0);
  for (int round = 0; round < kRounds; ++round) {
    // A new index in each round, so every round pays for the whole making. The time covers both
    // MakeDetached and Adopt.
    CSongSearchIndex fresh;
    const auto start = std::chrono::steady_clock::now();
    fresh.Adopt(lists.title, CSongSearchIndex::MakeDetached(lists.title, choice, tables, false));
    ready.push_back(MsSince(start));
    // These searches run with index_builds off, on the index just adopted. It goes back on
    // afterwards because the later rounds use the same settings object.
    settings.index_builds = false;
    for (const Keystroke& k : strokes) {
      // The first prefix of a word is one unit long, or two with a leading bar. The 18 words give
      // 18 such keystrokes a round, 90 samples in all.
      const bool first = k.keyword.size() == (k.keyword.starts_with(u"|") ? 2u : 1u);
      if (first) first_letters.push_back(run(k, &fresh));
    }
    settings.index_builds = true;
  }

  std::vector<double> indexed, scanned;
  std::vector<std::size_t> result_counts;
  for (int round = 0; round < kRounds; ++round) {
    for (const Keystroke& k : strokes) {
      indexed.push_back(run(k, &index));
      if (round == 0) result_counts.push_back(panel.results_.lines.size());
    }
  }
  for (const Keystroke& k : strokes) scanned.push_back(run(k, nullptr));

  // SQLite: the same titles in one table, LIKE over the keystroke's text.
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite3_open failed\n");
    return 1;
  }
  sqlite3_exec(db, "CREATE TABLE songs(title TEXT); BEGIN;", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO songs(title) VALUES(?)", -1, &insert, nullptr);
  for (std::size_t i = 0; i < lists.title.size(); ++i) {
    const std::string title = platform::Utf16ToUtf8(song_record::Field(lists.title.at(i), song_record::kTitle));
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because title is destroyed at
    // the end of each pass.
    sqlite3_bind_text(insert, 1, title.data(), static_cast<int>(title.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "SELECT title FROM songs WHERE title LIKE ? LIMIT 1000", -1, &query, nullptr);
  std::vector<double> sqlite;
  for (int round = 0; round < kRounds; ++round) {
    for (const Keystroke& k : strokes) {
      std::u16string text = song_record::UpperAscii(song_record::Trim(k.keyword));
      // The bar is dropped, so LIKE looks for the typed letters themselves: |ai'xin becomes
      // %AI'XIN%. The upper case does not narrow the match, as LIKE ignores the case of ASCII
      // letters by default.
      std::erase(text, u'|');
      std::string pattern = "%";
      pattern.append(platform::Utf16ToUtf8(text)).append("%");
      const auto start = std::chrono::steady_clock::now();
      sqlite3_bind_text(query, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
      std::size_t rows = 0, bytes = 0;
      // Steps through every row the limit allows and asks for the size of each title, so the time
      // covers fetching the results and not just finding the first.
      while (sqlite3_step(query) == SQLITE_ROW) {
        ++rows;
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(query, 0));
      }
      sqlite3_reset(query);
      sqlite.push_back(MsSince(start));
      benchmark::DoNotOptimize(rows + bytes);
    }
  }
  sqlite3_finalize(query);
  sqlite3_close(db);

  const Figures fi = Summarise(indexed), fs = Summarise(scanned), fq = Summarise(sqlite);
  const Figures fr = Summarise(ready), ff = Summarise(first_letters);
  std::size_t chinese = 0, korean = 0;
  for (const std::u16string& r : records) {
    const SearchScript s = SearchScriptOf(SearchLanguageOf(r));
    chinese += s == SearchScript::kPinyin || s == SearchScript::kZhuyin;
    korean += s == SearchScript::kKorean;
  }
  std::printf("Song search, title page: %zu records (%zu Chinese, %zu Korean), %zu keystrokes x %d rounds\n",
              records.size(), chinese, korean, strokes.size(), kRounds);
  std::printf("  %-38s %10s %10s\n", "", "median ms", "p99 ms");
  std::printf("  %-38s %10.3f %10.3f\n", "SongListFind with the index", fi.median_ms, fi.p99_ms);
  std::printf("  %-38s %10.3f %10.3f\n", "SQLite LIKE '%...%' LIMIT 1000", fq.median_ms, fq.p99_ms);
  std::printf("  %-38s %10.3f %10.3f\n", "SongListFind, plain scan (1 round)", fs.median_ms, fs.p99_ms);
  // The totals can be divided because both series hold one sample per keystroke and round; the
  // plain scan, with its single round, has no such ratio.
  std::printf("  ratio index / SQLite: median %.3f, p99 %.3f, total %.3f   (goal: p99 <= 4 ms, ratio <= 0.2)\n",
              fi.median_ms / fq.median_ms, fi.p99_ms / fq.p99_ms, fi.total_ms / fq.total_ms);
  std::printf("  first search (makes the index): %.1f ms; index memory %.1f MB\n", first_ms,
              static_cast<double>(index.MemoryBytes()) / (1024.0 * 1024.0));
  std::printf("  index made ahead on %u work threads: ready after median %.1f ms, p99 %.1f ms\n", WorkThreadCount(),
              fr.median_ms, fr.p99_ms);
  std::printf(
      "  first letter after a hand-over: median %.3f ms, p99 %.3f ms; ratio p99 / first search %.4f"
      "   (goal: p99 <= 4 ms)\n",
      ff.median_ms, ff.p99_ms, ff.p99_ms / first_ms);
  std::printf("  results per keystroke:");
  for (std::size_t n : result_counts) std::printf(" %zu", n);
  std::printf("\n");
  if (each) {
    std::printf("  slowest of %d rounds with the index, per keystroke (ms):\n", kRounds);
    for (std::size_t s = 0; s < strokes.size(); ++s) {
      double worst = 0;
      // The series is stored round after round, so one keystroke's times lie strokes.size() apart:
      // with 100 keystrokes, s = 3 reads elements 3, 103, 203, 303 and 403.
      for (int round = 0; round < kRounds; ++round) worst = std::max(worst, indexed[round * strokes.size() + s]);
      std::printf("    %-16s %8.3f %5zu\n", platform::Utf16ToUtf8(strokes[s].keyword).c_str(), worst, result_counts[s]);
    }
  }
  return 0;
}
