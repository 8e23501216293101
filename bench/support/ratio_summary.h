// The summary a bench program prints after its runs: each measurement beside
// its baseline run and their ratio. RecordingReporter keeps the time of every
// run while printing as Google Benchmark's console reporter does; RatioTable
// prints the lines.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench_support {

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Milliseconds per iteration of the run of that name (as the benchmark
  // reports it, "Name/real_time" with UseRealTime), or a negative number when
  // the run is missing or failed.
  double Ms(const std::string& name) const;

 private:
  std::map<std::string, double> seconds_;
};

// Lines of a label column label_width wide and times with `decimals` digits.
struct RatioTable {
  int label_width = 28;
  int decimals = 1;

  // A heading: the group's name and the titles of the two time columns.
  void Heading(const char* group, const char* ms_title, const char* base_title) const;
  // One measurement, its baseline and ms / base_ms; dashes when either is missing.
  void Row(const char* label, double ms, double base_ms) const;
};

}  // namespace bench_support
