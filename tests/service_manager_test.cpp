// The service manager's channel: states reach a datagram socket named by
// NOTIFY_SOCKET (a path or an abstract name), and the watchdog interval is
// read as the manager means it.
#include "platform/service_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/notify_socket.h"
#include "tests/support/temp_dir.h"
#include "tests/support/var_env.h"

namespace {

// Both states are sent before either is read. A datagram socket keeps each message whole and in
// order, so every Receive gives back exactly one state.
TEST(ServiceManagerTest, StatesReachTheSocketAtAPathOrAnAbstractName) {
  test_support::TempDir dir;
  // The process id keeps two runs at the same time from binding the same abstract name, which has
  // no folder of its own to set it apart.
  const std::string abstract_name = "@cuepad-test-" + std::to_string(::getpid());
  for (const std::string& name : {dir.Join("notify"), abstract_name}) {
    test_support::NotifySocket manager(name);
    ASSERT_TRUE(manager.bound()) << name;
    test_support::VarEnv env;
    env.vars["NOTIFY_SOCKET"] = name;
    auto channel = platform::MakeServiceManager(&env);
    EXPECT_TRUE(channel->Notify("READY=1")) << name;
    EXPECT_TRUE(channel->Notify("WATCHDOG=1")) << name;
    EXPECT_EQ(manager.Receive(5000), "READY=1") << name;
    EXPECT_EQ(manager.Receive(5000), "WATCHDOG=1") << name;
  }
}

TEST(ServiceManagerTest, WithoutAListeningManagerNothingIsSent) {
  test_support::TempDir dir;
  // None of these names a socket: nothing at all, a path that is not absolute, and the abstract
  // marker with no name after it.
  for (const char* name : {"", "relative/notify", "@"}) {
    test_support::VarEnv env;
    env.vars["NOTIFY_SOCKET"] = name;
    EXPECT_FALSE(platform::MakeServiceManager(&env)->Notify("READY=1")) << name;
  }
  test_support::VarEnv env;
  // The name is well formed this time, but no socket is bound at that path.
  env.vars["NOTIFY_SOCKET"] = dir.Join("nobody-listens");
  EXPECT_FALSE(platform::MakeServiceManager(&env)->Notify("READY=1"));
}

TEST(ServiceManagerTest, WatchdogIntervalOnlyWhenMeantForThisProcess) {
  const std::string own_pid = std::to_string(::getpid());
  struct Case {
    std::string usec;
    std::string pid;  // "" when unset
    std::uint64_t interval;
  };
  // An interval of 0 means no watchdog. The text must be a number as a whole: "30s" is not read as
  // 30, and "-5" does not wrap to a huge unsigned value.
  const Case cases[] = {
      {"30000000", "", 30000000},
      {"30000000", own_pid, 30000000},
      {"30000000", std::to_string(::getpid() + 1), 0},
      {"30000000", "x", 0},
      {"", "", 0},
      {"0", "", 0},
      {"-5", "", 0},
      {"30s", "", 0},
  };
  for (const Case& c : cases) {
    test_support::VarEnv env;
    env.vars["WATCHDOG_USEC"] = c.usec;
    // An empty pid leaves the variable out altogether, while WATCHDOG_USEC is set even when its
    // text is empty.
    if (!c.pid.empty()) env.vars["WATCHDOG_PID"] = c.pid;
    EXPECT_EQ(platform::MakeServiceManager(&env)->WatchdogIntervalUs(), c.interval) << c.usec << " pid " << c.pid;
  }
}

}  // namespace
