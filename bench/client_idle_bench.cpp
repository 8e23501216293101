// The client at rest on its home page, windowed under a private Xvfb (Mesa's
// software rasteriser) beside the same client headless, which draws nothing
// and so is the floor of both figures, in one run:
//   - idle processor time: CPU-seconds per second of the client (all its
//     threads), measured over --seconds once the catalogue is built and the
//     queue asked for, after a short settling time; windowed twice: with the
//     turning room behind the dialogs (it animates),
//     and with no room (a data folder whose custom room cannot be loaded, so
//     nothing animates and the screen rests);
//   - peak resident memory (VmHWM) at the end of that time, and what is
//     resident then: anonymous memory (the heap, the driver's buffers), mapped
//     files (libraries, among them the GL driver's compiler, fonts) and shared
//     memory (the window's picture shared with the X server);
//   - the GL driver's share of the windowed figures (driver_share.h): its
//     libraries' resident pages and the window's shared picture, read from
//     the client's mappings at the end, and its heap at the heap's peak, from
//     a run of the client with the room under heaptrack (one more run per
//     build; --no-heaptrack leaves it out). The ratio is printed as it is and
//     with the driver's share taken out of both sides.
// Both clients talk to one cuepad-playersim on 127.0.0.1 with a generated
// catalogue of --songs songs, each from an empty data folder (download, build).
//
//   client_idle_bench [--songs N] [--seconds S] [--cuepad PATH] [--repeat N] [--no-heaptrack]
//
// --repeat runs each build N times in each mode (the builds still taking
// turns) and prints the run of the median peak.
//
// --cuepad runs another build of the client (say, main's) in the same way and
// prints its figures beside this build's, the two taking turns in each mode.
// Prints the figures and the ratios windowed / headless; asserts nothing. Exit code 1 when a client did
// not reach its home page.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/driver_share.h"
#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/playersim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"

namespace {

constexpr int kDefaultSongs = 200'000;
constexpr int kDefaultSeconds = 10;
constexpr int kSettleMs = 2000;
constexpr int kReadyTimeoutMs = 300'000;
// The log line after which the catalogue is built and the home page shown.
constexpr char kReadyLog[] = "View: queue requested";

struct Figures {
  bool ok = false;
  double cpu_per_second = 0;
  double peak_mb = 0;
  double anon_mb = 0, file_mb = 0, shmem_mb = 0;
  double ready_seconds = 0;  // from the start to the home page
  bench_support::MappedShare mapped;
};

// utime + stime of the process in seconds.
double ProcessCpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14 || i == 15) ticks += std::atol(f.c_str());
  }
  return double(ticks) / double(::sysconf(_SC_CLK_TCK));
}

// A "Name:   N kB" field of /proc/PID/status in megabytes; -1 when missing.
double StatusMegabytes(int pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = name + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
  }
  return -1;
}

// What of a run's peak is the GL driver's: its libraries, the window's
// shared picture and, given, its heap.
double DriverShare(const Figures& f, double driver_heap_mb) {
  return f.mapped.driver_libraries_mb + f.mapped.window_picture_mb + driver_heap_mb;
}

enum class Mode { kHeadless, kWindowed, kWindowedNoRoom };

