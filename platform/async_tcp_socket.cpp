/*
 * Runs a TCP client connection on an asio io_context and hands its events to one handler object.
 * Connect resolves the host and starts the attempt; its outcome reaches ReportConnect or
 * FailLater's posted handler, which call OnConnect. A successful connect starts a read loop that
 * feeds OnReceive until ReportClose ends it, while Send feeds a queue drained by one write at a
 * time. Pending handlers share ownership of State and compare the generation they captured with
 * the current one, so events of a closed connection are discarded.
 */
#include "platform/async_tcp_socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <asio/buffer.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <cerrno>
#include <chrono>
#include <deque>
#include <vector>

namespace platform {

namespace {
// One read takes whatever the kernel holds, up to this: a burst of replies
// arrives in few reads.
constexpr std::size_t kReadBufferSize = 64 * 1024;
}  // namespace

// Held by shared_ptr because a pending handler can run after the AsyncTcpSocket is gone; the self
// captured in each handler keeps the buffers and the socket alive until then.
struct AsyncTcpSocket::State : std::enable_shared_from_this<AsyncTcpSocket::State> {
  State(asio::io_context& io_context, AsyncTcpSocketEvents* handler)
      : io(io_context), socket(io_context), events(handler) {}

  asio::io_context& io;
  asio::ip::tcp::socket socket;
  AsyncTcpSocketEvents* events;  // null once closed by us
  // Each connection gets a new generation; handlers of an older one do nothing.
  unsigned generation = 0;
  bool connected = false;
  // Limits OnClose to one per connection; Connect clears it, CloseSocket leaves it alone.
  bool close_reported = false;
  std::string peer_address;
  std::uint16_t peer_port = 0;
  std::string local_address;
  std::vector<char> buffer = std::vector<char>(kReadBufferSize);
  // The front string stays in place while it is being written: appending to a deque does not move
  // its existing elements.
  std::deque<std::string> out;
  bool writing = false;

  void CloseSocket() {
    std::error_code ec;
    socket.close(ec);
    // Closing makes pending operations complete with an error; the new generation keeps their
    // handlers from reporting it or touching the next connection.
    ++generation;
    connected = false;
    peer_address.clear();
    peer_port = 0;
    local_address.clear();
    out.clear();
    writing = false;
  }

  void ReportConnect(unsigned gen) {
    if (gen != generation || events == nullptr) return;
    int error = 0;
    socklen_t len = sizeof(error);
    // A socket turns writable whether the connect succeeded or failed, so the outcome is read from
    // SO_ERROR.
    if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    if (error == 0) {
      std::error_code ec;
      // Reading SO_ERROR also clears it, so 0 alone does not prove a connection; a socket without
      // a peer fails here and is reported as an error.
      const auto peer = socket.remote_endpoint(ec);
      if (ec) {
        error = ec.value() != 0 ? ec.value() : ENOTCONN;
      } else {
        connected = true;
        peer_address = peer.address().to_string(ec);
        peer_port = peer.port();
        const auto local = socket.local_endpoint(ec);
        if (!ec) local_address = local.address().to_string(ec);
        // Requests are small and each waits for its answer: they go out at
        // once instead of waiting for the acknowledgement of the last one.
        socket.set_option(asio::ip::tcp::no_delay(true), ec);
      }
    }
    if (error != 0) {
      std::error_code ec;
      socket.close(ec);
    }
    AsyncTcpSocketEvents* handler = events;
    handler->OnConnect(error);
    // OnConnect may have closed, reconnected or destroyed the owner; each of these changes the
    // generation, and then no read may start here.
    if (error == 0 && gen == generation) StartRead(gen);
  }

  void StartRead(unsigned gen) {
    auto self = shared_from_this();
    socket.async_read_some(asio::buffer(buffer), [self, gen](const std::error_code& ec, std::size_t n) {
      if (gen != self->generation || self->events == nullptr) return;
      if (!ec && n > 0) {
        // The view points into the shared buffer, which the next read overwrites, so it is valid
        // only during the call. The next read starts after the handler returns.
        self->events->OnReceive(std::string_view(self->buffer.data(), n));
        if (gen == self->generation && self->events != nullptr) self->StartRead(gen);
        return;
      }
      // An orderly end by the peer becomes 0, other failures keep their code, and a failure
      // without a code becomes EIO.
      self->ReportClose(ec == asio::error::eof ? 0 : (ec.value() != 0 ? ec.value() : EIO));
    });
  }

  void ReportClose(int error) {
    if (close_reported) return;
    close_reported = true;
    connected = false;
    std::error_code ignored;
    socket.close(ignored);
    ++generation;
    if (events != nullptr) events->OnClose(error);
  }

