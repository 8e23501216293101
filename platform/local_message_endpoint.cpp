/*
 * Passes small fixed-size messages between processes of one user over a Unix stream socket.
 * SendLocalMessage connects, writes one encoded message and closes. On the other side Listen binds
 * the socket and starts a chain of asynchronous steps: accept, check the peer's user, read one
 * message under a deadline, then call the handler if its id is accepted. The steps share a State
 * that they keep alive themselves, so it can outlive the endpoint. State has no lock, so the
 * endpoint's methods must not run at the same time as the io_context's handlers.
 */
#include "platform/local_message_endpoint.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <asio/buffer.hpp>
#include <asio/io_context.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

using stream = asio::local::stream_protocol;

// Lowest byte first, whatever the machine's own order: 0x0401 goes out as 01 04 00 00.
void PutU32(std::string* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(std::string_view in, std::size_t at) {
  std::uint32_t v = 0;
  // The step through unsigned char matters: a negative char such as 0xFF would otherwise widen to
  // 0xFFFFFFFF and spoil the higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  // The path must be shorter than sun_path, so that a zero from the memset still ends it.
  if (path.empty() || path.size() >= sizeof(addr->sun_path)) return false;
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

}  // namespace

std::string EncodeLocalMessage(const LocalMessage& message) {
  std::string out;
  PutU32(&out, message.message);
  PutU32(&out, message.wparam);
  PutU32(&out, static_cast<std::uint32_t>(message.lparam));
  return out;
}

bool DecodeLocalMessage(std::string_view bytes, LocalMessage* message) {
  // The size is checked first because GetU32 does no bounds check of its own.
  if (bytes.size() != kLocalMessageBytes) return false;
  message->message = GetU32(bytes, 0);
  message->wparam = GetU32(bytes, 4);
  message->lparam = static_cast<std::int32_t>(GetU32(bytes, 8));
  return true;
}

bool ReadPeerUid(int fd, unsigned* uid) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred)) return false;
  *uid = cred.uid;
  return true;
}

// Only the same effective user passes; root gets no exception, so uid 0 is refused by a process
// running as 1000.
bool PeerMayPost(unsigned peer_uid) { return peer_uid == static_cast<unsigned>(::geteuid()); }

