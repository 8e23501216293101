// What the bench programs that time whole runs share: the median and the
// quantiles of their times and the reading of a count option.
#pragma once

#include <string_view>
#include <vector>

namespace bench_support {

// The median of v (the mean of the middle two for an even count); v not empty.
double Median(std::vector<double> v);

// The value at quantile q (0 to 1) of v by nearest rank; 0 for an empty v.
double Percentile(std::vector<double> v, double q);

// A decimal count from 1 to max; false for anything else.
bool ParseCount(std::string_view text, long max, long* out);

}  // namespace bench_support