  // Runs one write at a time, since overlapping async_write calls could interleave their bytes.
  // Each completion removes the front string and starts the next.
  void StartWrite() {
    if (writing || out.empty()) return;
    writing = true;
    auto self = shared_from_this();
    const unsigned gen = generation;
    asio::async_write(socket, asio::buffer(out.front()), [self, gen](const std::error_code& ec, std::size_t) {
      if (gen != self->generation) return;
      self->writing = false;
      if (ec) return;  // the read side reports the failure
      self->out.pop_front();
      self->StartWrite();
    });
  }
};

AsyncTcpSocket::AsyncTcpSocket(asio::io_context& io, AsyncTcpSocketEvents* events)
    : state_(std::make_shared<State>(io, events)) {}

AsyncTcpSocket::~AsyncTcpSocket() {
  Close();
  state_->events = nullptr;
}

ConnectStart AsyncTcpSocket::Connect(const std::string& host, std::uint16_t port, int* error) {
  State& s = *state_;
  s.CloseSocket();
  s.close_reported = false;
  if (error != nullptr) *error = 0;

  std::error_code ec;
  asio::ip::tcp::resolver resolver(s.io);
  const auto results =
      resolver.resolve(asio::ip::tcp::v4(), host, std::to_string(port), asio::ip::resolver_base::numeric_service, ec);
  if (ec || results.empty()) return FailLater(EHOSTUNREACH, error);
  const asio::ip::tcp::endpoint endpoint = results.begin()->endpoint();

  s.socket.open(asio::ip::tcp::v4(), ec);
  if (!ec) s.socket.non_blocking(true, ec);
  if (ec) {
    // Must come before FailLater, which captures the current generation; closing afterwards would
    // make its posted OnConnect look stale and drop it.
    s.CloseSocket();
    return FailLater(ec.value() != 0 ? ec.value() : EIO, error);
  }
  s.socket.connect(endpoint, ec);
  const unsigned gen = s.generation;
  auto self = state_;
  if (!ec) {
    // Posted rather than called, so OnConnect does not run inside Connect, before the caller has
    // the return value.
    asio::post(s.io, [self, gen] { self->ReportConnect(gen); });
    return ConnectStart::kCompleted;
  }
  if (ec == asio::error::would_block || ec == asio::error::in_progress || ec == asio::error::try_again) {
    s.socket.async_wait(asio::ip::tcp::socket::wait_write, [self, gen](const std::error_code& wait_ec) {
      if (wait_ec == asio::error::operation_aborted) return;
      self->ReportConnect(gen);
    });
    return ConnectStart::kPending;
  }
  if (error != nullptr) *error = ec.value();
  // A connect refused at once still reports through OnConnect, as a pending
  // one would.
  s.socket.async_wait(asio::ip::tcp::socket::wait_write, [self, gen](const std::error_code& wait_ec) {
    if (wait_ec == asio::error::operation_aborted) return;
    self->ReportConnect(gen);
  });
  return ConnectStart::kFailed;
}

ConnectStart AsyncTcpSocket::FailLater(int error_code, int* error) {
  if (error != nullptr) *error = error_code;
  auto self = state_;
  const unsigned gen = self->generation;
  asio::post(self->io, [self, gen, error_code] {
    if (gen != self->generation || self->events == nullptr) return;
    self->events->OnConnect(error_code);
  });
  return ConnectStart::kFailed;
}

// Only polls the descriptor and runs no handlers, so connected() stays false until the loop
// delivers the result. A failed connect also counts as finished. With a timeout of 0 or less, or a
// closed socket, it returns false without polling.
bool AsyncTcpSocket::WaitConnected(int timeout_ms, int* waited_ms) {
  const auto start = std::chrono::steady_clock::now();
  pollfd fd{};
  fd.fd = state_->socket.native_handle();
  fd.events = POLLOUT;
  int rc = 0;
  if (fd.fd >= 0) {
    for (;;) {
      const int elapsed = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
      // Recomputed on each pass so that signals do not extend the wait: interrupted after 50 ms of
      // 200, the next poll gets 150.
      const int left = timeout_ms - elapsed;
      if (left <= 0) break;
      rc = ::poll(&fd, 1, left);
      if (rc >= 0 || errno != EINTR) break;
    }
  }
  if (waited_ms != nullptr) {
    *waited_ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  }
  return rc > 0;
}

// True means the bytes were copied into the queue, not that they were sent. It already works
// inside OnConnect, because connected is set before that call.
bool AsyncTcpSocket::Send(std::string_view bytes) {
  State& s = *state_;
  if (!s.connected) return false;
  s.out.emplace_back(bytes);
  s.StartWrite();
  return true;
}

void AsyncTcpSocket::ShutdownSend() {
  std::error_code ec;
  state_->socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
}

void AsyncTcpSocket::Close() { state_->CloseSocket(); }

bool AsyncTcpSocket::connected() const { return state_->connected; }
std::string AsyncTcpSocket::peer_address() const { return state_->peer_address; }
std::uint16_t AsyncTcpSocket::peer_port() const { return state_->peer_port; }
std::string AsyncTcpSocket::local_address() const { return state_->local_address; }

}  // namespace platform
