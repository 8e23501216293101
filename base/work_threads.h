// Work spread over a few threads for the heavy steps of one index build or
// language switch: sorting and writing the file sets, ranking keys, matching
// the lines of the index files.
//
// Each call runs body(i) for every i in [0, count) and returns once all have
// ended; the calling thread takes part. Which thread runs which i is not
// fixed, so a body must only write what belongs to its i. The number of
// threads is the cores of the process's CPU affinity (platform/cpu_count.h),
// at most kMaxWorkThreads, unless a limit is
// set (tests compare one thread against many; 1 runs everything in the
// calling thread, in order).
#pragma once

#include <cstddef>
#include <functional>

inline constexpr unsigned kMaxWorkThreads = 8;

// The threads a call may use (at least 1).
unsigned WorkThreadCount();

// 0 lifts the limit (back to the process's cores, at most kMaxWorkThreads).
void SetWorkThreadLimit(unsigned limit);

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);
