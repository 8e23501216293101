/*
 * Starts the player program as a child process, learns its ports from the line it prints, and then
 * talks to it over loopback TCP and through the record file. The constructor does the starting and
 * the waiting; a failed start leaves the ports at 0, which ok() reports. Control opens a new
 * connection for each command, and the record is read afresh from disk on each call.
 */
#include "tests/support/player_sim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "platform/env.h"

namespace test_support {

PlayerSim::PlayerSim(std::vector<std::string> args, std::string record_path) : record_path_(std::move(record_path)) {
  std::vector<std::string> argv{std::string(CUEPAD_BINARY_DIR) + "/cuepad-playersim",
                                "--bind",
                                "127.0.0.1",
                                "--port",
                                "0",
                                "--http-port",
                                "0",
                                "--control-port",
                                "0"};
  if (!record_path_.empty()) {
    argv.push_back("--record");
    argv.push_back(record_path_);
  }
  // The caller's options follow the defaults, so one that repeats an option comes later on the
  // command line.
  argv.insert(argv.end(), args.begin(), args.end());
  child_ = platform::DefaultProcessRunner()->Start(argv);
  if (!child_) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  char buf[512];
  while (std::chrono::steady_clock::now() < deadline) {
    // Each read waits at most 200 ms, so the loop gets back to the 30 s deadline even when the
    // child prints nothing.
    const std::int64_t n = child_->ReadOutput(buf, sizeof(buf), 200);
    if (n > 0) output_.append(buf, static_cast<std::size_t>(n));
    if (n == platform::kReadEnd || n == platform::kReadError) break;
    const std::size_t at = output_.find("listening tcp=");
    // Output arrives in arbitrary pieces. Without the wait for the newline, "tcp=40" could be
    // parsed as the whole of "tcp=40123".
    if (at != std::string::npos && output_.find('\n', at) != std::string::npos) {
      int tcp = 0, http = 0, control = 0;
      // Two fields are enough: a line without a usable control port leaves control at 0, and
      // Control then returns "" at once.
      if (std::sscanf(output_.c_str() + at, "listening tcp=%d http=%d control=%d", &tcp, &http, &control) >= 2) {
        tcp_port_ = static_cast<std::uint16_t>(tcp);
        http_port_ = static_cast<std::uint16_t>(http);
        control_port_ = static_cast<std::uint16_t>(control);
      }
      break;
    }
  }
}

PlayerSim::~PlayerSim() {
  if (child_) {
    child_->Kill();
    child_->WaitForExit(platform::kWaitForever, nullptr);
  }
}

std::string PlayerSim::Control(const std::string& command) {
  if (control_port_ == 0) return {};
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {};
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(control_port_);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
    const std::string line = command + "\n";
    // MSG_NOSIGNAL turns a connection closed by the player into a failed send; SIGPIPE would end
    // the test program.
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
      // The 5 s limit applies to each recv, not to the whole answer.
      timeval tv{5, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
      char c;
      while (::recv(fd, &c, 1, 0) == 1 && c != '\n') answer.push_back(c);
    }
  }
  ::close(fd);
  return answer;
}

std::vector<std::string> PlayerSim::RecordLines() const {
  std::string text;
  platform::DefaultEnv()->ReadFile(record_path_, &text);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int PlayerSim::CountRecorded(const std::string& code_name) const {
  int n = 0;
  // The closing quote keeps a code named "Play" from also counting "PlayList". A line counts once
  // however often the key occurs in it.
  const std::string key = "\"name\":\"" + code_name + "\"";
  for (const std::string& line : RecordLines()) n += line.find(key) != std::string::npos ? 1 : 0;
  return n;
}

}  // namespace test_support
