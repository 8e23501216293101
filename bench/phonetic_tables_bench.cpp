// The phonetic tables and keys, each against a baseline run in the same
// program:
//   - loading "dict-zi.js" and "cjst.js" with LoadPhoneticTables, against a
//     raw read of the same two files (whole files into memory, LFs counted);
//   - the pinyin and Zhuyin reading texts and the Korean initials of 100 000
//     titles, against copying the same titles into one reused string.
// The tables are the real ones: third_party/npm (run scripts/setup) and
// data/cjst.js. A summary table of the ratios follows the runs. Nothing here
// asserts a time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/support/ratio_summary.h"
#include "catalogue/phonetic_keys.h"
#include "catalogue/phonetic_tables.h"
#include "platform/env.h"

namespace {

// One benchmark iteration covers this many titles, so a reported 50 ms means 0.5 µs per title. The
// "100 000 titles" heading in main is written out by hand and has to change with it.
constexpr std::size_t kTitles = 100'000;
constexpr std::uint32_t kSeed = 2024;

std::string DictPath() {
  return std::string(CUEPAD_SOURCE_DIR) + "/third_party/npm/node_modules/pinyin/data/dict-zi.js";
}
std::string CjstPath() { return std::string(CUEPAD_SOURCE_DIR) + "/data/cjst.js"; }

// Holds the loaded tables with the titles made from them. Both title vectors stay empty when
// loading fails, so readers check ok first.
struct Corpus {
  CPhoneticTables tables;
  std::vector<std::u16string> chinese;  // 2 to 12 characters with readings, some Latin
  std::vector<std::u16string> korean;   // Hangul words and spaces, some Latin
  bool ok = false;

  Corpus() {
    ok = LoadPhoneticTables(tables, DictPath(), CjstPath());
    if (!ok) {
      std::fprintf(stderr, "phonetic tables missing: %s (run scripts/setup)\n", DictPath().c_str());
      return;
    }
    std::vector<char16_t> han;
    // Only characters that have an index and at least one reading enter the pool, so each Han
    // character drawn below gives the reading functions a real lookup.
    for (char32_t c = kCjkFirst; c <= kCjkLast; ++c) {
      int i = CharacterIndex(tables, static_cast<char16_t>(c));
      if (i >= 0 && !tables.Readings(static_cast<std::size_t>(i)).empty()) han.push_back(static_cast<char16_t>(c));
    }
    // The fixed seed gives the same titles on each run of the same build with the same tables. All
    // distributions share this one generator, so adding, removing or reordering a draw changes
    // every later title.
    std::mt19937 rng(kSeed);
    std::uniform_int_distribution<std::size_t> pick_han(0, han.size() - 1);
    std::uniform_int_distribution<int> length(2, 12), coin(0, 9);
    // The range of precomposed Hangul syllables, both ends included: 0xD7A3 - 0xAC00 + 1 = 11172
    // values.
    std::uniform_int_distribution<int> hangul(0xAC00, 0xD7A3);
    for (std::size_t n = 0; n < kTitles; ++n) {
      std::u16string c, k;
      int len = length(rng);
      for (int i = 0; i < len; ++i) {
        // About one position in ten becomes a space here, and about two in ten in the Korean
        // title. Both have len units at this point; a Latin word adds five more, so the longest
        // title is 12 + 5 = 17 units.
        c += coin(rng) == 0 ? u' ' : han[pick_han(rng)];
        k += coin(rng) < 2 ? u' ' : static_cast<char16_t>(hangul(rng));
      }
      if (coin(rng) == 0) c += u" LOVE";
      if (coin(rng) == 0) k = u"KPOP " + k;
      chinese.push_back(std::move(c));
      korean.push_back(std::move(k));
    }
  }
};

// Built on the first call and kept until the process ends, so the benchmarks share one set of
// titles.
const Corpus& TheCorpus() {
  static const Corpus* corpus = new Corpus();
  return *corpus;
}

void BM_RawRead(benchmark::State& state) {
  platform::Env* env = platform::CurrentEnv();
  std::string bytes;
  for (auto _ : state) {
    std::size_t lines = 0;
    for (const std::string& path : {DictPath(), CjstPath()}) {
      if (!env->ReadFile(path, &bytes)) {
        state.SkipWithError("cannot read the tables");
        return;
      }
      // Adds one per LF. The count makes the baseline pass over every byte in memory as well as
      // read the files.
      for (char b : bytes) lines += b == '\n';
    }
    benchmark::DoNotOptimize(lines);
  }
}

// Each iteration starts from an empty CPhoneticTables, so its construction and destruction are
// timed along with the load.
void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    CPhoneticTables tables;
    if (!LoadPhoneticTables(tables, DictPath(), CjstPath())) {
      state.SkipWithError("cannot read the tables");
      return;
    }
    benchmark::DoNotOptimize(tables.ReadingCount());
  }
}

