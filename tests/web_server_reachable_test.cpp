/*
 * Checks how the client finds out whether its web server answers, from the text a probe tool
 * prints up to the remembered answer. The two output parsers get literal text. ProbeWebServer then
 * runs the built tcping and cping programs against a loopback port that is first open and then
 * closed, and the sandbox log shows which tool answered and with what detail. WebServerReachable
 * runs on a made-up route table and a fake process runner, so it needs no network. Its answer
 * outlives a call, so its fixture resets it before and after each test.
 */
#include "shell/web_server_reachable.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/folders.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/process_fake.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/temp_dir.h"

namespace {

// A TCP port on 127.0.0.1 that accepts connections (the kernel completes them
// without an accept call), or, once closed, one where nothing listens.
class LoopbackPort {
 public:
  // Leaves port_ at 0 when a step fails, which a test can check through port().
  LoopbackPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The steps run from left to right and stop at the first failure. The port in addr is still 0
    // at bind, so the kernel picks a free one, and getsockname then overwrites addr with the port
    // chosen.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 16) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
  }
  ~LoopbackPort() { Close(); }
  // Setting fd_ to -1 makes a second call harmless, so the destructor cannot close a descriptor
  // number that was reused meanwhile. port_ stays, so host() still names the port after it is
  // closed.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  std::u16string host() const { return u"127.0.0.1:" + platform::Utf8ToUtf16(std::to_string(port_)); }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

std::string ToolFolder() { return CUEPAD_BINARY_DIR; }

// "Port is open" alone decides the result. The detail is the word after "Ping statistics for",
// empty when an open answer has no such line, and the whole output when the port is not open.
TEST(ReachabilityOutputTest, TcpingNeedsPortIsOpen) {
  std::u16string detail;
  EXPECT_EQ(TcpingReachable(u"Probing 10.1.2.3:443/tcp - Port is open - time=1.2ms\n\n"
                            u"Ping statistics for 10.1.2.3:443\n     1 probes sent.\n",
                            &detail),
            1);
  EXPECT_EQ(detail, u"10.1.2.3:443");
  // The detail ends at the blank, so "(x)" is not part of it; in the case above a line break ends
  // it.
  EXPECT_EQ(TcpingReachable(u"Port is open\nPing statistics for host:443 (x)", &detail), 1);
  EXPECT_EQ(detail, u"host:443");
  EXPECT_EQ(TcpingReachable(u"Port is open", &detail), 1);
  EXPECT_EQ(detail, u"");
  const std::u16string closed = u"Probing 10.1.2.3:443/tcp - Port is closed - time=0.1ms\n";
  EXPECT_EQ(TcpingReachable(closed, &detail), 0);
  EXPECT_EQ(detail, closed);
  EXPECT_EQ(TcpingReachable(u"", &detail), 0);
}

TEST(ReachabilityOutputTest, CpingAnswerFromTheLocalNetworkDoesNotCount) {
  struct Case {
    std::u16string output;
    int result;
    std::u16string detail;
  };
  const Case cases[] = {
      {u"93.184.216.34 replied in 12.00 ms (port 443)\n", 1, u"93.184.216.34"},
      {u"192.168.1.1 replied in 0.50 ms (port 443)\n", 0, u"192.168.1.1"},
      {u"127.0.0.1 replied in 0.10 ms (port 443)\n", 0, u"127.0.0.1"},
      {u"1921.example replied in 3 ms", 0, u"1921.example"},  // the rule looks at the first three characters only
      {u"10.0.0.2 replied in 1 ms", 1, u"10.0.0.2"},
      {u"No reply from 93.184.216.34 (port 443) within 3000 ms\n", 0,
       u"No reply from 93.184.216.34 (port 443) within 3000 ms\n"},
      {u"", 0, u""},
  };
  for (const Case& c : cases) {
    std::u16string detail;
    EXPECT_EQ(CpingReachable(c.output, &detail), c.result) << platform::Utf16ToUtf8(c.output);
    EXPECT_EQ(detail, c.detail) << platform::Utf16ToUtf8(c.output);
  }
}

class ProbeTest : public ::testing::Test {
 protected:
  // These checks make a tool that was not built fail with a hint instead of as a wrong probe
  // result.
  void SetUp() override {
    ASSERT_TRUE(platform::DefaultEnv()->Exists(ToolFolder() + "/tcping")) << "build the tcping target";
    ASSERT_TRUE(platform::DefaultEnv()->Exists(ToolFolder() + "/cping")) << "build the cping target";
  }
  test_support::ShellSandbox sandbox_;
};

TEST_F(ProbeTest, TcpingToolReportsAnOpenAndAClosedPort) {
  LoopbackPort open_port;
  ASSERT_NE(open_port.port(), 0);
  EXPECT_EQ(ProbeWebServer(ToolFolder(), open_port.host()), 1);
  // For an open port the logged detail is the host and port from the statistics line; for the
  // closed port below it is the tool's output from its start.
  EXPECT_NE(sandbox_.LogText().find("tcping 1, (127.0.0.1:" + std::to_string(open_port.port()) + ")\n"),
            std::string::npos);

  open_port.Close();
  EXPECT_EQ(ProbeWebServer(ToolFolder(), open_port.host()), 0);
  EXPECT_NE(sandbox_.LogText().find("tcping 0, (Probing 127.0.0.1:" + std::to_string(open_port.port()) +
                                    "/tcp - Port is closed"),
            std::string::npos);
}

TEST_F(ProbeTest, CpingToolIsUsedWithoutTcpingAndItsLoopbackReplyCountsAsLocal) {
  // A program folder with cping only.
  test_support::TempDir folder;
  // The link gives a folder where cping is found and tcping is not, which makes the probe fall
  // back to cping.
  ASSERT_EQ(symlink((ToolFolder() + "/cping").c_str(), folder.Join("cping").c_str()), 0);

  LoopbackPort open_port;
  // The port is open and cping gets its reply, but the address begins with 127, so the result is
  // 0. The closed port below gives 0 as well; only the log tells the two apart.
  EXPECT_EQ(ProbeWebServer(folder.path(), open_port.host()), 0);
  EXPECT_NE(sandbox_.LogText().find("cping 0, (127.0.0.1)\n"), std::string::npos);

  open_port.Close();
  EXPECT_EQ(ProbeWebServer(folder.path(), open_port.host()), 0);
  EXPECT_NE(sandbox_.LogText().find("cping 0, (No reply from 127.0.0.1 (port " + std::to_string(open_port.port()) +
                                    "): connection refused"),
            std::string::npos);
}

TEST_F(ProbeTest, NeitherToolMeansNotReachable) {
  test_support::TempDir empty;
  EXPECT_EQ(ProbeWebServer(empty.path(), u"127.0.0.1"), 0);
  // No tool ran, so there is no output and the detail between the brackets is empty.
  EXPECT_NE(sandbox_.LogText().find("cping 0, ()\n"), std::string::npos);
}

// Route tables as the kernel shows them, with or without a default route.
class RouteEnv : public platform::EnvWrapper {
 public:
  explicit RouteEnv(platform::Env* target) : EnvWrapper(target) {}
  // May be changed between two calls; the next read of the route table shows it.
  bool connected = true;
  bool ReadFile(const std::string& path, std::string* bytes) override {
    if (path == "/proc/net/route") {
      *bytes = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
      if (connected) *bytes += "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
      return true;
    }
    // Always empty, so that an IPv6 route of the machine running the test cannot count as a
    // connection.
    if (path == "/proc/net/ipv6_route") {
      bytes->clear();
      return true;
    }
    return EnvWrapper::ReadFile(path, bytes);
  }
};

class WebServerReachableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An answer remembered by an earlier test in this process would keep the probe from running.
    ResetWebServerReachableForTests();
    std::string company = sandbox_.dir().Join("config/Orvane Multimedia Inc.");
    ASSERT_TRUE(platform::DefaultEnv()->CreateFolder(company));
    // The server name holds a blank and something like an option, to show that it is passed on
    // unsplit.
    ASSERT_TRUE(
        platform::DefaultEnv()->WriteFileAtomic(company + "/Quillon.ini", "[Quillon]\nServerName=update.test -x\n"));
    tcping_ = JoinPath(ProgramFolder(), "tcping");
    // An empty file is enough to stand for the tool, as the fake runner supplies its output.
    ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(tcping_, ""));
  }
  void TearDown() override { ResetWebServerReachableForTests(); }

  test_support::ShellSandbox sandbox_;
  // The order of these members matters: routes_ wraps the sandbox's Env and scoped_env_ installs
  // the wrapper. They are destroyed in reverse, so the wrapper is uninstalled before it or its
  // target goes away.
  RouteEnv routes_{&sandbox_.env};
  platform::ScopedEnv scoped_env_{&routes_};
  platform::FakeProcessRunner runner_;
  platform::ScopedProcessRunner scoped_runner_{&runner_};
  std::string tcping_;
};

