#include "base/work_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/cpu_count.h"

namespace {

std::atomic<unsigned> g_limit{0};

}  // namespace

unsigned WorkThreadCount() {
  const unsigned limit = g_limit.load(std::memory_order_relaxed);
  if (limit != 0) return limit;
  // The cores the process may run on, not the machine's: a 2-core CPU set
  // must not start 8 threads that fight over two cores.
  const unsigned cores = platform::UsableCpuCount();
  return std::clamp(cores, 1u, kMaxWorkThreads);
}

void SetWorkThreadLimit(unsigned limit) { g_limit.store(limit, std::memory_order_relaxed); }

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
  const std::size_t threads = std::min<std::size_t>(WorkThreadCount(), count);
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  // Items are handed out in order, one at a time, so that the long ones
  // listed first start first.
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) body(i);
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running do the rest
    }
  }
  run();
  for (std::thread& helper : helpers) helper.join();
}
