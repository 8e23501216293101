// What a guest waits for after picking a catalogue language: the time from a
// pick in the list panel's language picker (IDC_LIST_LANGUAGE), made as a
// finger makes it, to the first frame on the screen that shows the list of
// the picked language. The client runs windowed under a private Xvfb (Mesa's
// software rasteriser), 1920×1080, with the turning room behind its dialogs,
// on its Title page (reached with the automation's tap on the tab) over a
// generated catalogue of --songs songs from cuepad-playersim (English,
// Chinese, Korean, Japanese and European songs: the picker holds "ALL" and a
// line for each language).
//
// A pick is two XTest taps: one on the picker opens its drop list, one on an
// item of the list chooses it. The item's place comes from the screen dump's
// "drop_items" of the picker (a build whose dump has none, say an older
// baseline, is given this build's places when its picker lies where this
// build's does). The wait runs from the release of the item tap to the first
// frame that the X server reports drawn (damage) whose pixels below the
// picker (the list's rows) differ both from the open drop list and from the
// rows as they were before the drop list opened: a frame that only closed
// the drop list over the old rows does not count.
//
// Picks alternate between a language and "ALL", at pseudo-random moments
// (the same ones in every run) so that they fall at every point of the
// room's frames. The languages go from the second line of the language list
// on (the first is where "ALL" starts its title list, so its page could look
// the same), one after another, so that until each has had its turn "to a
// language" is a language's first pick after the catalogue was built, while
// "back to ALL" is the same language again and again.
//
//   language_switch_bench [--songs N[,N...]] [--picks P] [--cuepad OTHER]
//
// --songs defaults to 200000,800000: each count is measured with its own
// player. With --cuepad, OTHER (another build of the client, say main's) is
// measured the same way in the same run, after this build at each count, and
// printed beside it. Prints the median, the 90th percentile and the largest
// wait in milliseconds, over all picks and for the two kinds of pick; asserts
// nothing. Exit code 1 when a client did not reach its Title page or showed
// no picker with two languages or more.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/json_reader.h"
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

constexpr int kDefaultPicks = 16;
constexpr int kReadyTimeoutMs = 600'000;
constexpr int kOpenTimeoutMs = 3000;
constexpr int kAnswerTimeoutMs = 10'000;
// The panel counts as changed when bench_support::kChangedShare of its
// pixels did.
using bench_support::kChangedShare;
// The rows of the picked language against those before the drop list
// opened: a language's first page and that of "ALL" may share their titles
// and differ only in the song numbers and artists of some rows, far less than
// a page turn changes, and still much more than the room moves behind them.
constexpr double kRowsChangedShare = 0.002;

using bench_support::Area;
using bench_support::NowMs;
using bench_support::Point;
using Screen = bench_support::ScreenWatch;

// Where the bench touches, in screen pixels, from a dump of the Title page.
struct Places {
  Point picker;
  Area rows;                 // the panel below the picker: the list's rows
  Area picker_box;           // the picker's own box, to tell whether two builds lay it out alike
  std::vector<Point> items;  // the drop list's items; empty when the dump gives none
};

bool Centre(const std::string& dump, const char* dialog, int id, Point* p, Area* box) {
  const std::string control = test_support::ControlOf(dump, dialog, id);
  if (control.empty()) return false;
  const test_support::Box d = test_support::RectOf(test_support::DialogOf(dump, dialog));
  const test_support::Box c = test_support::RectOf(control);
  p->x = d.x + c.x + c.w / 2;
  p->y = d.y + c.y + c.h / 2;
  *box = Area{d.x + c.x, d.y + c.y, c.w, c.h};
  return true;
}

bool ReadPlaces(const std::string& dump, Places* out) {
  const test_support::Box p = test_support::RectOf(test_support::DialogOf(dump, "list-panel"));
  if (p.w <= 0 || p.h <= 0) return false;
  if (!Centre(dump, "list-panel", IDC_LIST_LANGUAGE, &out->picker, &out->picker_box)) return false;
  const int top = out->picker_box.y + out->picker_box.h;
  out->rows = Area{p.x, top, p.w, p.y + p.h - top};
  if (out->rows.h <= 0) return false;
  Json control;
  ParseJson(test_support::ControlOf(dump, "list-panel", IDC_LIST_LANGUAGE), &control);
  const auto items = control.is_object() ? control.find("drop_items") : control.end();
  if (control.is_object() && items != control.end() && items->is_array()) {
    for (const Json& r : *items) {
      if (!r.is_array() || r.size() != 4 || !r[0].is_number_integer()) break;  // not shown: the items end here
      out->items.push_back(
          Point{p.x + r[0].get<int>() + r[2].get<int>() / 2, p.y + r[1].get<int>() + r[3].get<int>() / 2});
    }
  }
  return true;
}

