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
//     memory (the window's picture shared with the X server).
// Both clients talk to one cuepad-playersim on 127.0.0.1 with a generated
// catalogue of --songs songs, each from an empty data folder (download, build).
//
//   client_idle_bench [--songs N] [--seconds S] [--cuepad PATH]
//
// --cuepad runs another build of the client (say, main's) in the same way and
// prints its figures beside this build's, the two taking turns in each mode.
// Prints the figures and the ratios windowed / headless; asserts nothing. Exit code 1 when a client did
// not reach its home page.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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
  for (int waited = 0; waited < kReadyTimeoutMs && !ready; waited += 100) {
    std::string log;
    env->ReadFile(log_path, &log);
    ready = log.find(kReadyLog) != std::string::npos;
    if (!ready) env->SleepMs(100);
  }
  if (ready) {
    env->SleepMs(kSettleMs);
    const double before = ProcessCpuSeconds(child->pid());
    env->SleepMs(seconds * 1000);
    const double after = ProcessCpuSeconds(child->pid());
    out.peak_mb = StatusMegabytes(child->pid(), "VmHWM");
    out.anon_mb = StatusMegabytes(child->pid(), "RssAnon");
    out.file_mb = StatusMegabytes(child->pid(), "RssFile");
    out.shmem_mb = StatusMegabytes(child->pid(), "RssShmem");
    out.cpu_per_second = (after - before) / seconds;
    out.ok = before >= 0 && after >= 0 && out.peak_mb > 0;
  }
  child->Kill();
  int code = 0;
  child->WaitForExit(10000, &code);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int songs = kDefaultSongs, seconds = kDefaultSeconds;
  std::string cuepad;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--songs" && i + 1 < argc) {
      songs = std::atoi(argv[++i]);
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--cuepad" && i + 1 < argc) {
      cuepad = argv[++i];
    } else {
      std::fprintf(stderr, "usage: client_idle_bench [--songs N] [--seconds S] [--cuepad PATH]\n");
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
  };
  std::vector<Build> builds(1);
  builds[0].label = "this build";
  if (!cuepad.empty()) {
    builds.resize(2);
    builds[1].label = "baseline";
  }
  // The builds take turns in each mode, so that a change in the machine's
  // load falls on both.
  for (Build& b : builds) b.headless = Measure(sim, Mode::kHeadless, seconds, b.label == "baseline" ? cuepad : "");
  for (Build& b : builds) b.windowed = Measure(sim, Mode::kWindowed, seconds, b.label == "baseline" ? cuepad : "");
  for (Build& b : builds) b.no_room = Measure(sim, Mode::kWindowedNoRoom, seconds, b.label == "baseline" ? cuepad : "");
  std::printf("client at rest on its home page, %d songs, %d s measured\n", songs, seconds);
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
    ok = ok && b.headless.ok && b.windowed.ok && b.no_room.ok;
  }
  if (builds.size() == 2 && builds[1].windowed.ok && builds[1].windowed.cpu_per_second > 0) {
    std::printf("this / baseline: idle CPU with the room %.2f, peak RSS with the room %.2f\n",
                builds[0].windowed.cpu_per_second / builds[1].windowed.cpu_per_second,
                builds[0].windowed.peak_mb / builds[1].windowed.peak_mb);
  }
  std::printf(
      "(ratio = windowed / headless, with the room and without it; anon, file and shmem: resident at the end;\n"
      " goals: idle without animation <= 0.05 CPU-s/s, with the room <= 0.30 CPU-s/s on 2 cores,\n"
      " peak RSS windowed / headless <= 1.6)\n");
  return ok ? 0 : 1;
}
