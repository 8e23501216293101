// What the client tells its service manager: ready once the window is up,
// keep-alives from the window loop's own timer at a quarter of the watchdog
// interval, stopping as it closes; nothing without a manager's watchdog but
// the ready state.
#include "shell/service_watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/service_manager_fake.h"
#include "shell/frame_messages.h"
#include "shell/songpick_app.h"
#include "tests/support/shell_sandbox.h"

namespace {

TEST(ServiceWatchdogTest, KickPeriodIsAQuarterOfTheInterval) {
  struct Case {
    std::uint64_t interval_us;
    std::uint32_t period_ms;
  };
  // 30,000,000 us / 4 is 7,500 ms. For 2,000 us the quarter is 500 us, under the timer's whole
  // millisecond, so it is raised to 1; only an interval of 0 gives 0, which means no keep-alives.
  const Case cases[] = {{0, 0}, {30'000'000, 7'500}, {1'000'000, 250}, {2'000, 1}, {1, 1}};
  for (const Case& c : cases) {
    platform::FakeServiceManager manager;
    manager.SetWatchdogIntervalUs(c.interval_us);
    EXPECT_EQ(CServiceWatchdog(&manager).KickPeriodMs(), c.period_ms) << c.interval_us;
  }
  EXPECT_EQ(CServiceWatchdog(nullptr).KickPeriodMs(), 0u);
}

// A stop before the window is up sends nothing, and the second WindowUp adds no second ready
// state. Kick sends its state here though the test sets no interval.
TEST(ServiceWatchdogTest, ReadyOnceAndStoppingOnlyAfterReady) {
  platform::FakeServiceManager manager;
  CServiceWatchdog watchdog(&manager);
  watchdog.Stopping();
  EXPECT_TRUE(manager.states().empty());
  watchdog.WindowUp();
  watchdog.WindowUp();
  watchdog.Kick();
  watchdog.Stopping();
  EXPECT_EQ(manager.states(), (std::vector<std::string>{"READY=1", "WATCHDOG=1", "STOPPING=1"}));
}

// Starts the whole app headless with the fake manager in its services. The app holds a plain
// pointer to that fake, so each test keeps the app in a local, which is destroyed before the
// fixture's members.
class AppServiceManagerTest : public ::testing::Test {
 protected:
  std::unique_ptr<CSongpickApp> Start() {
    AppServices services = sandbox.OfflineServices();
    services.service_manager = &manager;
    return sandbox.StartHeadless(std::move(services));
  }

  static int Count(const std::vector<std::string>& states, const std::string& state) {
    return static_cast<int>(std::count(states.begin(), states.end(), state));
  }

  test_support::ShellSandbox sandbox;
  platform::FakeServiceManager manager;
};

TEST_F(AppServiceManagerTest, ReadyWhenTheWindowIsUpThenKeepAlivesFromTheLoopThenStopping) {
  // Set before Start, because the keep-alive timer is already running when Start returns.
  manager.SetWatchdogIntervalUs(80'000);  // a keep-alive every 20 ms
  auto app = Start();
  ASSERT_NE(app, nullptr);
  // No keep-alive is in the list yet although the timer runs, as the test has not turned the loop.
  EXPECT_EQ(manager.states(), std::vector<std::string>{"READY=1"});
  EXPECT_TRUE(app->loop().TimerRunning(kServiceWatchdogTimerId));
  EXPECT_NE(sandbox.LogText().find("Service manager: ready, keep-alive every 20 ms"), std::string::npos);

  // Only turns of the window loop send them.
  EXPECT_TRUE(app->loop().RunUntil([&] { return Count(manager.states(), "WATCHDOG=1") >= 3; }, 10'000));
  app->ExitInstance();
  const std::vector<std::string> states = manager.states();
  // The number of keep-alives depends on timing, so only the two ends and the single ready state
  // are checked. STOPPING=1 at the end shows that no keep-alive follows it.
  EXPECT_EQ(states.front(), "READY=1");
  EXPECT_EQ(states.back(), "STOPPING=1");
  EXPECT_EQ(Count(states, "READY=1"), 1);
}

TEST_F(AppServiceManagerTest, WithoutAWatchdogOnlyReadyAndStopping) {
  auto app = Start();
  ASSERT_NE(app, nullptr);
  EXPECT_FALSE(app->loop().TimerRunning(kServiceWatchdogTimerId));
  // The condition never holds, so the loop turns for its full time limit and a stray keep-alive
  // would have the chance to show up in the states.
  app->loop().RunUntil([] { return false; }, 100);
  app->ExitInstance();
  EXPECT_EQ(manager.states(), (std::vector<std::string>{"READY=1", "STOPPING=1"}));
}

}  // namespace
