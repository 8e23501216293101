// The index builder at venue scale, each figure a ratio to a baseline run
// side by side in the same run (the raw read and the memory in fresh child
// processes of this program):
//   full build of a 200 000-record (--records N), six-language catalogue
//       / sqlite3 importing the same records and indexing title, artist, album
//   language switch to "all" / a raw read of the same files (in a fresh process)
//   resident memory of the loaded catalogue / UTF-16 size of its records
// Goals: at most 0.5, 2 and 2.
//
//   index_build_bench [--records N] [--threads N]
// --threads: the work threads of the build and the switch (default: the
// cores, at most 8).
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/folders.h"
#include "base/work_threads.h"
#include "catalogue/catalogue_lists.h"
#include "catalogue/index_builder.h"
#include "catalogue/index_files.h"
#include "catalogue/language_switch.h"
#include "catalogue/playlist.h"
#include "catalogue/sample_catalogue.h"
#include "catalogue/song_record.h"
#include "platform/env.h"

extern char** environ;

namespace {

constexpr std::size_t kSongs = 200000;
std::size_t g_songs = kSongs;
constexpr int kRuns = 3;
constexpr int kSwitchRuns = 7;
const char* const kSixLanguages[] = {"eng", "chi", "kor", "jpn", "fra", "spa"};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long ResidentBytes() {
  std::string statm;
  platform::DefaultEnv()->ReadFile("/proc/self/statm", &statm);
  long pages = 0, resident = 0;
  std::sscanf(statm.c_str(), "%ld %ld", &pages, &resident);
  return resident * sysconf(_SC_PAGESIZE);
}

// The sample catalogue with every record in one of six languages.
std::vector<std::u16string> SixLanguageRecords() {
  SampleCatalogueOptions options;
  options.songs = g_songs;
  options.seed = 42;
  std::vector<std::u16string> records;
  for (const std::u16string& line : SampleCatalogueLines(options)) {
    PlaylistLine parsed = ParsePlaylistLine(line, u"");
    if (parsed.kind != PlaylistLineKind::kRecord) continue;
    std::u16string record = std::move(parsed.text);
    const std::size_t at = record.find(u"lang=");
    const std::string code(kSixLanguages[records.size() % 6]);
    const std::u16string code16(code.begin(), code.end());
    if (at == std::u16string::npos) {
      record += u"|lang=" + code16;
    } else {
      record.replace(at + 5, std::min<std::size_t>(3, record.size() - at - 5), code16);
    }
    records.push_back(std::move(record));
  }
  return records;
}

double SqliteImport(const std::string& playlist, const std::string& db_path) {
  platform::DefaultEnv()->DeleteFile(db_path);
  const auto start = std::chrono::steady_clock::now();
  PlaylistContents contents;
  ReadPlaylistFile(playlist, &contents);
  sqlite3* db = nullptr;
  sqlite3_open(db_path.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE songs(number TEXT, title TEXT, artist TEXT, file TEXT, path TEXT, album TEXT,"
               " ctrl TEXT, info TEXT, lang TEXT)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO songs VALUES(?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
  for (const std::u16string& record : contents.records) {
    for (int f = 0; f < 9; ++f) {
      const std::u16string_view field =
          f == 8 ? song_record::KeyText(record, song_record::kKeyLanguage) : song_record::Field(record, f);
      sqlite3_bind_text16(insert, f + 1, field.data(), static_cast<int>(field.size() * 2), SQLITE_STATIC);
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE INDEX t ON songs(title); CREATE INDEX a ON songs(artist); CREATE INDEX b ON songs(album)",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return Seconds(start);
}

const std::string_view kAllSuffixes[] = {
    kIndexSuffix,       kIndexJumpSuffix,       kTitleSuffix, kTitleJumpSuffix,  kArtistSuffix,
    kArtistGroupSuffix, kArtistGroupJumpSuffix, kAlbumSuffix, kAlbumGroupSuffix, kAlbumGroupJumpSuffix};

// The first baseline: each file read into a fresh string. Its time swings
// with the heap (fresh pages are faulted in, or freed ones reused).
double RawReadFresh(const std::string& folder) {
  const auto start = std::chrono::steady_clock::now();
  std::size_t total = 0;
  for (std::string_view suffix : kAllSuffixes) {
    std::string bytes;
    platform::DefaultEnv()->ReadFile(JoinPath(folder, "all" + std::string(suffix)), &bytes);
    total += bytes.size();
  }
  const double seconds = Seconds(start);
  if (total == 0) std::printf("raw read found no files\n");
  return seconds;
}

// The fair baseline: the same bytes read into one buffer kept across runs
// (its pages already mapped), so that only the reading is timed.
double RawReadReused(const std::string& folder, std::vector<char>* buffer) {
  platform::Env* env = platform::DefaultEnv();
  const auto start = std::chrono::steady_clock::now();
  std::size_t total = 0;
  for (std::string_view suffix : kAllSuffixes) {
    std::unique_ptr<platform::File> file =
        env->OpenFile(JoinPath(folder, "all" + std::string(suffix)), platform::OpenMode::kRead);
    if (!file) continue;
    const std::int64_t size = file->Seek(0, platform::SeekOrigin::kEnd);
    if (size <= 0 || file->Seek(0, platform::SeekOrigin::kBegin) != 0) continue;
    if (buffer->size() < static_cast<std::size_t>(size)) buffer->resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(size)) {
      const std::int64_t n = file->Read(buffer->data() + got, static_cast<std::size_t>(size) - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    total += got;
  }
  const double seconds = Seconds(start);
  if (total == 0) std::printf("raw read found no files\n");
  return seconds;
}

// In a fresh process: the best of kSwitchRuns raw reads of the "all" set of
// folder into one reused buffer. Measured in the bench's own process after
// the builds, the same reads ran between 0.02 s and 0.06 s with the state of
// its heap (a fresh process reading the same files takes the longer time
// whichever build wrote them), so the baseline is taken where no earlier
// work of the bench bears on it.
int MeasureRawRead(const std::string& folder) {
  std::vector<char> reused;
  RawReadReused(folder, &reused);
  double best = 1e9;
  for (int run = 0; run < kSwitchRuns; ++run) best = std::min(best, RawReadReused(folder, &reused));
  std::printf("%.6f\n", best);
  return 0;
}

// In a fresh process (so that no freed memory of the builds is reused): the
// resident growth from loading the "all" set of folder.
int MeasureLoad(const std::string& folder) {
  const long before = ResidentBytes();
  auto lists = std::make_unique<CCatalogueLists>();
  LoadLanguageFileSet(lists.get(), folder, u"all");
  const long after = ResidentBytes();
  std::printf("%ld %zu\n", after - before, lists->MemoryBytes());
  return 0;
}

// Runs this program with flag and folder, its output into a file; that output.
std::string RunChild(const char* flag_text, const std::string& folder) {
  const std::string out = folder + "/../measure.txt";
  std::string self = "/proc/self/exe", flag = flag_text, dir = folder;
  char* argv[] = {self.data(), flag.data(), dir.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  std::string text;
  platform::DefaultEnv()->ReadFile(out, &text);
  return text;
}

bool RunMeasure(const std::string& folder, long* resident, std::size_t* counted) {
  return std::sscanf(RunChild("--load", folder).c_str(), "%ld %zu", resident, counted) == 2;
}

double RunRawRead(const std::string& folder) {
  double seconds = 0;
  return std::sscanf(RunChild("--raw", folder).c_str(), "%lf", &seconds) == 1 ? seconds : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--load") return MeasureLoad(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--raw") return MeasureRawRead(argv[2]);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--threads" && i + 1 < argc) {
      SetWorkThreadLimit(static_cast<unsigned>(std::atoi(argv[++i])));
    } else if (a == "--records" && i + 1 < argc) {
      g_songs = static_cast<std::size_t>(std::max(1000L, std::atol(argv[++i])));
    } else {
      std::fprintf(stderr, "usage: index_build_bench [--records N] [--threads N]\n");
      return 2;
    }
  }
  platform::Env* env = platform::DefaultEnv();
  const std::string root = UserTempFolder() + "/cuepad-index-bench-" + std::to_string(getpid());
  env->CreateFolder(root);
  const std::string playlist = root + "/serverlist.txt";
  const std::vector<std::u16string> records = SixLanguageRecords();
  WritePlaylistFile(playlist, records);
  std::size_t record_bytes = 0;
  for (const std::u16string& r : records) record_bytes += r.size() * 2;

  IndexBuildInputs in;
  in.catalogue_path = playlist;
  in.temp_folder = root + "/temp";
  in.crc_source_path = playlist;
  in.list_total = static_cast<long long>(records.size());
  in.language_table_path = root + "/none.txt";

  double build = 1e9, sqlite = 1e9;
  std::size_t languages = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    IndexBuildOutcome out;
    RunIndexBuild(in, &out);
    build = std::min(build, Seconds(start));
    languages = out.lists.languages.size();
    sqlite = std::min(sqlite, SqliteImport(playlist, root + "/songs.db"));
  }

  // The page cache is warm from the builds; one untimed read of each kind
  // first, then the best of kSwitchRuns.
  double load = 1e9, raw_fresh = 1e9, raw = 1e9;
  std::vector<char> reused;
  RawReadReused(in.temp_folder, &reused);
  for (int run = 0; run < kSwitchRuns; ++run) {
    raw_fresh = std::min(raw_fresh, RawReadFresh(in.temp_folder));
    raw = std::min(raw, RawReadReused(in.temp_folder, &reused));
    CCatalogueLists lists;
    const auto start = std::chrono::steady_clock::now();
    LoadLanguageFileSet(&lists, in.temp_folder, u"all");
    load = std::min(load, Seconds(start));
  }

  const double raw_child = RunRawRead(in.temp_folder);

  // Resident memory of one loaded catalogue (the fast path's "all" set).
  long resident = 0;
  std::size_t held = 0;
  if (!RunMeasure(in.temp_folder, &resident, &held)) std::printf("memory measurement failed\n");

  std::printf("cores: %u, work threads: %u\n", std::thread::hardware_concurrency(), WorkThreadCount());
  std::printf("records: %zu (%zu languages), UTF-16 size %.1f MB\n", records.size(), languages, record_bytes / 1e6);
  std::printf("full build %.3f s, sqlite3 import + 3 indexes %.3f s: ratio %.2f (goal <= 0.5)\n", build, sqlite,
              build / sqlite);
  std::printf("switch to all %.3f s, raw read %.3f s (one reused buffer, fresh process): ratio %.2f (goal <= 2)\n",
              load, raw_child, load / raw_child);
  std::printf(
      "  (raw read in this process: into the reused buffer %.3f s, ratio %.2f; into fresh strings %.3f s,"
      " ratio %.2f)\n",
      raw, load / raw, raw_fresh, load / raw_fresh);
  std::printf("loaded catalogue: resident +%.1f MB, counted %.1f MB; ratio %.2f (counted %.2f) (goal <= 2)\n",
              resident / 1e6, held / 1e6, static_cast<double>(resident) / record_bytes,
              static_cast<double>(held) / record_bytes);
  env->DeleteFolderTree(root, true);
  return 0;
}
