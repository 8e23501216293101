// Window messages from other programs of the same user: a Unix stream socket
// in the user's runtime folder (runtime_folder.h) that takes one small message
// per connection and hands it to the window thread.
//
// A message on the wire is 12 bytes, little-endian: the message number (u32),
// wParam (u32) and lParam (i32). The endpoint passes on only the message
// numbers it was told to accept, and only from a peer whose user id (the
// kernel's SO_PEERCRED) is this process's own; every other peer is closed
// without reading. The socket file itself is made readable and writable by
// the user alone.
//
// Created on a WindowLoop's io_context: the handler and the refusal reporter
// run from that loop's turns. Loop thread only; nothing throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace asio {
class io_context;
}

namespace platform {

inline constexpr std::size_t kLocalMessageBytes = 12;
// Connections held at once while their message has not arrived. A peer gets
// kLocalPeerReadDeadlineMs to send its message and is closed after; when all
// places are taken, the oldest waiting peer makes room for the newcomer, so
// idle peers never lock a sender out.
inline constexpr std::size_t kMaxLocalPeers = 64;
inline constexpr int kLocalPeerReadDeadlineMs = 1000;

struct LocalMessage {
  std::uint32_t message = 0;
  std::uint32_t wparam = 0;
  std::int32_t lparam = 0;
};

std::string EncodeLocalMessage(const LocalMessage& message);
// False unless bytes is exactly kLocalMessageBytes long.
bool DecodeLocalMessage(std::string_view bytes, LocalMessage* message);

// The user id of the process at the other end of a connected Unix socket.
using PeerUidReader = std::function<bool(int fd, unsigned* uid)>;
bool ReadPeerUid(int fd, unsigned* uid);  // SO_PEERCRED
// Whether a peer of that user may post to this process: only the same user.
bool PeerMayPost(unsigned peer_uid);

// Sends one message to the endpoint at path and closes. False when nothing
// listens there or the message could not be written.
bool SendLocalMessage(const std::string& path, const LocalMessage& message);

class LocalMessageEndpoint {
 public:
  using Handler = std::function<void(const LocalMessage&)>;
  // Why a peer or a message was turned away, for the caller's log.
  using Refusal = std::function<void(const std::string& why)>;

  LocalMessageEndpoint(asio::io_context& io, std::vector<std::uint32_t> accepted, Handler handler,
                       Refusal refusal = {});
  ~LocalMessageEndpoint();  // closes and removes the socket file
  LocalMessageEndpoint(const LocalMessageEndpoint&) = delete;
  LocalMessageEndpoint& operator=(const LocalMessageEndpoint&) = delete;

  // Listens at path. A socket file left there by an earlier run is replaced
  // (the caller holds the single-instance lock, so no running copy owns it);
  // anything else at path is left alone and the call fails.
  bool Listen(const std::string& path);
  void Close();

  // Tests: where the peer's user id comes from.
  void SetPeerUidReader(PeerUidReader reader);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