struct Waits {
  bool ok = false;
  std::vector<double> to_language, to_all;
  int missed = 0;
  int languages = 0;
};

// Waits for the first frame whose panel differs from every picture in
// unlike; its time, or a negative number at deadline_ms.
struct Unlike {
  const std::vector<unsigned>* picture;
  double share;  // of the pixels that must have changed
};
double AwaitChange(Screen& screen, const Area& area, const std::vector<Unlike>& unlike, double deadline_ms) {
  while (screen.AwaitDamage(deadline_ms)) {
    const double at = NowMs();
    const std::vector<unsigned> now = screen.Grab(area);
    bool changed = true;
    for (const Unlike& u : unlike) changed = changed && bench_support::ChangedShare(*u.picture, now) > u.share;
    if (changed) return at;
  }
  return -1;
}

Waits Measure(const test_support::PlayerSimProcess& sim, const std::string& display, int picks,
              const std::string& cuepad, Places* known) {
  Waits out;
  platform::Env* env = platform::DefaultEnv();
  test_support::TempDir dir;
  if (!test_support::MakeClientFolders(dir.path()) ||
      !test_support::WriteClientPlayerPorts(dir.path(), sim.tcp_port(), sim.http_port())) {
    return out;
  }
  const std::string dump_path = dir.Join("home.json"), script_path = dir.Join("script.txt");
  const std::string script = "wait-log \"View: queue requested (sent)\" " + std::to_string(kReadyTimeoutMs) +
                             "\nwait 2000\ntap tab-bar " + std::to_string(IDC_TAB_TITLE) + "\nwait 1500\ndump " +
                             dump_path + "\nwait 3600000\n";
  if (!env->WriteFileAtomic(script_path, script)) return out;
  std::vector<std::string> args = {"--automation", script_path, "-iFreshen", "-IP:127.0.0.1",
                                   "--size",       "1920x1080", "--answer",  "no"};
  std::vector<std::string> argv = test_support::CuepadClientArgv(dir.path(), args);
  if (!cuepad.empty()) argv[argv.size() - args.size() - 1] = cuepad;
  auto child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) return out;
  for (int waited = 0; waited < kReadyTimeoutMs + 5000 && !env->Exists(dump_path); waited += 100) env->SleepMs(100);
  std::string dump;
  env->ReadFile(dump_path, &dump);
  Places places;
  Screen screen;
  if (dump.empty()) std::fprintf(stderr, "language_switch_bench: no dump of the Title page (%s)\n", dump_path.c_str());
  if (!dump.empty() && ReadPlaces(dump, &places) && screen.Open(display)) {
    if (places.items.empty() && known != nullptr && known->picker_box.x == places.picker_box.x &&
        known->picker_box.y == places.picker_box.y && known->picker_box.w == places.picker_box.w &&
        known->picker_box.h == places.picker_box.h) {
      places.items = known->items;
    }
    out.languages = static_cast<int>(places.items.size()) - 1;
    if (known != nullptr && known->items.empty()) *known = places;
  }
  if (!dump.empty() && out.languages < 2) {
    std::fprintf(stderr, "language_switch_bench: %s: the picker's drop list shows %zu items: %s\n",
                 cuepad.empty() ? "this build" : cuepad.c_str(), places.items.size(),
                 test_support::ControlOf(dump, "list-panel", IDC_LIST_LANGUAGE).c_str());
  }
  if (out.languages >= 2) {
    out.ok = true;
    const Area& area = places.rows;
    unsigned seed = 12345;
    int next_language = 2;
    for (int i = 0; i < picks; ++i) {
      seed = seed * 1103515245u + 12345u;
      env->SleepMs(400 + static_cast<int>((seed >> 16) % 500));
      const bool to_all = i % 2 == 1;
      int item = 0;
      if (!to_all) {
        item = next_language;
        next_language = next_language + 1 > out.languages ? 2 : next_language + 1;
      }
      screen.Settle();
      const std::vector<unsigned> closed = screen.Grab(area);
      screen.Tap(places.picker);
      if (AwaitChange(screen, area, {{&closed, kChangedShare}}, NowMs() + kOpenTimeoutMs) < 0) {
        std::fprintf(stderr, "language_switch_bench: pick %d: the drop list did not open\n", i + 1);
        ++out.missed;
        continue;
      }
      // The finger comes over the item before it touches it, and the list
      // shows the item under it highlighted: that frame is not the answer.
      screen.Move(places.items[std::size_t(item)]);
      env->SleepMs(250);
      screen.Settle();
      const std::vector<unsigned> open = screen.Grab(area);
      screen.Tap(places.items[std::size_t(item)]);
      const double start = NowMs();
      const double at =
          AwaitChange(screen, area, {{&closed, kRowsChangedShare}, {&open, kChangedShare}}, start + kAnswerTimeoutMs);
      if (at < 0) {
        std::fprintf(stderr, "language_switch_bench: pick %d (item %d): no frame showed the new list\n", i + 1, item);
        ++out.missed;
        continue;
      }
      (to_all ? out.to_all : out.to_language).push_back(at - start);
    }
  }
  child->Kill();
  int code = 0;
  child->WaitForExit(10000, &code);
  return out;
}

