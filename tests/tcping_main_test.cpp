// tcping's command line: the options and operands it takes, and exit code 2
// for anything else, against a closed port of loopback (nothing listens on
// the port a socket just let go of).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/cuepad_client.h"

namespace {

int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
  socklen_t size = sizeof at;
  getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
  close(fd);
  return ntohs(at.sin_port);
}

TEST(TcpingTest, TakesItsOptionsAndOperandsAndRefusesTheRest) {
  const std::string port = std::to_string(ClosedPort());
  struct Case {
    std::vector<std::string> args;
    int code;  // 1: every probe failed (the line was taken), 2: refused
  };
  const std::vector<Case> cases = {
      {{"-n", "1", "-w", "200", "127.0.0.1", port}, 1},
      {{"-n", "1", "127.0.0.1:" + port}, 1},
      {{"-i", "0", "-n", "2", "127.0.0.1:" + port}, 1},
      {{}, 2},
      {{"-n"}, 2},
      {{"-n", "0", "127.0.0.1"}, 2},
      {{"-n", "x", "127.0.0.1"}, 2},
      {{"-w", "600001", "127.0.0.1"}, 2},
      {{"-x", "127.0.0.1"}, 2},
      {{"-n", "1", "127.0.0.1", port, "9"}, 2},
      {{"-n", "1", "127.0.0.1", "70000"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {CUEPAD_BINARY_DIR "/tcping"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    auto child = platform::DefaultProcessRunner()->Start(argv);
    ASSERT_NE(child, nullptr);
    std::string output;
    EXPECT_EQ(test_support::FinishChild(child.get(), &output, 20000), c.code) << output;
    const char* expected = c.code == 2 ? "usage: tcping" : "Port is closed";
    EXPECT_NE(output.find(expected), std::string::npos) << output;
  }
}

}  // namespace
