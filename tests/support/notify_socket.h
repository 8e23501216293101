// A datagram socket standing for the service manager's end of NOTIFY_SOCKET,
// for tests of what the client tells it.
#pragma once

#include <string>

namespace test_support {

class NotifySocket {
 public:
  // name: a path, or "@..." for the abstract namespace. bound() says whether
  // it could be made.
  explicit NotifySocket(const std::string& name);
  ~NotifySocket();
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;

  bool bound() const { return bound_; }
  // The next datagram; "" when none came within timeout_ms.
  std::string Receive(int timeout_ms);

 private:
  int fd_ = -1;
  bool bound_ = false;
};

}  // namespace test_support
