// Connect to a usable catalogue, the fast path against the HTTP path, side by
// side in one run:
//   - fast: the player offers sortable.zip and build.txt; the client
//     downloads the archive, unpacks it and loads the "all" file set;
//   - http: the player offers only zemtplaylist.txt; the client downloads it
//     and builds every index file itself.
// Both are cuepad-playersim on 127.0.0.1 (ephemeral ports) with the same
// generated catalogue, and each run is the real client (cuepad --headless) in
// fresh folders. A run is timed from the client's log: from its connect
// ("KelServerConnect") to the queue page of the loaded catalogue ("View: queue
// page, N songs"), the moment a guest can browse. Runs alternate, fast first.
//
//   fast_path_bench [--songs N] [--runs N] [--client PATH]
//
// (defaults 200 000 songs, 3 runs, the built cuepad; --client times another
// build of the client, for a before/after table.) Prints every run (a fast
// run with the steps its log gives: the download, what was left of the
// unpack after it, the load of the "all" set), the medians and the ratio
// fast / http. Exit code 0 when every run completed.
// Nothing here asserts a time.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/run_stats.h"
#include "platform/cpu_count.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr long kDefaultSongs = 200'000;
constexpr long kDefaultRuns = 3;
constexpr int kRunLimitMs = 300'000;

// Milliseconds since midnight of a log line's stamp "YYYY/MM/DD hh:mm:ss-mmm".
long StampMs(std::string_view line) {
  if (line.size() < 23) return -1;
  const auto num = [&](std::size_t at, std::size_t n) { return std::atol(std::string(line.substr(at, n)).c_str()); };
  return ((num(11, 2) * 60 + num(14, 2)) * 60 + num(17, 2)) * 1000 + num(20, 3);
}

// The stamp of the first log line holding text, or -1.
long FirstStamp(const std::string& log, std::string_view text) {
  const std::size_t at = log.find(text);
  if (at == std::string::npos) return -1;
  const std::size_t start = log.rfind('\n', at);
  return StampMs(std::string_view(log).substr(start == std::string::npos ? 0 : start + 1));
}

