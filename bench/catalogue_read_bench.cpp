// Reading and sorting a large catalogue, each against a baseline run in the
// same program:
//   - reading a 200 000-record playlist in UTF-16, UTF-8 and ANSI through the
//     playlist reader, against a raw read of the same bytes (the whole file
//     into memory, LFs counted);
//   - sorting its records with CSortableStringArray by keys 0, 1, 2 and 5,
//     against std::sort of plain std::u16string copies of the same records.
// A summary table of the ratios follows the runs. CUEPAD_BENCH_SONGS sets
// another catalogue size. Nothing here asserts a time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ratio_summary.h"
#include "catalogue/playlist.h"
#include "catalogue/sample_catalogue.h"
#include "catalogue/sortable_string_array.h"
#include "platform/env.h"

namespace {

constexpr std::size_t kDefaultSongs = 200'000;
constexpr std::uint64_t kSeed = 2024;
// Register and the summary in main both loop over this list, so a key added here is both run and
// printed.
const int kSortKeys[] = {0, 1, 2, 5};

struct Encoding {
  const char* name;
  SampleEncoding encoding;
};
// The name does several jobs: file stem, key into the Corpus maps and part of the benchmark names.
// The literal "utf16" is also looked up by the Corpus constructor and compared in BM_RawRead, so
// renaming that entry means changing those too.
const Encoding kEncodings[] = {
    {"utf16", SampleEncoding::kUtf16},
    {"utf8", SampleEncoding::kUtf8},
    {"ansi", SampleEncoding::kAnsi},
};

// An unset or empty variable gives the default. Otherwise the leading decimal number counts:
// "50000" gives 50000, and text that does not start with a number gives 0.
std::size_t Songs() {
  const char* text = std::getenv("CUEPAD_BENCH_SONGS");
  if (text == nullptr || *text == '\0') return kDefaultSongs;
  return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}

// The sample files, made once, in a temporary folder removed at exit.
struct Corpus {
  std::string folder;
  std::map<std::string, std::string> paths;  // by encoding name
  std::map<std::string, std::int64_t> sizes;
  std::vector<std::u16string> records;  // read from the UTF-16 file

  Corpus() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/cuepad_bench_XXXXXX";
    if (mkdtemp(templ) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    folder = templ;
    for (const Encoding& e : kEncodings) {
      // The options differ between files only in the encoding, so the read benchmarks compare like
      // with like.
      SampleCatalogueOptions options;
      options.songs = Songs();
      options.seed = kSeed;
      options.encoding = e.encoding;
      options.line_end = SampleLineEnd::kCrLf;
      options.sections = true;
      std::string path = folder + "/" + e.name + ".txt";
      if (!WriteSampleCatalogue(path, options)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
      }
      paths[e.name] = path;
      sizes[e.name] = platform::CurrentEnv()->FileSize(path);
    }
    // One file supplies the records for every sort benchmark, so the sorts start from identical
    // input whatever the encoding under test.
    PlaylistContents contents;
    ReadPlaylistFile(paths["utf16"], &contents);
    records = std::move(contents.records);
  }
  ~Corpus() { platform::CurrentEnv()->DeleteFolderTree(folder, true); }
};

// Built on the first call and destroyed at normal program exit, which is when the folder goes
// away.
Corpus& TheCorpus() {
  static Corpus corpus;
  return corpus;
}

std::size_t CountLineFeeds(const std::string& bytes, bool utf16) {
  if (!utf16) return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  std::size_t n = 0;
  // Steps over whole two-byte units, low byte first, so a 0x0A byte inside another character is
  // not counted: U+010A is stored as 0A 01 and fails the second test. The bound i + 1 < size also
  // copes with an empty buffer and ignores an odd last byte.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == '\n' && bytes[i + 1] == '\0') ++n;
  }
  return n;
}

