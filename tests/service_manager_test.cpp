// The service manager's channel: states reach a datagram socket named by
// NOTIFY_SOCKET (a path or an abstract name), and the watchdog interval is
// read as the manager means it.
#include "platform/service_manager.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/var_env.h"

namespace {

// A datagram socket standing for the manager's end.
class ManagerSocket {
 public:
  // name: a path, or "@..." for the abstract namespace.
  explicit ManagerSocket(const std::string& name) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    if (name[0] == '@') address.sun_path[0] = '\0';
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    timeval wait{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  }
  ~ManagerSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool bound() const { return bound_; }
  // The next datagram ("" after 5 s without one).
  std::string Receive() {
    char buf[256];
    const ssize_t n = ::recv(fd_, buf, sizeof(buf), 0);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

TEST(ServiceManagerTest, StatesReachTheSocketAtAPathOrAnAbstractName) {
  test_support::TempDir dir;
  const std::string abstract_name = "@cuepad-test-" + std::to_string(::getpid());
  for (const std::string& name : {dir.Join("notify"), abstract_name}) {
    ManagerSocket manager(name);
    ASSERT_TRUE(manager.bound()) << name;
    test_support::VarEnv env;
    env.vars["NOTIFY_SOCKET"] = name;
    auto channel = platform::MakeServiceManager(&env);
    EXPECT_TRUE(channel->Notify("READY=1")) << name;
    EXPECT_TRUE(channel->Notify("WATCHDOG=1")) << name;
    EXPECT_EQ(manager.Receive(), "READY=1") << name;
    EXPECT_EQ(manager.Receive(), "WATCHDOG=1") << name;
  }
}

TEST(ServiceManagerTest, WithoutAListeningManagerNothingIsSent) {
  test_support::TempDir dir;
  for (const char* name : {"", "relative/notify", "@"}) {
    test_support::VarEnv env;
    env.vars["NOTIFY_SOCKET"] = name;
    EXPECT_FALSE(platform::MakeServiceManager(&env)->Notify("READY=1")) << name;
  }
  test_support::VarEnv env;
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
    if (!c.pid.empty()) env.vars["WATCHDOG_PID"] = c.pid;
    EXPECT_EQ(platform::MakeServiceManager(&env)->WatchdogIntervalUs(), c.interval) << c.usec << " pid " << c.pid;
  }
}

}  // namespace
