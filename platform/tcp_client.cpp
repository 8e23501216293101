/*
 * Opens a TCP connection with a limited wait, then writes to it with blocking sends. Connect
 * stores the descriptor in fd_ only at its end, so a failed attempt leaves the client closed, even
 * if it was connected before.
 */
#include "platform/tcp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

BlockingTcpClient::~BlockingTcpClient() { Close(); }

bool BlockingTcpClient::Connect(const std::string& host, std::uint16_t port, int connect_timeout_ms,
                                int send_timeout_ms) {
  Close();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  // Only dotted IPv4 text passes, so "localhost" fails here.
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return false;

  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;

  // Non-blocking connect bounded by poll, then back to blocking for Send.
  int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
  if (rc != 0) {
    if (errno != EINPROGRESS) {
      ::close(fd);
      return false;
    }
    pollfd pfd{fd, POLLOUT, 0};
    do {
      // poll takes a negative timeout as endless, hence the 0.
      rc = ::poll(&pfd, 1, connect_timeout_ms < 0 ? 0 : connect_timeout_ms);
    } while (rc < 0 && errno == EINTR);
    int error = 0;
    socklen_t len = sizeof(error);
    // poll also wakes for a failed connect, so SO_ERROR decides; rc 0 means the time ran out.
    if (rc <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
      ::close(fd);
      return false;
    }
  }
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  if (send_timeout_ms > 0) {
    timeval tv{};
    tv.tv_sec = send_timeout_ms / 1000;
    // 1500 ms becomes 1 s and 500000 us.
    tv.tv_usec = static_cast<suseconds_t>((send_timeout_ms % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
  }
  fd_ = fd;
  return true;
}

bool BlockingTcpClient::Send(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // send may take only part of the bytes. The rest goes in the next turn, so a false result can
    // follow a partly sent text.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void BlockingTcpClient::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Makes a second Close harmless; the number may by then belong to another file.
    fd_ = -1;
  }
}

}  // namespace platform
