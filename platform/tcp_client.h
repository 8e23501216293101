// A blocking TCP client for short one-way streams to a local peer (the debug
// log listener).
//
// Connect waits at most its timeout, so a missing peer never holds up the
// caller for long. Send never raises SIGPIPE (a peer that went away only makes
// Send return false) and gives up after the send timeout when the peer stops
// reading. Hosts are numeric IPv4 addresses; no name lookup is done.
//
// One thread at a time per client; nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class BlockingTcpClient {
 public:
  BlockingTcpClient() = default;
  ~BlockingTcpClient();  // closes
  BlockingTcpClient(const BlockingTcpClient&) = delete;
  BlockingTcpClient& operator=(const BlockingTcpClient&) = delete;

  // Connects to host:port, closing any earlier connection first. Waits at most
  // connect_timeout_ms for the peer; afterwards a Send that makes no progress
  // for send_timeout_ms fails. True when connected.
  bool Connect(const std::string& host, std::uint16_t port, int connect_timeout_ms, int send_timeout_ms);

  // Sends all of bytes. False when not connected or when not every byte went.
  bool Send(std::string_view bytes);

  // Closes the connection, if any.
  void Close();

  bool connected() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