// cuepad-playersim started here rather than through the test helper: making
// sortable.zip for a large catalogue takes longer than a test waits.
struct Player {
  std::unique_ptr<platform::ChildProcess> child;
  int tcp_port = 0;
  int http_port = 0;
  bool Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv{std::string(CUEPAD_BINARY_DIR) + "/cuepad-playersim", "--port", "0", "--http-port",
                                  "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    child = platform::DefaultProcessRunner()->Start(argv);
    if (!child) return false;
    std::string out;
    char buf[512];
    while (out.find('\n') == std::string::npos) {
      const std::int64_t n = child->ReadOutput(buf, sizeof buf, kRunLimitMs);
      if (n <= 0) return false;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return std::sscanf(out.c_str(), "listening tcp=%d http=%d", &tcp_port, &http_port) == 2;
  }
  ~Player() {
    if (child) {
      child->Kill();
      child->WaitForExit(platform::kWaitForever, nullptr);
    }
  }
};

struct Run {
  bool ok = false;
  double seconds = 0;
  std::string error;
  // The fast path's steps as the client logs them (ms; -1 when not logged):
  // the download, the unpack after it, the load of the "all" set.
  long download_ms = -1, unpack_ms = -1, load_ms = -1;
};

// The number after the first occurrence of text in the log, or -1.
long NumberAfter(const std::string& log, std::string_view text) {
  const std::size_t at = log.find(text);
  if (at == std::string::npos) return -1;
  return std::atol(log.c_str() + at + text.size());
}

// The number before the first occurrence of text on the line holding mark.
long NumberBefore(const std::string& log, std::string_view mark, std::string_view text) {
  const std::size_t line = log.find(mark);
  if (line == std::string::npos) return -1;
  const std::size_t end = log.find('\n', line);
  const std::size_t at = log.find(text, line);
  if (at == std::string::npos || (end != std::string::npos && at > end)) return -1;
  std::size_t start = at;
  while (start > line && log[start - 1] >= '0' && log[start - 1] <= '9') --start;
  return start == at ? -1 : std::atol(log.c_str() + start);
}

Run TimeOne(const Player& sim, long songs, const std::string& client) {
  Run run;
  test_support::TempDir dir;
  if (!test_support::MakeClientFolders(dir.path()) ||
      !test_support::WriteClientPlayerPorts(dir.path(), sim.tcp_port, sim.http_port)) {
    run.error = "client folders";
    return run;
  }
  std::vector<std::string> argv =
      test_support::CuepadClientArgv(dir.path(), {"--headless", "-iFreshen", "-IP:127.0.0.1"});
  if (!client.empty()) argv[argv.size() - 4] = client;
  auto child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) {
    run.error = "cuepad did not start";
    return run;
  }
  const std::string done = "View: queue page, " + std::to_string(songs) + " songs";
  std::string log;
  for (int waited = 0; waited < kRunLimitMs; waited += 20) {
    log.clear();
    platform::DefaultEnv()->ReadFile(dir.Join("data/cuepad.log"), &log);
    if (log.find(done) != std::string::npos) break;
    ::usleep(20'000);
  }
  child->Kill();
  child->WaitForExit(platform::kWaitForever, nullptr);
  const long from = FirstStamp(log, "KelServerConnect");
  const long to = FirstStamp(log, done);
  if (from < 0 || to < 0) {
    run.error = "no usable catalogue in the log";
    return run;
  }
  run.seconds = (to - from) / 1000.0;
  run.ok = true;
  run.download_ms = NumberAfter(log, "bytes downloaded in ");
  // "unpacked in N ms" (the unpack after the download) or "unpacked N ms
  // later" (the unpack during it: what is left after the download).
  run.unpack_ms = NumberBefore(log, "bytes downloaded in ", " ms later");
  if (run.unpack_ms < 0) run.unpack_ms = NumberAfter(log, "unpacked in ");
  run.load_ms = NumberAfter(log, "\tload ");
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  long songs = kDefaultSongs;
  long runs = kDefaultRuns;
  std::string client;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--songs" && has_value && bench_support::ParseCount(argv[i + 1], 1'000'000, &songs)) {
      ++i;
    } else if (arg == "--runs" && has_value && bench_support::ParseCount(argv[i + 1], 100, &runs)) {
      ++i;
    } else if (arg == "--client" && has_value) {
      client = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--songs N] [--runs N] [--client PATH]\n", argv[0]);
      return 2;
    }
  }
  const std::string count = std::to_string(songs);
  Player fast_player, http_player;
  if (!fast_player.Start({"--songs", count, "--sortable"}) || !http_player.Start({"--songs", count})) {
    std::fprintf(stderr, "cuepad-playersim did not start\n");
    return 1;
  }
  std::printf("fast_path_bench: %ld songs from cuepad-playersim on 127.0.0.1, %ld runs each, %u usable cores\n", songs,
              runs, platform::UsableCpuCount());
  std::vector<double> times[2];
  bool all_ok = true;
  for (long r = 0; r < runs; ++r) {
    for (int path = 0; path < 2; ++path) {
      const Run res = TimeOne(path == 0 ? fast_player : http_player, songs, client);
      std::printf("  run %ld %-4s %8.3f s  %s", r + 1, path == 0 ? "fast" : "http", res.seconds,
                  res.ok ? "ok" : ("FAILED: " + res.error).c_str());
      if (path == 0 && res.ok) {
        std::printf("  (download %ld ms, unpack after it %ld ms, load %ld ms)", res.download_ms, res.unpack_ms,
                    res.load_ms);
      }
      std::printf("\n");
      std::fflush(stdout);
      if (!res.ok) {
        all_ok = false;
        continue;
      }
      times[path].push_back(res.seconds);
    }
  }
  if (times[0].empty() || times[1].empty()) {
    std::printf("not enough completed runs for a comparison\n");
    return 1;
  }
  const double fast = bench_support::Median(times[0]), http = bench_support::Median(times[1]);
  std::printf("\n%-6s %10s\n", "path", "median s");
  std::printf("%-6s %10.3f\n%-6s %10.3f\n", "fast", fast, "http", http);
  std::printf("ratio  %10.2f   (fast / http, connect to usable catalogue; goal <= 0.5)\n", fast / http);
  return all_ok ? 0 : 1;
}