TEST_F(WebServerReachableTest, ProbesOnceAndRemembers) {
  runner_.AddProgram(tcping_, {"Probing 10.1.2.3:443/tcp - Port is open\n\nPing statistics for 10.1.2.3:443\n"});
  EXPECT_EQ(WebServerReachable(), 1);
  // A second probe would now give 0, so the 1 below can only be the remembered answer; the list of
  // started programs confirms that there was a single run.
  runner_.AddProgram(tcping_, {"Probing 10.1.2.3:443/tcp - No response\n"});
  EXPECT_EQ(WebServerReachable(), 1);
  // The host is one argument, whatever it holds.
  EXPECT_EQ(runner_.started(), (std::vector<std::vector<std::string>>{{tcping_, "-n", "2", "update.test -x"}}));
}

TEST_F(WebServerReachableTest, NoConnectionAnswersZeroWithoutRemembering) {
  routes_.connected = false;
  runner_.AddProgram(tcping_, {"Port is open\n"});
  EXPECT_EQ(WebServerReachable(), 0);
  // Without a default route the tool is not even started.
  EXPECT_TRUE(runner_.started().empty());
  routes_.connected = true;
  // The 0 from before was not kept: once there is a route, the same call probes and gives 1.
  EXPECT_EQ(WebServerReachable(), 1);
  EXPECT_EQ(runner_.started().size(), 1u);
}

}  // namespace
