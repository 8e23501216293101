// A non-blocking TCP client socket whose events arrive on the window thread:
// the connect result, received bytes and the peer's close.
//
// Created on a WindowLoop's io_context; every event handler runs from that
// loop's turns (WindowLoop::RunOnce). The object may be destroyed at any time
// on the loop's thread: events still on their way are then dropped.
//
// Connect starts the connection and returns at once; WaitConnected lets the
// caller wait a bounded time for it; OnConnect reports the outcome in a later
// turn in every case: also when the connect completed at once, and also when it
// failed at once (a name that cannot be looked up, a refusal), so the owner
// learns every outcome the same way. After a
// successful connect the socket reads continuously; each read's bytes go to
// OnReceive. OnClose comes once, when the peer ends the stream or the link
// fails; a Close of our own reports nothing. Send queues the bytes and writes
// them in order, each at once (no Nagle delay: TCP_NODELAY). Host names are looked up (blocking; "localhost" is
// answered from the hosts file), IPv4 only.
//
// Loop thread only; nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace asio {
class io_context;
}

namespace platform {

class AsyncTcpSocketEvents {
 public:
  virtual ~AsyncTcpSocketEvents() = default;
  // error 0: connected.
  virtual void OnConnect(int error) = 0;
  virtual void OnReceive(std::string_view bytes) = 0;
  // error 0: the peer ended the stream in order.
  virtual void OnClose(int error) = 0;
};

enum class ConnectStart {
  kCompleted,  // connected at once
  kPending,    // under way; OnConnect will tell
  kFailed,     // could not be started (no such host, no socket)
};

class AsyncTcpSocket {
 public:
  AsyncTcpSocket(asio::io_context& io, AsyncTcpSocketEvents* events);
  ~AsyncTcpSocket();  // closes
  AsyncTcpSocket(const AsyncTcpSocket&) = delete;
  AsyncTcpSocket& operator=(const AsyncTcpSocket&) = delete;

  // Starts connecting to host:port, closing any earlier connection. *error
  // (may be null) is the errno of a kFailed start.
  ConnectStart Connect(const std::string& host, std::uint16_t port, int* error);

  // Waits up to timeout_ms for a pending connect to finish (either way).
  // True when it finished; *waited_ms (may be null) is the time waited.
  bool WaitConnected(int timeout_ms, int* waited_ms);

  // Queues bytes for sending. False when not connected.
  bool Send(std::string_view bytes);

  // Ends our sending direction (the peer reads the end of the stream).
  void ShutdownSend();

  // Closes without any event.
  void Close();

  bool connected() const;
  // Filled on a successful connect; empty / 0 otherwise.
  std::string peer_address() const;
  std::uint16_t peer_port() const;
  // This end's address of the connection (getsockname): the machine's
  // address on the network that reaches the peer. Empty when not connected.
  std::string local_address() const;

 private:
  ConnectStart FailLater(int error_code, int* error);

  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