bool SendLocalMessage(const std::string& path, const LocalMessage& message) {
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  if (ok) {
    const std::string bytes = EncodeLocalMessage(message);
    std::size_t sent = 0;
    while (ok && sent < bytes.size()) {
      // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that could end the
      // process. Success means the kernel took all the bytes, not that the receiver accepted the
      // message.
      ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) sent += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

struct LocalMessageEndpoint::State : std::enable_shared_from_this<LocalMessageEndpoint::State> {
  State(asio::io_context& io_context, std::vector<std::uint32_t> ids, Handler h, Refusal r)
      : io(io_context), acceptor(io_context), accepted(std::move(ids)), handler(std::move(h)), refusal(std::move(r)) {}

  struct Peer {
    explicit Peer(asio::io_context& io_context) : socket(io_context), deadline(io_context) {}
    stream::socket socket;
    asio::steady_timer deadline;
    std::array<char, kLocalMessageBytes> bytes{};
  };

  asio::io_context& io;
  stream::acceptor acceptor;
  std::vector<std::uint32_t> accepted;
  Handler handler;
  Refusal refusal;
  PeerUidReader uid_reader = ReadPeerUid;
  std::vector<std::shared_ptr<Peer>> peers;
  std::string path;
  bool open = false;

  void Refuse(const std::string& why) {
    if (refusal) refusal(why);
  }

  // Closing the socket and cancelling the timer make the peer's pending operations complete with
  // an error. Their handlers hold the peer, so it stays alive until they have run.
  void Drop(const std::shared_ptr<Peer>& peer) {
    std::error_code ec;
    peer->deadline.cancel();
    peer->socket.close(ec);
    peers.erase(std::remove(peers.begin(), peers.end(), peer), peers.end());
  }

  void Accept() {
    auto self = shared_from_this();
    auto peer = std::make_shared<Peer>(io);
    acceptor.async_accept(peer->socket, [self, peer](const std::error_code& ec) {
      if (!self->open) return;
      if (!ec) self->Admit(peer);
      // Waits for the next connection, even after a failed accept. An aborted accept must not
      // start another: after Close and a new Listen, open is true again and Listen has started its
      // own.
      if (ec != asio::error::operation_aborted) self->Accept();
    });
  }

  void Admit(const std::shared_ptr<Peer>& peer) {
    unsigned uid = 0;
    std::error_code ec;
    // The user is checked before any byte is read, and a refused peer never enters peers.
    if (!uid_reader(peer->socket.native_handle(), &uid)) {
      Refuse("peer credentials unknown");
      peer->socket.close(ec);
      return;
    }
    if (!PeerMayPost(uid)) {
      Refuse("peer of user " + std::to_string(uid) + " refused");
      peer->socket.close(ec);
      return;
    }
    // Peers are appended as they arrive, so the front one has waited longest.
    if (peers.size() >= kMaxLocalPeers) {
      Refuse("too many peers: the oldest waiting one is closed");
      Drop(peers.front());
    }
    peers.push_back(peer);
    auto self = shared_from_this();
    peer->deadline.expires_after(std::chrono::milliseconds(kLocalPeerReadDeadlineMs));
    peer->deadline.async_wait([self, peer](const std::error_code& wec) {
      if (wec || !self->open) return;
      // A timer that has already expired can no longer be cancelled and arrives without an error,
      // so the list tells whether the peer is still waiting.
      if (std::find(self->peers.begin(), self->peers.end(), peer) == self->peers.end()) return;
      self->Refuse("peer sent nothing in time");
      self->Drop(peer);
    });
    // Completes only when the whole array is filled or an error occurs, so a peer that closes
    // early ends up as a short message.
    asio::async_read(peer->socket, asio::buffer(peer->bytes), [self, peer](const std::error_code& rec, std::size_t n) {
      if (!self->open) return;
      self->Drop(peer);
      LocalMessage message;
      if (rec || !DecodeLocalMessage(std::string_view(peer->bytes.data(), n), &message)) {
        self->Refuse("short message");
        return;
      }
      if (std::find(self->accepted.begin(), self->accepted.end(), message.message) == self->accepted.end()) {
        self->Refuse("message " + std::to_string(message.message) + " not accepted");
        return;
      }
      // Comes last, with the peer already dropped and self holding the state, so the handler may
      // close or destroy the endpoint.
      if (self->handler) self->handler(message);
    });
  }

  void CloseAll() {
    if (!open) return;
    // Cleared first, so that handlers still queued return without acting.
    open = false;
    std::error_code ec;
    acceptor.close(ec);
    for (auto& peer : peers) {
      peer->deadline.cancel();
      peer->socket.close(ec);
    }
    peers.clear();
    struct stat st;
    if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
    path.clear();
  }
};

LocalMessageEndpoint::LocalMessageEndpoint(asio::io_context& io, std::vector<std::uint32_t> accepted, Handler handler,
                                           Refusal refusal)
    : state_(std::make_shared<State>(io, std::move(accepted), std::move(handler), std::move(refusal))) {}

LocalMessageEndpoint::~LocalMessageEndpoint() { Close(); }

void LocalMessageEndpoint::SetPeerUidReader(PeerUidReader reader) { state_->uid_reader = std::move(reader); }

bool LocalMessageEndpoint::Listen(const std::string& path) {
  Close();
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return false;
  struct stat st;
  // A socket left by an earlier run would make bind fail, so it is removed. Anything else at the
  // path is kept and Listen fails.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return false;
    ::unlink(path.c_str());
  }
  std::error_code ec;
  stream::acceptor& acceptor = state_->acceptor;
  acceptor.open(stream(), ec);
  if (ec) return false;
  acceptor.bind(stream::endpoint(path), ec);
  // The runtime folder is the user's own already; the socket is closed to
  // others as well.
  if (!ec && ::chmod(path.c_str(), 0600) != 0) ec = std::error_code(errno, std::generic_category());
  // Connections are refused until listen, so the mode is already 0600 when the first one can
  // arrive.
  if (!ec) acceptor.listen(static_cast<int>(kMaxLocalPeers), ec);
  if (ec) {
    acceptor.close(ec);
    return false;
  }
  state_->path = path;
  state_->open = true;
  state_->Accept();
  return true;
}

void LocalMessageEndpoint::Close() { state_->CloseAll(); }

}  // namespace platform