enum class Kind { kCopy, kChinese, kZhuyin, kKorean };

void BM_Titles(benchmark::State& state, Kind kind) {
  const Corpus& corpus = TheCorpus();
  if (!corpus.ok) {
    state.SkipWithError("no tables");
    return;
  }
  const auto& titles = kind == Kind::kKorean ? corpus.korean : corpus.chinese;
  // Declared outside the timing loop so that its capacity carries over from title to title;
  // otherwise allocation would weigh on the copy baseline.
  std::u16string out;
  for (auto _ : state) {
    std::size_t units = 0;
    for (const std::u16string& t : titles) {
      switch (kind) {
        case Kind::kCopy:
          out.assign(t);
          break;
        case Kind::kChinese:
          ChineseReading(corpus.tables, t, out);
          break;
        case Kind::kZhuyin:
          ZhuyinReading(corpus.tables, t, out);
          break;
        case Kind::kKorean:
          KoreanInitials(t, out);
          break;
      }
      // The summed lengths reach DoNotOptimize, which keeps the compiler from dropping the work on
      // each title.
      units += out.size();
    }
    benchmark::DoNotOptimize(units);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already taken out the flags it knows, so whatever remains is a mistyped option
  // and ends the program before the tables load.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RegisterBenchmark("RawRead/tables", BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Load/tables", BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();
  const std::pair<const char*, Kind> kinds[] = {{"Titles/copy", Kind::kCopy},
                                                {"Titles/chinese", Kind::kChinese},
                                                {"Titles/zhuyin", Kind::kZhuyin},
                                                {"Titles/korean", Kind::kKorean}};
  for (const auto& [name, kind] : kinds) {
    benchmark::RegisterBenchmark(name, BM_Titles, kind)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  // If the tables are missing, this prints the message, and the title benchmarks then skip with an
  // error.
  TheCorpus();  // tables and titles are made before any timing
  bench_support::RecordingReporter reporter;
  const bench_support::RatioTable summary{34, 2};
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nSummary (ratio = measured / baseline; lower is better)\n");
  summary.Heading("loading", "ms", "raw ms");
  // UseRealTime appends "/real_time" to a registered name, so these lookups must match the
  // registrations above, suffix included.
  summary.Row("LoadPhoneticTables", reporter.Ms("Load/tables/real_time"), reporter.Ms("RawRead/tables/real_time"));
  summary.Heading("100 000 titles", "ms", "copy ms");
  summary.Row("ChineseReading", reporter.Ms("Titles/chinese/real_time"), reporter.Ms("Titles/copy/real_time"));
  summary.Row("ZhuyinReading", reporter.Ms("Titles/zhuyin/real_time"), reporter.Ms("Titles/copy/real_time"));
  summary.Row("KoreanInitials", reporter.Ms("Titles/korean/real_time"), reporter.Ms("Titles/copy/real_time"));
  benchmark::Shutdown();
  return 0;
}
