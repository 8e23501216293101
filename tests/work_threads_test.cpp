// Work spread over threads: every item runs once, whatever the limit.
#include "base/work_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

class WorkThreadsTest : public ::testing::Test {
 protected:
  void TearDown() override { SetWorkThreadLimit(0); }
};

TEST_F(WorkThreadsTest, EveryItemRunsOnceAtEachLimit) {
  for (unsigned limit : {1u, 2u, 8u}) {
    SetWorkThreadLimit(limit);
    EXPECT_EQ(WorkThreadCount(), limit);
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
      std::vector<std::atomic<int>> runs(count);
      ParallelFor(count, [&](std::size_t i) { runs[i].fetch_add(1); });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "limit " << limit << " item " << i;
    }
  }
}

TEST_F(WorkThreadsTest, OneThreadRunsInOrderOnTheCaller) {
  SetWorkThreadLimit(1);
  std::vector<std::size_t> order;
  ParallelFor(5, [&](std::size_t i) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST_F(WorkThreadsTest, WithoutALimitTheCoresAtMostTheCap) {
  SetWorkThreadLimit(0);
  EXPECT_GE(WorkThreadCount(), 1u);
  EXPECT_LE(WorkThreadCount(), kMaxWorkThreads);
}

}  // namespace
