/*
 * Runs the player as a child whose stdin and stdout are pipes held by the test, and offers
 * loopback helpers for TCP and HTTP. Start spawns the child and reads lines until it names its
 * ports. Command writes one line and takes the next output line as its answer, so commands must go
 * one at a time. Stop asks the child to quit, kills it if it stays too long, and closes the pipes;
 * the destructor relies on it.
 */
#include "tests/support/playersim_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait for ever"; after the deadline it
// becomes a check that returns at once.
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

PlayerSimProcess::~PlayerSimProcess() { Stop(); }

bool PlayerSimProcess::Start(const std::vector<std::string>& args) {
  int in_pipe[2], out_pipe[2];
  // Close-on-exec keeps the test's own pipe ends out of the child. If the child inherited the
  // write end of its stdin, it would never see end of input there.
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not carry close-on-exec, so descriptors 0 and 1 stay open in the
  // child.
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  std::string program = CUEPAD_BINARY_DIR "/cuepad-playersim";
  std::vector<std::string> storage = {program, "--port", "0", "--http-port", "0"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of storage, so storage must not change from here until the spawn.
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  // With the test's copy of the write end closed, read reports end of file once the child is gone.
  close(out_pipe[1]);
  stdin_fd_ = in_pipe[1];
  stdout_fd_ = out_pipe[0];
  if (rc != 0) {
    // A failed spawn leaves the pid unspecified; -1 is the mark for "no child", so Stop will not
    // wait for or signal a stray number.
    pid_ = -1;
    return false;
  }
  std::string line;
  // Lines before the announcement are dropped, and the time limit starts anew for each line.
  while (ReadLine(&line, kPlayerSimWaitMs)) {
    if (line.rfind("listening ", 0) == 0) {
      std::sscanf(line.c_str(), "listening tcp=%d http=%d control=%d", &tcp_port_, &http_port_, &control_port_);
      return tcp_port_ > 0 && http_port_ > 0;
    }
  }
  return false;
}

bool PlayerSimProcess::ReadLine(std::string* line, int timeout_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Buffered text is searched first because one read may bring several lines: after "a\nb\n"
    // this call returns "a", and the next returns "b" without touching the pipe.
    if (std::size_t end = pending_.find('\n'); end != std::string::npos) {
      *line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    pollfd fd{stdout_fd_, POLLIN, 0};
    if (poll(&fd, 1, MsLeft(deadline)) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(stdout_fd_, buffer, sizeof buffer);
    // At end of file or on an error, an unfinished line stays in pending_ and is not returned.
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool PlayerSimProcess::Command(const std::string& line, std::string* answer, int timeout_ms) {
  std::string text = line + "\n";
  if (write(stdin_fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
  return ReadLine(answer, timeout_ms);
}

int PlayerSimProcess::Stop() {
  if (pid_ < 0) return -1;
  std::string answer;
  // The result is ignored: a child that does not answer is dealt with by the deadline below.
  Command("quit", &answer, 2000);
  int status = 0, code = -1;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPlayerSimWaitMs);
  for (;;) {
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A child ended by a signal has no exit code, so it gives -1 as well.
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (done < 0) break;
    if (MsLeft(deadline) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    // With no descriptors to watch, poll serves as a 10 ms sleep between checks.
    pollfd none{-1, 0, 0};
    poll(&none, 0, 10);  // the player is saving nothing; it ends within milliseconds
  }
  // This makes a second Stop, such as the destructor's after an explicit one, return -1 without
  // waiting.
  pid_ = -1;
  close(stdin_fd_);
  close(stdout_fd_);
  stdin_fd_ = stdout_fd_ = -1;
  return code;
}

int ConnectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;  // small requests go out at once, as the client's do
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool HttpGet(int port, const std::string& path, int* status, std::string* body, int timeout_ms) {
  int fd = ConnectLoopback(port);
  if (fd < 0) return false;
  std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // One deadline covers the whole reply. When it passes, whatever has arrived is still parsed
    // below.
    if (poll(&p, 1, MsLeft(deadline)) <= 0) break;
    char buffer[8192];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  std::size_t head_end = reply.find("\r\n\r\n");
  // The starred fields skip the version and do not count as conversions, so "HTTP/1.0 404 Not
  // Found" stores 404 and returns 1.
  if (head_end == std::string::npos || std::sscanf(reply.c_str(), "HTTP/%*d.%*d %d", status) != 1) return false;
  *body = reply.substr(head_end + 4);
  return true;
}

}  // namespace test_support
