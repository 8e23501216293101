// Runs the built cuepad-playersim for a test: on ephemeral loopback ports,
// with its stdin as the control channel, ended with the test.
//
//   test_support::PlayerSimProcess sim;
//   ASSERT_TRUE(sim.Start({"--songs", "50"}));
//   int fd = test_support::ConnectLoopback(sim.tcp_port());
//   std::string answer;
//   sim.Command("notice Hello", &answer);   // "ok notice"
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

inline constexpr int kPlayerSimWaitMs = 10000;

class PlayerSimProcess {
 public:
  PlayerSimProcess() = default;
  ~PlayerSimProcess();
  PlayerSimProcess(const PlayerSimProcess&) = delete;
  PlayerSimProcess& operator=(const PlayerSimProcess&) = delete;

  // Starts the player with "--port 0 --http-port 0" plus args and waits for
  // its "listening" line. A "--port N" or "--http-port N" in args wins (the
  // player takes an option's last value): a second player on a first one's
  // ports. False when it does not start or does not say so.
  bool Start(const std::vector<std::string>& args);

  // Sends one control command and waits for its answer line.
  bool Command(const std::string& line, std::string* answer, int timeout_ms = kPlayerSimWaitMs);

  // Ends the player ("quit", then SIGKILL if it lingers); its exit code, or
  // -1 when it did not end by itself.
  int Stop();

  int tcp_port() const { return tcp_port_; }
  int http_port() const { return http_port_; }
  // The control socket's port when started with "--control-port 0", else 0.
  int control_port() const { return control_port_; }

 private:
  bool ReadLine(std::string* line, int timeout_ms);

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  std::string pending_;
  int tcp_port_ = 0;
  int http_port_ = 0;
  int control_port_ = 0;
};

// A blocking TCP connection to 127.0.0.1:port, or -1.
int ConnectLoopback(int port);

// A GET over a plain socket (HTTP/1.0, the server closes). Fills the status
// code and the body; false when nothing sensible came back in time.
bool HttpGet(int port, const std::string& path, int* status, std::string* body, int timeout_ms = kPlayerSimWaitMs);

}  // namespace test_support