Figures Measure(const test_support::PlayerSimProcess& sim, Mode mode, int seconds, const std::string& cuepad) {
  Figures out;
  test_support::TempDir dir;
  if (!test_support::MakeClientFolders(dir.path()) ||
      !test_support::WriteClientPlayerPorts(dir.path(), sim.tcp_port(), sim.http_port())) {
    return out;
  }
  const bool windowed = mode != Mode::kHeadless;
  // A custom room that is there but cannot be loaded: the client draws no
  // room (the effect and everything else come from the program folder).
  if (mode == Mode::kWindowedNoRoom &&
      (!platform::DefaultEnv()->CreateFolder(dir.Join("data/media")) ||
       !platform::DefaultEnv()->WriteFileAtomic(dir.Join("data/media/custom.x"), "no mesh here\n"))) {
    return out;
  }
  std::vector<std::string> args = {"-iFreshen", "-IP:127.0.0.1", "--exit-after", "600", "--size", "1920x1080"};
  if (!windowed) args.push_back("--headless");
  std::vector<std::string> argv = test_support::CuepadClientArgv(dir.path(), args);
  if (!cuepad.empty()) argv[argv.size() - args.size() - 1] = cuepad;
  auto child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) return out;
  platform::Env* env = platform::DefaultEnv();
  const std::string log_path = dir.Join("data/cuepad.log");
  bool ready = false;
  int waited = 0;
  for (; waited < kReadyTimeoutMs && !ready; waited += 100) {
    std::string log;
    env->ReadFile(log_path, &log);
    ready = log.find(kReadyLog) != std::string::npos;
    if (!ready) env->SleepMs(100);
  }
  if (ready) {
    out.ready_seconds = waited / 1000.0;
    env->SleepMs(kSettleMs);
    const double before = ProcessCpuSeconds(child->pid());
    env->SleepMs(seconds * 1000);
    const double after = ProcessCpuSeconds(child->pid());
    out.peak_mb = StatusMegabytes(child->pid(), "VmHWM");
    out.anon_mb = StatusMegabytes(child->pid(), "RssAnon");
    out.file_mb = StatusMegabytes(child->pid(), "RssFile");
    out.shmem_mb = StatusMegabytes(child->pid(), "RssShmem");
    out.cpu_per_second = (after - before) / seconds;
    out.mapped = bench_support::ReadMappedShare(child->pid());
    out.ok = before >= 0 && after >= 0 && out.peak_mb > 0;
  }
  child->Kill();
  int code = 0;
  child->WaitForExit(10000, &code);
  return out;
}

