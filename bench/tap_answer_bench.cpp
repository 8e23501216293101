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
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
// A pixel counts as changed when a colour channel moved by more than this,
// and the page as changed when more than kChangedShare of the list panel's
// pixels did: the room's own move between two frames changes far fewer.
constexpr int kChannelStep = 64;
constexpr double kChangedShare = 0.01;

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

class Screen {
 public:
  ~Screen() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool Open(const std::string& name) {
    display_ = XOpenDisplay(name.c_str());
    if (display_ == nullptr) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return false;
    if (!XDamageQueryExtension(display_, &damage_event_, &error)) return false;
    root_ = DefaultRootWindow(display_);
    damage_ = XDamageCreate(display_, root_, XDamageReportNonEmpty);
    XSync(display_, False);
    return true;
  }
  std::vector<unsigned> Grab(const Area& a) {
    std::vector<unsigned> out;
    XImage* image = XGetImage(display_, root_, a.x, a.y, unsigned(a.w), unsigned(a.h), AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    out.reserve(std::size_t(a.w) * std::size_t(a.h));
    for (int y = 0; y < a.h; ++y) {
      for (int x = 0; x < a.w; ++x) out.push_back(static_cast<unsigned>(XGetPixel(image, x, y)));
    }
    XDestroyImage(image);
    return out;
  }
  void Tap(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
  }
  // Drops the damage so far. The events are dropped before the damage is
  // taken away, not after: the server reports damage only when it comes to
  // an empty region, so a report dropped after the region was emptied would
  // leave damage that is never reported nor taken away, and no more reports.
  void Settle() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
    }
    XDamageSubtract(display_, damage_, None, None);
    XFlush(display_);
  }
  // Waits until the screen is drawn on (true) or until deadline_ms.
  bool AwaitDamage(double deadline_ms) {
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == damage_event_ + XDamageNotify) {
          XDamageSubtract(display_, damage_, None, None);
          XFlush(display_);
          return true;
        }
      }
      const double left = deadline_ms - NowMs();
      if (left <= 0) return false;
      const int fd = ConnectionNumber(display_);
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fd, &set);
      timeval tv{0, static_cast<suseconds_t>(std::min(left, 100.0) * 1000)};
      select(fd + 1, &set, nullptr, nullptr, &tv);
    }
  }

 private:
  Display* display_ = nullptr;
  ::Window root_ = 0;
  Damage damage_ = 0;
  int damage_event_ = 0;
};

double ChangedShare(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  std::size_t changed = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
      if (d > kChannelStep || d < -kChannelStep) {
        ++changed;
        break;
      }
    }
  }
  return double(changed) / double(a.size());
}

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
  Screen screen;
  if (dump.empty()) std::fprintf(stderr, "tap_answer_bench: no dump of the home page (%s)\n", dump_path.c_str());
  if (!dump.empty() && Centre(dump, IDC_TAB_TITLE, &tx[0], &ty[0]) && Centre(dump, IDC_TAB_ARTIST, &tx[1], &ty[1]) &&
      p.w > 0 && p.h > 0 && screen.Open(display)) {
    out.ok = true;
    const Area area{p.x, p.y, p.w, p.h};
    unsigned seed = 12345;
    for (int i = 0; i < taps; ++i) {
      seed = seed * 1103515245u + 12345u;
      env->SleepMs(400 + static_cast<int>((seed >> 16) % 500));
      screen.Settle();
      const std::vector<unsigned> before = screen.Grab(area);
      screen.Tap(tx[i % 2], ty[i % 2]);
      const double start = NowMs(), deadline = start + kAnswerTimeoutMs;
      bool answered = false;
      while (!answered && screen.AwaitDamage(deadline)) {
        const double at = NowMs();
        if (ChangedShare(before, screen.Grab(area)) > kChangedShare) {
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

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * double(v.size() - 1) + 0.5))];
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
    std::printf("%-12s %10.1f %10.1f %10.1f %8d\n", r.label, Percentile(w.ms, 0.5), Percentile(w.ms, 0.9), max,
                w.missed);
  }
  if (!other.empty() && mine.ok && base.ok && !base.ms.empty() && !mine.ms.empty()) {
    std::printf("ratio this / baseline (median): %.2f\n", Percentile(mine.ms, 0.5) / Percentile(base.ms, 0.5));
  }
  std::printf("(goal: median <= 33 ms on 2 cores)\n");
  return ok ? 0 : 1;
}
