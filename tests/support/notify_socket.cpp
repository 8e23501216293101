/*
 * Binds one Unix datagram socket in the constructor and reads it a datagram at a time through
 * Receive. A failed step leaves bound_ false, which makes Receive return at once without polling.
 */
#include "tests/support/notify_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace test_support {

NotifySocket::NotifySocket(const std::string& name) {
  sockaddr_un address{};
  if (name.size() < 2 || name.size() >= sizeof(address.sun_path)) return;
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.data(), name.size());
  if (name[0] == '@') address.sun_path[0] = '\0';
  // The length covers exactly the name's bytes, since an abstract name includes every byte within
  // it, zeros too: "@ab" gives the offset plus 3.
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

NotifySocket::~NotifySocket() {
  if (fd_ >= 0) ::close(fd_);
}

std::string NotifySocket::Receive(int timeout_ms) {
  if (!bound_) return {};
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) != 1) return {};
  char buf[512];
  const ssize_t n = ::recv(fd_, buf, sizeof(buf), 0);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace test_support
