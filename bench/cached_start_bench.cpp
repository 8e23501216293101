// A start with the catalogue already cached: the time from starting the
// client to its page tabs being usable ("View: page tabs on" in its log),
// windowed under a private Xvfb (Mesa's software rasteriser), 1920×1080, with
// the turning room, over a generated catalogue of --songs songs from
// cuepad-playersim. The data folder is filled by a first run (download,
// build), which is not timed; then --runs starts are timed, each with that
// folder as the first run left it.
//
//   cached_start_bench [--songs N] [--runs R] [--cuepad OTHER]
//
// With --cuepad, OTHER (another build of the client, say main's) is timed the
// same way in the same run, the builds taking turns, and printed beside this
// build. Prints the median and the slowest start in milliseconds; asserts
// nothing. Exit code 1 when a client did not get its tabs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/run_stats.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/playersim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"

namespace {

constexpr int kDefaultSongs = 200'000;
constexpr int kDefaultRuns = 3;
constexpr int kFirstRunTimeoutMs = 300'000;
constexpr int kStartTimeoutMs = 60'000;
constexpr int kPollMs = 5;
constexpr char kTabsOn[] = "View: page tabs on";

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class Client {
 public:
  Client(const test_support::PlayerSimProcess& sim, const std::string& cuepad) : cuepad_(cuepad) {
    ok_ = test_support::MakeClientFolders(dir_.path()) &&
          test_support::WriteClientPlayerPorts(dir_.path(), sim.tcp_port(), sim.http_port());
  }
  // Starts the client and waits for its tabs; the milliseconds it took, or
  // a negative number when they did not come within timeout_ms.
  double Start(int timeout_ms) {
    if (!ok_) return -1;
    platform::Env* env = platform::DefaultEnv();
    const std::string log_path = dir_.Join("data/cuepad.log");
    env->DeleteFile(log_path);
    std::vector<std::string> args = {"-iFreshen", "-IP:127.0.0.1", "--size", "1920x1080", "--answer", "no"};
    std::vector<std::string> argv = test_support::CuepadClientArgv(dir_.path(), args);
    if (!cuepad_.empty()) argv[argv.size() - args.size() - 1] = cuepad_;
    const double start = NowMs();
    auto child = platform::DefaultProcessRunner()->Start(argv);
    if (!child) return -1;
    double took = -1;
    while (NowMs() - start < timeout_ms) {
      std::string log;
      env->ReadFile(log_path, &log);
      if (log.find(kTabsOn) != std::string::npos) {
        took = NowMs() - start;
        break;
      }
      env->SleepMs(kPollMs);
    }
    // Its catalogue written and its index built, the client has nothing
    // more to keep: it is stopped.
    env->SleepMs(500);
    child->Kill();
    int code = 0;
    child->WaitForExit(10000, &code);
    return took;
  }

 private:
  test_support::TempDir dir_;
  std::string cuepad_;
  bool ok_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  int songs = kDefaultSongs, runs = kDefaultRuns;
  std::string other;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--songs" && i + 1 < argc) {
      songs = std::atoi(argv[++i]);
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--cuepad" && i + 1 < argc) {
      other = argv[++i];
    } else {
      std::fprintf(stderr, "usage: cached_start_bench [--songs N] [--runs R] [--cuepad OTHER]\n");
      return 2;
    }
  }
  test_support::XvfbDisplay display;
  if (!display.ok()) {
    std::fprintf(stderr, "cached_start_bench: no Xvfb (%s)\n", display.error().c_str());
    return 1;
  }
  test_support::PlayerSimProcess sim;
  if (!sim.Start({"--songs", std::to_string(songs)})) {
    std::fprintf(stderr, "cached_start_bench: the simulated player did not start\n");
    return 1;
  }
  struct Build {
    const char* label;
    std::unique_ptr<Client> client;
    bool ok = true;
    std::vector<double> ms;
  };
  std::vector<Build> builds;
  builds.push_back({"this build", std::make_unique<Client>(sim, ""), true, {}});
  if (!other.empty()) builds.push_back({"baseline", std::make_unique<Client>(sim, other), true, {}});
  for (Build& b : builds) b.ok = b.client->Start(kFirstRunTimeoutMs) >= 0;
  for (int r = 0; r < runs; ++r) {
    for (Build& b : builds) {
      if (!b.ok) continue;
      const double ms = b.client->Start(kStartTimeoutMs);
      if (ms < 0) b.ok = false;
      b.ms.push_back(ms);
    }
  }
  std::printf("start with the catalogue cached to usable page tabs, room turning, %d songs, %d runs\n", songs, runs);
  std::printf("%-12s %10s %10s\n", "", "median ms", "max ms");
  bool ok = true;
  for (const Build& b : builds) {
    ok = ok && b.ok;
    if (!b.ok) {
      std::printf("%-12s (no tabs)\n", b.label);
      continue;
    }
    std::printf("%-12s %10.0f %10.0f\n", b.label, bench_support::Median(b.ms),
                *std::max_element(b.ms.begin(), b.ms.end()));
  }
  if (builds.size() == 2 && builds[0].ok && builds[1].ok) {
    std::printf("ratio this / baseline (median): %.2f\n",
                bench_support::Median(builds[0].ms) / bench_support::Median(builds[1].ms));
  }
  std::printf("(goal: <= 1300 ms at 200 000 songs on 2 cores)\n");
  return ok ? 0 : 1;
}