// The client with the room under heaptrack, ending by itself (--exit-after)
// once it has been on its home page for a while, so that the recording is
// complete: the driver's heap at the heap's peak. `ready_seconds` is how long
// the client took to its home page without heaptrack.
bench_support::HeapShare MeasureDriverHeap(const test_support::PlayerSimProcess& sim, const std::string& cuepad,
                                           double ready_seconds) {
  bench_support::HeapShare out;
  const std::string heaptrack = "/usr/bin/heaptrack", zstd = "/usr/bin/zstd";
  platform::Env* env = platform::DefaultEnv();
  if (!env->Exists(heaptrack) || !env->Exists(zstd)) return out;
  test_support::TempDir dir;
  if (!test_support::MakeClientFolders(dir.path()) ||
      !test_support::WriteClientPlayerPorts(dir.path(), sim.tcp_port(), sim.http_port())) {
    return out;
  }
  // heaptrack slows the start several times over.
  const int exit_after = int(ready_seconds * 6) + 20;
  std::vector<std::string> args = {"-iFreshen", "-IP:127.0.0.1", "--exit-after", std::to_string(exit_after),
                                   "--size",    "1920x1080"};
  std::vector<std::string> argv = test_support::CuepadClientArgv(dir.path(), args);
  const std::size_t program = argv.size() - args.size() - 1;
  if (!cuepad.empty()) argv[program] = cuepad;
  const std::string recording = dir.Join("client");
  argv.insert(argv.begin() + std::ptrdiff_t(program), {heaptrack, "-o", recording});
  auto child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) return out;
  int code = 0;
  // heaptrack's own report goes to the pipe; it is read so that it never fills.
  char buf[4096];
  for (int waited = 0; waited < (exit_after + 120) * 1000; waited += 200) {
    if (child->ReadOutput(buf, sizeof buf, 200) == platform::kReadEnd) break;
  }
  if (!child->WaitForExit(60'000, &code)) {
    child->Kill();
    child->WaitForExit(10'000, &code);
    return out;
  }
  std::string log;
  env->ReadFile(dir.Join("data/cuepad.log"), &log);
  if (log.find(kReadyLog) == std::string::npos) return out;
  auto unpack = platform::DefaultProcessRunner()->Start({zstd, "-d", "-q", "-f", recording + ".zst", "-o", recording});
  if (!unpack || !unpack->WaitForExit(120'000, &code) || code != 0) return out;
  return bench_support::ReadHeaptrackShare(recording);
}

}  // namespace

int main(int argc, char** argv) {
  int songs = kDefaultSongs, seconds = kDefaultSeconds, repeat = 1;
  std::string cuepad;
  bool heaptrack = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--songs" && i + 1 < argc) {
      songs = std::atoi(argv[++i]);
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--cuepad" && i + 1 < argc) {
      cuepad = argv[++i];
    } else if (a == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-heaptrack") {
      heaptrack = false;
    } else {
      std::fprintf(stderr, "usage: client_idle_bench [--songs N] [--seconds S] [--cuepad PATH] [--repeat N] [--no-heaptrack]\n");
      return 2;
    }
  }
  test_support::XvfbDisplay display;
  if (!display.ok()) {
    std::fprintf(stderr, "client_idle_bench: no Xvfb (%s)\n", display.error().c_str());
    return 1;
  }
  test_support::PlayerSimProcess sim;
  if (!sim.Start({"--songs", std::to_string(songs)})) {
    std::fprintf(stderr, "client_idle_bench: the simulated player did not start\n");
    return 1;
  }
  struct Build {
    std::string label;
    Figures headless, windowed, no_room;
    bench_support::HeapShare heap;
  };
  std::vector<Build> builds(1);
  builds[0].label = "this build";
  if (!cuepad.empty()) {
    builds.resize(2);
    builds[1].label = "baseline";
  }
  // The builds take turns in each mode, so that a change in the machine's
  // load falls on both. With --repeat, each build's figures in a mode are
  // those of its run of the median peak: the peak moves by a few megabytes
  // from run to run, with how the start's threads meet.
  const auto measure = [&](Mode mode, Figures Build::*field) {
    std::vector<std::vector<Figures>> runs(builds.size());
    for (int r = 0; r < repeat; ++r) {
      for (std::size_t k = 0; k < builds.size(); ++k) {
        runs[k].push_back(Measure(sim, mode, seconds, builds[k].label == "baseline" ? cuepad : ""));
      }
    }
    for (std::size_t k = 0; k < builds.size(); ++k) {
      std::vector<Figures>& r = runs[k];
      std::sort(r.begin(), r.end(), [](const Figures& a, const Figures& b) {
        return a.ok != b.ok ? !a.ok : a.peak_mb < b.peak_mb;
      });
      // The failed runs sort first; the median of those that worked.
      const auto good = std::size_t(std::count_if(r.begin(), r.end(), [](const Figures& f) { return f.ok; }));
      builds[k].*field = good == 0 ? r.back() : r[r.size() - good + good / 2];
    }
  };
  measure(Mode::kHeadless, &Build::headless);
  measure(Mode::kWindowed, &Build::windowed);
  measure(Mode::kWindowedNoRoom, &Build::no_room);
  if (heaptrack) {
    for (Build& b : builds) {
      if (b.windowed.ok) b.heap = MeasureDriverHeap(sim, b.label == "baseline" ? cuepad : "", b.windowed.ready_seconds);
    }
  }
  std::printf("client at rest on its home page, %d songs, %d s measured, median of %d run(s)\n", songs, seconds,
              repeat);
  if (!cuepad.empty()) std::printf("baseline: %s\n", cuepad.c_str());
  bool ok = true;
  for (const Build& b : builds) {
    std::printf("%s\n", b.label.c_str());
    std::printf("  %-10s %16s %14s %11s %11s %11s\n", "", "idle CPU-s/s", "peak RSS MB", "anon MB", "file MB",
                "shmem MB");
    for (const auto& [name, f] : {std::pair<const char*, const Figures&>{"windowed", b.windowed},
                                  {"no room", b.no_room},
                                  {"headless", b.headless}}) {
      std::printf("  %-10s %16.3f %14.1f %11.1f %11.1f %11.1f\n", name, f.cpu_per_second, f.peak_mb, f.anon_mb,
                  f.file_mb, f.shmem_mb);
    }
    for (const auto& [name, f] :
         {std::pair<const char*, const Figures&>{"ratio", b.windowed}, {"no room", b.no_room}}) {
      if (!b.headless.ok || !f.ok) continue;
      std::printf("  %-10s %16.2f %14.2f\n", name,
                  b.headless.cpu_per_second > 0 ? f.cpu_per_second / b.headless.cpu_per_second : 0.0,
                  f.peak_mb / b.headless.peak_mb);
    }
    // The driver's share: its libraries and the window's picture as read
    // from each run, its heap from the heaptrack run, which has the room: the
    // run without the room is counted without the driver's heap (a lower
    // bound of its share).
    const bool heap = b.heap.ok;
    std::printf("  GL driver's share, MB: %s\n", heap ? "" : "(heap not measured: no heaptrack run)");
    std::printf("  %-10s %14s %14s %14s %14s %16s\n", "", "libraries", "window shm", "driver heap", "total",
                "our GL objects");
    for (const auto& [name, f] : {std::pair<const char*, const Figures&>{"windowed", b.windowed},
                                  {"no room", b.no_room},
                                  {"headless", b.headless}}) {
      const double driver_heap = (heap && &f == &b.windowed) ? b.heap.driver_mb : 0.0;
      const double ours_gl = (heap && &f == &b.windowed) ? b.heap.our_gl_objects_mb : 0.0;
      std::printf("  %-10s %14.1f %14.1f %14.1f %14.1f %16.1f\n", name, f.mapped.driver_libraries_mb,
                  f.mapped.window_picture_mb, driver_heap, DriverShare(f, driver_heap), ours_gl);
    }
    if (heap) {
      std::printf("  (heaptrack run with the room: heap peak %.1f MB, of it the driver's %.1f MB and our GL objects "
                  "in the driver's memory %.1f MB, counted as ours)\n",
                  b.heap.peak_mb, b.heap.driver_mb, b.heap.our_gl_objects_mb);
    }
    for (const auto& [name, f] :
         {std::pair<const char*, const Figures&>{"windowed", b.windowed}, {"no room", b.no_room}}) {
      if (!b.headless.ok || !f.ok) continue;
      const double driver_heap = (heap && &f == &b.windowed) ? b.heap.driver_mb : 0.0;
      const double w = f.peak_mb - DriverShare(f, driver_heap), h = b.headless.peak_mb - DriverShare(b.headless, 0);
      std::printf("  peak RSS %-8s / headless: %.2f as it is, %.2f without the driver's share (%.1f / %.1f MB)\n",
                  name, f.peak_mb / b.headless.peak_mb, w / h, w, h);
    }
    ok = ok && b.headless.ok && b.windowed.ok && b.no_room.ok;
  }
  if (builds.size() == 2 && builds[1].windowed.ok && builds[1].windowed.cpu_per_second > 0) {
    std::printf("this / baseline: idle CPU with the room %.2f, peak RSS with the room %.2f\n",
                builds[0].windowed.cpu_per_second / builds[1].windowed.cpu_per_second,
                builds[0].windowed.peak_mb / builds[1].windowed.peak_mb);
    if (builds[0].heap.ok && builds[1].heap.ok) {
      const auto ours = [](const Build& b) { return b.windowed.peak_mb - DriverShare(b.windowed, b.heap.driver_mb); };
      std::printf("this / baseline: peak RSS with the room without the driver's share %.2f (%.1f / %.1f MB)\n",
                  ours(builds[0]) / ours(builds[1]), ours(builds[0]), ours(builds[1]));
    }
  }
  std::printf(
      "(ratio = windowed / headless, with the room and without it; anon, file and shmem: resident at the end;\n"
      " goals: idle without animation <= 0.05 CPU-s/s, with the room <= 0.30 CPU-s/s on 2 cores,\n"
      " peak RSS windowed / headless <= 1.6 without the GL driver's share)\n");
  return ok ? 0 : 1;
}
