// Work spread over threads: every item runs once, whatever the limit.
#include "base/work_threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <vector>

#include "platform/cpu_count.h"

namespace {

class WorkThreadsTest : public ::testing::Test {
 protected:
  // The limit is shared by the whole process; 0 takes it away again, so that the next test starts
  // without one.
  void TearDown() override { SetWorkThreadLimit(0); }
};

TEST_F(WorkThreadsTest, EveryItemRunsOnceAtEachLimit) {
  for (unsigned limit : {1u, 2u, 8u}) {
    SetWorkThreadLimit(limit);
    // The limit is taken as it is, even when it is above the number of cores.
    EXPECT_EQ(WorkThreadCount(), limit);
    // With 0 items the body must not run; 1 and 3 items leave some of 8 threads without work.
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
      std::vector<std::atomic<int>> runs(count);
      // Several threads write here, hence the atomics. ParallelFor must return only after the last
      // item, as the counts are read right after it.
      ParallelFor(count, [&](std::size_t i) { runs[i].fetch_add(1); });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "limit " << limit << " item " << i;
    }
  }
}

TEST_F(WorkThreadsTest, OneThreadRunsInOrderOnTheCaller) {
  SetWorkThreadLimit(1);
  std::vector<std::size_t> order;
  // The unguarded push_back is sound only because a limit of 1 runs every item on the calling
  // thread.
  ParallelFor(5, [&](std::size_t i) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST_F(WorkThreadsTest, WithoutALimitTheCoresAtMostTheCap) {
  SetWorkThreadLimit(0);
  EXPECT_GE(WorkThreadCount(), 1u);
  EXPECT_LE(WorkThreadCount(), kMaxWorkThreads);
}

}  // namespace

namespace {

// A process pinned to two cores (taskset -c 0,1) uses two threads, whatever
// the machine has; the mask is the calling thread's, so the test pins itself.
TEST_F(WorkThreadsTest, ThreadsFollowTheCpuAffinity) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "needs two usable cores";
  for (int want : {1, 2}) {
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    // Takes the first cores of the mask the process already has, as cores 0 and 1 may not be in
    // it: from {2, 5, 7} two cores give {2, 5}.
    for (int cpu = 0, added = 0; cpu < CPU_SETSIZE && added < want; ++cpu) {
      if (CPU_ISSET(cpu, &before)) {
        CPU_SET(cpu, &pinned);
        ++added;
      }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof pinned, &pinned), 0);
    EXPECT_EQ(platform::UsableCpuCount(), static_cast<unsigned>(want));
    EXPECT_EQ(WorkThreadCount(), static_cast<unsigned>(want));
  }
  // Later tests run on this same thread and would otherwise stay pinned.
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(platform::UsableCpuCount(), static_cast<unsigned>(CPU_COUNT(&before)));
}

}  // namespace
