/*
 * Counts the CPUs in the affinity mask, then falls back to hardware_concurrency, which may return
 * 0, and last to 1.
 */
#include "platform/cpu_count.h"

#include <sched.h>

#include <thread>

namespace platform {

unsigned UsableCpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1u;
}

}  // namespace platform
