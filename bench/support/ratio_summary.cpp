/*
 * Stores seconds per iteration under each run's name as results arrive, so that Ms can look them
 * up after the runs and RatioTable can print them.
 */
#include "bench/support/ratio_summary.h"

#include <cstdio>

namespace bench_support {

void RecordingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Aggregates such as means are left out, and zero iterations would divide by zero. Repetitions
    // share a name, so the last one stays.
    if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
    seconds_[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
  }
  ConsoleReporter::ReportRuns(runs);
}

double RecordingReporter::Ms(const std::string& name) const {
  auto it = seconds_.find(name);
  return it == seconds_.end() ? -1.0 : it->second * 1e3;
}

void RatioTable::Heading(const char* group, const char* ms_title, const char* base_title) const {
  std::printf("  %-*s %10s %10s %8s\n", label_width, group, ms_title, base_title, "ratio");
}

void RatioTable::Row(const char* label, double ms, double base_ms) const {
  // A negative time is how Ms reports a missing run.
  if (ms < 0 || base_ms <= 0) {
    std::printf("  %-*s %10s %10s %8s\n", label_width, label, "-", "-", "-");
    return;
  }
  std::printf("  %-*s %10.*f %10.*f %7.2fx\n", label_width, label, decimals, ms, decimals, base_ms, ms / base_ms);
}

}  // namespace bench_support
