// What a guest waits for after a tap: the time from a tap on a page tab, given
// to the X server as a finger's (XTest press and release at the tab's centre),
// to the first frame on the screen that shows the new page (the X server's
// damage, then the list panel's pixels read back from the screen and found
// changed against the picture before the tap). The client runs windowed
// under a private Xvfb (Mesa's software rasteriser), 1920×1080, with the
// turning room behind its dialogs, on its home page over a generated
// catalogue of --songs songs from cuepad-playersim; the taps go to the Title
// and Artist tabs in turn, --taps of them, at pseudo-random moments (the same
// ones in every run) so that they fall at every point of the room's frames.
//
//   tap_answer_bench [--songs N] [--taps T] [--cuepad OTHER]
//
// With --cuepad, OTHER (another build of the client, say main's) is measured
// the same way in the same run and printed beside this build. Prints the
// median, the 90th percentile and the largest wait in milliseconds; asserts
// nothing. Exit code 1 when a client did not reach its home page.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/run_stats.h"
#include "bench/support/x11/screen_watch.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/dump_json.h"
#include "tests/support/playersim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"
#include "ui/control_ids.h"

namespace {

constexpr int kDefaultSongs = 200'000;
constexpr int kDefaultTaps = 24;
constexpr int kReadyTimeoutMs = 300'000;
constexpr int kAnswerTimeoutMs = 3000;
// The page counts as changed when bench_support::kChangedShare of the list
// panel's pixels did.
using bench_support::kChangedShare;

struct Waits {
  bool ok = false;
  std::vector<double> ms;
  int missed = 0;
};

bool Centre(const std::string& dump, int id, int* x, int* y) {
  const std::string control = test_support::ControlOf(dump, "tab-bar", id);
  if (control.empty()) return false;
  const test_support::Box d = test_support::RectOf(test_support::DialogOf(dump, "tab-bar"));
  const test_support::Box c = test_support::RectOf(control);
  *x = d.x + c.x + c.w / 2;
  *y = d.y + c.y + c.h / 2;
  return true;
}

Waits Measure(const test_support::PlayerSimProcess& sim, const std::string& display, int taps,
              const std::string& cuepad) {
  Waits out;
  platform::Env* env = platform::DefaultEnv();
  test_support::TempDir dir;
  if (!test_support::MakeClientFolders(dir.path()) ||
      !test_support::WriteClientPlayerPorts(dir.path(), sim.tcp_port(), sim.http_port())) {
    return out;
  }
  const std::string dump_path = dir.Join("home.json"), script_path = dir.Join("script.txt");
  const std::string script = "wait-log \"View: queue requested (sent)\" " + std::to_string(kReadyTimeoutMs) +
                             "\nwait 2000\ndump " + dump_path + "\nwait 900000\n";
  if (!env->WriteFileAtomic(script_path, script)) return out;
  std::vector<std::string> args = {"--automation", script_path, "-iFreshen", "-IP:127.0.0.1",
                                   "--size",       "1920x1080", "--answer",  "no"};
  std::vector<std::string> argv = test_support::CuepadClientArgv(dir.path(), args);
  if (!cuepad.empty()) argv[argv.size() - args.size() - 1] = cuepad;
  auto child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) return out;
  for (int waited = 0; waited < kReadyTimeoutMs && !env->Exists(dump_path); waited += 100) env->SleepMs(100);
  std::string dump;
  env->ReadFile(dump_path, &dump);
  int tx[2] = {0, 0}, ty[2] = {0, 0};
  const std::string panel = test_support::DialogOf(dump, "list-panel");
  const test_support::Box p = test_support::RectOf(panel);
  bench_support::ScreenWatch screen;
  if (dump.empty()) std::fprintf(stderr, "tap_answer_bench: no dump of the home page (%s)\n", dump_path.c_str());
  if (!dump.empty() && Centre(dump, IDC_TAB_TITLE, &tx[0], &ty[0]) && Centre(dump, IDC_TAB_ARTIST, &tx[1], &ty[1]) &&
      p.w > 0 && p.h > 0 && screen.Open(display)) {
    out.ok = true;
    const bench_support::Area area{p.x, p.y, p.w, p.h};
    unsigned seed = 12345;
    for (int i = 0; i < taps; ++i) {
      seed = seed * 1103515245u + 12345u;
      env->SleepMs(400 + static_cast<int>((seed >> 16) % 500));
      screen.Settle();
      const std::vector<unsigned> before = screen.Grab(area);
      screen.Tap({tx[i % 2], ty[i % 2]});
      const double start = bench_support::NowMs(), deadline = start + kAnswerTimeoutMs;
      bool answered = false;
      while (!answered && screen.AwaitDamage(deadline)) {
        const double at = bench_support::NowMs();
        if (bench_support::ChangedShare(before, screen.Grab(area)) > kChangedShare) {
          out.ms.push_back(at - start);
          answered = true;
        }
      }
      if (!answered) ++out.missed;
    }
  }
  child->Kill();
  int code = 0;
  child->WaitForExit(10000, &code);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int songs = kDefaultSongs, taps = kDefaultTaps;
  std::string other;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--songs" && i + 1 < argc) {
      songs = std::atoi(argv[++i]);
    } else if (a == "--taps" && i + 1 < argc) {
      taps = std::max(2, std::atoi(argv[++i]));
    } else if (a == "--cuepad" && i + 1 < argc) {
      other = argv[++i];
    } else {
      std::fprintf(stderr, "usage: tap_answer_bench [--songs N] [--taps T] [--cuepad OTHER]\n");
      return 2;
    }
  }
  test_support::XvfbDisplay display;
  if (!display.ok()) {
    std::fprintf(stderr, "tap_answer_bench: no Xvfb (%s)\n", display.error().c_str());
    return 1;
  }
  test_support::PlayerSimProcess sim;
  if (!sim.Start({"--songs", std::to_string(songs)})) {
    std::fprintf(stderr, "tap_answer_bench: the simulated player did not start\n");
    return 1;
  }
  const Waits mine = Measure(sim, display.display(), taps, "");
  Waits base;
  if (!other.empty()) base = Measure(sim, display.display(), taps, other);
  struct Run {
    const char* label;
    const Waits* waits;
  };
  std::vector<Run> runs = {{"this build", &mine}};
  if (!other.empty()) runs.push_back({"baseline", &base});
  std::printf("tap on a page tab to the first frame that shows the page, room turning, %d songs, %d taps\n", songs,
              taps);
  std::printf("%-12s %10s %10s %10s %8s\n", "", "median ms", "p90 ms", "max ms", "missed");
  bool ok = true;
  for (const Run& r : runs) {
    const Waits& w = *r.waits;
    ok = ok && w.ok;
    if (!w.ok) {
      std::printf("%-12s (did not reach its home page)\n", r.label);
      continue;
    }
    const double max = w.ms.empty() ? 0 : *std::max_element(w.ms.begin(), w.ms.end());
    std::printf("%-12s %10.1f %10.1f %10.1f %8d\n", r.label, bench_support::Percentile(w.ms, 0.5),
                bench_support::Percentile(w.ms, 0.9), max, w.missed);
  }
  if (!other.empty() && mine.ok && base.ok && !base.ms.empty() && !mine.ms.empty()) {
    std::printf("ratio this / baseline (median): %.2f\n",
                bench_support::Percentile(mine.ms, 0.5) / bench_support::Percentile(base.ms, 0.5));
  }
  std::printf("(goal: median <= 33 ms on 2 cores)\n");
  return ok ? 0 : 1;
}
