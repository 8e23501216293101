// The list panel's share of a frame on a 200 000-song title page at
// 1920x1080 (the real layout on the null device, inside the real application
// object and frame, no player):
//   - frame: the rows filled for a new window (the worst case, every frame a
//     new first line) and the per-frame arrangement, timed one frame at a
//     time for the median and the 99th percentile, against the frame budget
//     of 16.7 ms; and the same frame when the window did not move;
//   - the new-window frame again with the readings annotated;
//   - page switch: the Title tab's page function and the rows filled, median,
//     beside a raw copy of ten lines of the list (the least a page switch can
//     do) and their ratio.
// Prints the figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/jump_table.h"
#include "catalogue/sample_catalogue.h"
#include "catalogue/song_record.h"
#include "features/pages/list_panel.h"
#include "features/pages/page_arrangement.h"
#include "features/pages/page_parts.h"
#include "features/pages/panel_modes.h"
#include "platform/env.h"
#include "shell/mainframe.h"
#include "shell/songpick_app.h"
#include "tests/support/null_view.h"
#include "tests/support/phonetic_fixture.h"
#include "tests/support/shell_sandbox.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/view_surface.h"

namespace {

constexpr std::size_t kSongs = 200'000;
constexpr int kFrames = 2000;
constexpr int kSwitches = 300;
constexpr double kFrameBudgetMs = 16.7;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double median = 0, p99 = 0;
};

Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  Figures f;
  f.median = ms[ms.size() / 2];
  f.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  return f;
}

// The sample catalogue's records, in the title list and its jump table.
void LoadTitles(CSongCatalogue& catalogue) {
  SampleCatalogueOptions o;
  o.songs = kSongs;
  o.seed = 7;
  const std::vector<std::u16string> lines = SampleCatalogueLines(o);
  CCatalogueLists& lists = catalogue.m_lists;
  for (const std::u16string& raw : lines) {
    const std::u16string_view line = song_record::Trim(raw);
    if (line.empty() || line[0] == u';') continue;  // the header and comments
    const std::uint32_t id = lists.store->Add(line);
    lists.main.ids().push_back(id);
    lists.title.ids().push_back(id);
  }
  lists.title.Sort(1, true);
  BuildJumpTable(lists.title, JumpTableMode::kInitials, 0, lists.title.size(), 0, &lists.titleJumps);
}

}  // namespace

int main() {
  test_support::ShellSandbox sandbox;
  CSonglistView* view = nullptr;
  AppServices s = sandbox.OfflineServices();
  s.make_view = [&view](CMainFrame* frame, int cjk) -> std::unique_ptr<IClientView> {
    ViewParts parts;
    AddPageParts(&parts);
    auto v = test_support::MakeNullSurfaceView(frame, cjk, std::move(parts), {});
    view = v.get();
    return v;
  };
  std::unique_ptr<CSongpickApp> client = sandbox.StartHeadless(std::move(s));
  if (client == nullptr || view == nullptr) {
    std::fprintf(stderr, "list_panel_bench: the client did not start\n");
    return 1;
  }
  CSongpickApp& app = *client;
  LoadTitles(view->Catalogue());
  view->EnablePageTabs(true);
  ShowTitlePage(*view);
  const int lines = view->Catalogue().ActiveListState().m_lineCount;
  CDXUTScrollBar* scroll = view->m_screen.listPanel.GetScrollBar(19);

  // Frames whose window moved: a far jump every frame, as a dragged scroll
  // bar gives.
  SplitMix64 rng(11);
  std::vector<double> moved, still;
  for (int f = 0; f < kFrames; ++f) {
    scroll->SetTrackPos(static_cast<int>(rng.Below(static_cast<std::uint64_t>(lines))));
    const Clock::time_point t0 = Clock::now();
    ArrangePageControls(*view);
    FillListRows(*view, 0);
    moved.push_back(Ms(Clock::now() - t0));
    const Clock::time_point t1 = Clock::now();
    ArrangePageControls(*view);
    FillListRows(*view, 0);
    still.push_back(Ms(Clock::now() - t1));
  }

  // The same with the readings annotated (pinyin and Zhuyin of the Chinese
  // rows), with the real phonetic tables.
  std::vector<double> readings;
  const bool tables = test_support::LoadRealTables(app.frame()->m_phoneticTables);
  view->m_readingAnnotation = tables;
  for (int f = 0; tables && f < kFrames; ++f) {
    scroll->SetTrackPos(static_cast<int>(rng.Below(static_cast<std::uint64_t>(lines))));
    const Clock::time_point t0 = Clock::now();
    ArrangePageControls(*view);
    FillListRows(*view, 0);
    readings.push_back(Ms(Clock::now() - t0));
  }
  view->m_readingAnnotation = false;

  // Page switches (tap Title -> rows filled) beside a raw copy of ten lines.
  std::vector<double> switches, copies;
  const LineList& titles = view->Catalogue().m_lists.title;
  std::vector<std::u16string> ten(10);
  std::size_t checksum = 0;
  for (int i = 0; i < kSwitches; ++i) {
    ShowArtistPage(*view);  // away, so that the switch is a real one
    const Clock::time_point t0 = Clock::now();
    ShowTitlePage(*view);
    FillListRows(*view, 0);
    switches.push_back(Ms(Clock::now() - t0));
    const std::size_t first = static_cast<std::size_t>(rng.Below(kSongs - 10));
    const Clock::time_point t1 = Clock::now();
    for (std::size_t r = 0; r < 10; ++r) {
      const std::u16string_view line = titles.at(first + r);
      ten[r].resize(line.size());
      std::copy(line.begin(), line.end(), ten[r].begin());
    }
    copies.push_back(Ms(Clock::now() - t1));
    checksum += ten[9].size();
  }

  const Figures m = Summarise(moved), st = Summarise(still), sw = Summarise(switches), cp = Summarise(copies);
  std::printf("\nList panel on %d titles at 1920x1080 (%d frames, %d page switches)\n", lines, kFrames, kSwitches);
  std::printf("  %-40s %10s %10s %10s\n", "", "median ms", "p99 ms", "budget ms");
  std::printf("  %-40s %10.4f %10.4f %10.1f  (p99 %.2f%% of the budget)\n", "frame, new window: rows + arrangement",
              m.median, m.p99, kFrameBudgetMs, 100.0 * m.p99 / kFrameBudgetMs);
  std::printf("  %-40s %10.4f %10.4f %10.1f\n", "frame, same window", st.median, st.p99, kFrameBudgetMs);
  if (!readings.empty()) {
    const Figures r = Summarise(readings);
    std::printf("  %-40s %10.4f %10.4f %10.1f\n", "frame, new window, readings on", r.median, r.p99, kFrameBudgetMs);
  } else {
    std::printf("  (no phonetic tables: run scripts/setup for the readings figure)\n");
  }
  std::printf("  %-40s %10s %10s %10s\n", "", "median ms", "base ms", "ratio");
  std::printf("  %-40s %10.4f %10.5f %10.1f\n", "page switch (Title -> rows) / 10-line copy", sw.median, cp.median,
              cp.median > 0 ? sw.median / cp.median : 0.0);
  std::printf("  (checksum %zu)\n", checksum);
  app.ExitInstance();
  return 0;
}