void BM_RawRead(benchmark::State& state, const char* encoding) {
  const std::string& path = TheCorpus().paths[encoding];
  // Wrapped in std::string to compare the text; == on two char pointers would compare addresses.
  const bool utf16 = std::string(encoding) == "utf16";
  std::string bytes;
  for (auto _ : state) {
    platform::CurrentEnv()->ReadFile(path, &bytes);
    benchmark::DoNotOptimize(CountLineFeeds(bytes, utf16));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * TheCorpus().sizes[encoding]);
}

void BM_PlaylistRead(benchmark::State& state, const char* encoding) {
  const std::string& path = TheCorpus().paths[encoding];
  PlaylistContents contents;
  for (auto _ : state) {
    ReadPlaylistFile(path, &contents);
    benchmark::DoNotOptimize(contents.records.data());
  }
  // Checked once, after the loop, on the result of the last read. A count other than the requested
  // one marks the run as an error, so a reader that drops records cannot pass for a fast one.
  if (contents.records.size() != Songs()) state.SkipWithError("the reader did not yield every record");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * TheCorpus().sizes[encoding]);
}

void BM_StdSort(benchmark::State& state) {
  for (auto _ : state) {
    // Sorting works in place, so each iteration needs a fresh unsorted copy, made with the clock
    // stopped. Without it, later iterations would sort sorted data.
    state.PauseTiming();
    std::vector<std::u16string> copy = TheCorpus().records;
    state.ResumeTiming();
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}

void BM_ArraySort(benchmark::State& state, int key) {
  for (auto _ : state) {
    // Filled outside the timing, as in BM_StdSort, so that the two times can be set against each
    // other.
    state.PauseTiming();
    CSortableStringArray array;
    array.strings() = TheCorpus().records;
    state.ResumeTiming();
    array.Sort(key, true);
    benchmark::DoNotOptimize(array.strings().data());
  }
}

// main looks the results up by these names plus "/real_time", the suffix the library adds for
// UseRealTime, as in "PlaylistRead/utf8/real_time". Change a name or drop UseRealTime here and the
// lookups there must follow.
void Register() {
  for (const Encoding& e : kEncodings) {
    benchmark::RegisterBenchmark((std::string("RawRead/") + e.name).c_str(), BM_RawRead, e.name)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("PlaylistRead/") + e.name).c_str(), BM_PlaylistRead, e.name)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("StdSort/plain", BM_StdSort)->Unit(benchmark::kMillisecond)->UseRealTime();
  for (int key : kSortKeys) {
    benchmark::RegisterBenchmark(("ArraySort/key" + std::to_string(key)).c_str(), BM_ArraySort, key)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the library's own flags from argv; anything left over ends the
  // program before the sample files are made.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Register();
  TheCorpus();  // the files are made before any timing
  bench_support::RecordingReporter reporter;
  const bench_support::RatioTable summary{28, 1};
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const Corpus& corpus = TheCorpus();
  std::printf("\nSummary: %zu records (ratio = measured / baseline; lower is better)\n", corpus.records.size());
  summary.Heading("reading (file size)", "ms", "raw ms");
  for (const Encoding& e : kEncodings) {
    char label[64];
    // Megabytes are decimal: 12,345,678 bytes print as 12.3 MB. A label too long for the buffer is
    // cut off, not overrun.
    std::snprintf(label, sizeof label, "%s (%.1f MB)", e.name, static_cast<double>(corpus.sizes.at(e.name)) / 1e6);
    summary.Row(label, reporter.Ms(std::string("PlaylistRead/") + e.name + "/real_time"),
                reporter.Ms(std::string("RawRead/") + e.name + "/real_time"));
  }
  summary.Heading("sorting", "ms", "std ms");
  for (int key : kSortKeys) {
    std::string label = "CSortableStringArray key " + std::to_string(key);
    // Every key is measured against the same single StdSort run, so the rows can also be compared
    // with one another.
    summary.Row(label.c_str(), reporter.Ms("ArraySort/key" + std::to_string(key) + "/real_time"),
                reporter.Ms("StdSort/plain/real_time"));
  }
  benchmark::Shutdown();
  return 0;
}