void PrintRow(const char* label, const char* kind, const std::vector<double>& ms) {
  const double max = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
  std::printf("%-12s %-16s %10.1f %10.1f %10.1f %6zu\n", label, kind, bench_support::Percentile(ms, 0.5),
              bench_support::Percentile(ms, 0.9), max, ms.size());
}

std::vector<int> SongCounts(const std::string& text) {
  std::vector<int> out;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const int n = std::atoi(text.substr(at, comma - at).c_str());
    if (n > 0) out.push_back(n);
    at = comma + 1;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> songs = {200'000, 800'000};
  int picks = kDefaultPicks;
  std::string other;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--songs" && i + 1 < argc) {
      songs = SongCounts(argv[++i]);
    } else if (a == "--picks" && i + 1 < argc) {
      picks = std::max(2, std::atoi(argv[++i]));
    } else if (a == "--cuepad" && i + 1 < argc) {
      other = argv[++i];
    } else {
      std::fprintf(stderr, "usage: language_switch_bench [--songs N[,N...]] [--picks P] [--cuepad OTHER]\n");
      return 2;
    }
  }
  if (songs.empty()) {
    std::fprintf(stderr, "language_switch_bench: --songs takes song counts, as 200000,800000\n");
    return 2;
  }
  test_support::XvfbDisplay display;
  if (!display.ok()) {
    std::fprintf(stderr, "language_switch_bench: no Xvfb (%s)\n", display.error().c_str());
    return 1;
  }
  bool ok = true;
  for (const int n : songs) {
    test_support::PlayerSimProcess sim;
    if (!sim.Start({"--songs", std::to_string(n)})) {
      std::fprintf(stderr, "language_switch_bench: the simulated player did not start\n");
      return 1;
    }
    Places known;
    const Waits mine = Measure(sim, display.display(), picks, "", &known);
    Waits base;
    if (!other.empty()) base = Measure(sim, display.display(), picks, other, &known);
    struct Run {
      const char* label;
      const Waits* waits;
    };
    std::vector<Run> runs = {{"this build", &mine}};
    if (!other.empty()) runs.push_back({"baseline", &base});
    std::printf(
        "pick of a catalogue language to the first frame that shows its list, Title page, room turning,\n"
        "%d songs, %d picks\n",
        n, picks);
    std::printf("%-12s %-16s %10s %10s %10s %6s\n", "", "pick", "median ms", "p90 ms", "max ms", "picks");
    for (const Run& r : runs) {
      const Waits& w = *r.waits;
      ok = ok && w.ok;
      if (!w.ok) {
        std::printf("%-12s (did not reach its Title page with two languages or more)\n", r.label);
        continue;
      }
      std::vector<double> every = w.to_language;
      every.insert(every.end(), w.to_all.begin(), w.to_all.end());
      PrintRow(r.label, "any", every);
      PrintRow("", "to a language", w.to_language);
      PrintRow("", "back to ALL", w.to_all);
      std::printf("%-12s %-16s %d, %d languages in the picker\n", "", "missed", w.missed, w.languages);
    }
    if (!other.empty() && mine.ok && base.ok) {
      std::vector<double> a = mine.to_language, b = base.to_language;
      a.insert(a.end(), mine.to_all.begin(), mine.to_all.end());
      b.insert(b.end(), base.to_all.begin(), base.to_all.end());
      if (!a.empty() && !b.empty()) {
        std::printf("ratio this / baseline (median): %.2f\n",
                    bench_support::Percentile(a, 0.5) / bench_support::Percentile(b, 0.5));
      }
    }
    std::printf("(goal: median <= 100 ms at 200000 songs on 2 cores)\n\n");
    std::fflush(stdout);
  }
  return ok ? 0 : 1;
}
