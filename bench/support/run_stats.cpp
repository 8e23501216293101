/*
 * Order statistics that sort their own copy of the samples, and a strict parser for count options;
 * no state is shared.
 */
#include "bench/support/run_stats.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace bench_support {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Adding 0.5 before the cast rounds to the nearest index: ten values at q 0.9 give 8.6, cut to
  // index 8.
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * double(v.size() - 1) + 0.5))];
}

bool ParseCount(std::string_view text, long max, long* out) {
  char* end = nullptr;
  const std::string s(text);
  const long value = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || value < 1 || value > max) return false;
  *out = value;
  return true;
}

}  // namespace bench_support
