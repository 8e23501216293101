/*
 * Runs the simulated player's link connections, control connections and standard input on one
 * thread around a single poll loop. Bytes from a link are reassembled into packets, the link's
 * session answers them, and Send cuts each answer into pieces that wait in the link's own queue
 * until their delay has passed and the socket has room. Control lines go to the control channel,
 * which can call back into Broadcast and DropAll. A closed link or control connection is only
 * marked dead during a turn; Run removes it at the end, so indexes and pointers hold until then.
 * Listen must succeed before Run can accept links.
 */
#include "tools/cuepad-playersim/link_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace playersim {
namespace {

// Longest wait of one poll turn, so a stop flag set between turns is seen.
constexpr int kPollCapMs = 200;
// Longest control command line kept before it is cut off.
constexpr std::size_t kMaxControlLine = 64 * 1024;
constexpr int kListenBacklog = 16;

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

int ListenOn(const std::string& host, int port, int* bound_port, std::string* error) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    *error = "not an IPv4 address: " + host;
    return -1;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  int one = 1;
  // Lets a restarted player bind its port again while connections of the previous run are still in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, kListenBacklog) != 0) {
    *error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  // With port 0 the kernel picks the port, so the real one has to be read back from the socket.
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *bound_port = ntohs(address.sin_port);
  // The accept loops run until accept4 fails, so a blocking listener would hang the whole server
  // once its backlog was empty.
  SetNonBlocking(fd);
  return fd;
}

}  // namespace

// One random generator serves the fault modes of all links, so the cuts can depend on the order in
// which packets are sent across links as well as on the seed.
LinkServer::LinkServer(PlayerWorld* world, PacketRecord* record, std::uint64_t seed)
    : world_(world), record_(record), control_(world, this), random_(seed) {}

LinkServer::~LinkServer() {
  for (auto& link : links_) {
    if (!link->dead) close(link->fd);
  }
  for (auto& connection : controls_) close(connection->fd);
  if (listen_fd_ >= 0) close(listen_fd_);
  if (control_fd_ >= 0) close(control_fd_);
}

bool LinkServer::Listen(const std::string& host, int port, std::string* error) {
  listen_fd_ = ListenOn(host, port, &port_, error);
  return listen_fd_ >= 0;
}

// Binds to loopback only, so control commands over a socket can come only from this machine.
bool LinkServer::ListenControl(int port, std::string* error) {
  control_fd_ = ListenOn("127.0.0.1", port, &control_port_, error);
  return control_fd_ >= 0;
}

void LinkServer::Accept() {
  for (;;) {
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // Each piece the fault modes cut must leave as its own segment.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto link = std::make_unique<Link>(fd, next_id_++, world_);
    record_->Event(link->id, "connect", {});
    links_.push_back(std::move(link));
  }
}

void LinkServer::AcceptControl() {
  for (;;) {
    int fd = accept4(control_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    controls_.push_back(std::make_unique<ControlConnection>(ControlConnection{fd, {}, {}}));
  }
}

// Queues a packet without writing to the socket. The count is raised first because ShapeOutgoing
// numbers packets from 1: with wrong_magic = 1 the first packet on this link is the corrupted one.
// Broadcast packets count towards the same number.
void LinkServer::Send(Link* link, std::string packet) {
  if (link->dead) return;
  ++link->sent;
  for (OutgoingPiece& piece : ShapeOutgoing(world_->faults, std::move(packet), link->sent, &random_)) {
    link->out.push_back(std::move(piece));
  }
}

void LinkServer::Broadcast(const std::string& packet) {
  for (auto& link : links_) Send(link.get(), packet);
}

std::size_t LinkServer::DropAll() {
  std::size_t n = 0;
  for (auto& link : links_) {
    if (!link->dead) {
      CloseLink(link.get(), "drop");
      ++n;
    }
  }
  return n;
}

// Records the close once, since later calls find the link dead and return. The descriptor number
// may be reused by the system after close, so nothing may touch link->fd once dead is set.
void LinkServer::CloseLink(Link* link, const char* reason) {
  if (link->dead) return;
  CJsonWriter fields;
  fields.Key("reason").String(reason);
  record_->Event(link->id, "close", fields);
  shutdown(link->fd, SHUT_RDWR);
  close(link->fd);
  link->dead = true;
}

void LinkServer::ReadLink(Link* link) {
  char buffer[kReadSize];
  ssize_t n = recv(link->fd, buffer, sizeof buffer, 0);
  if (n == 0) return CloseLink(link, "peer");
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    return CloseLink(link, "error");
  }
  // TCP keeps no packet borders: one read may end inside a packet or hold several, so the
  // reassembler keeps the rest and the loop below takes out what is complete.
  link->reassembler.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  CStreamReassembler::Item item;
  while (!link->dead && link->reassembler.Next(&item)) {
    CJsonWriter fields;
    if (item.kind == CStreamReassembler::ItemKind::kBadMagic) {
      fields.Key("dropped").Int(static_cast<long long>(item.dropped_bytes));
      record_->Event(link->id, "bad_magic", fields);
      continue;
    }
    if (item.kind == CStreamReassembler::ItemKind::kOversized) {
      fields.Key("code").Int(static_cast<long long>(item.code));
      fields.Key("declared_length").Int(static_cast<long long>(item.declared_length));
      fields.Key("dropped").Int(static_cast<long long>(item.dropped_bytes));
      record_->Event(link->id, "oversized", fields);
      continue;
    }
    // Only whole packets count towards close_after; bad-magic and oversized items have already
    // gone round the loop.
    ++link->received;
    std::vector<std::string> replies = link->session.Handle(item.packet, &fields);
    // Recorded after Handle, which gets the fields to add to, and before the close-after check, so
    // the packet that triggers the close is still in the record. With close_after = 3 the third
    // packet is handled and recorded, but its replies are not sent.
    record_->Packet(link->id, item.packet, fields);
    if (world_->faults.close_after != 0 && link->received >= world_->faults.close_after) {
      return CloseLink(link, "close-after");
    }
    for (std::string& reply : replies) Send(link, std::move(reply));
  }
}

// Tells whether the front piece may be written now; if it must still wait, lowers *wait_ms so that
// poll wakes in time for it.
bool LinkServer::FrontReady(const Link& link, Clock::time_point now, int* wait_ms) const {
  if (link.out.empty()) return false;
  // A piece already begun has served its delay; only its remaining bytes are left to send.
  if (link.front_written > 0) return true;
  auto due = link.last_write + std::chrono::milliseconds(link.out.front().delay_ms);
  if (due <= now) return true;
  // The cast drops fractions, so one is added to avoid waking too early: 9.4 ms left becomes 9 + 1
  // = 10.
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
  *wait_ms = std::min(*wait_ms, static_cast<int>(wait));
  return false;
}

void LinkServer::WriteLink(Link* link) {
  int ignored = kPollCapMs;
  // One piece per turn: every piece is its own write, so the splitting and
  // the drip reach the wire as they were cut.
  if (!FrontReady(*link, Clock::now(), &ignored)) return;
  const std::string& bytes = link->out.front().bytes;
  // MSG_NOSIGNAL turns a write to a vanished peer into an error return; otherwise SIGPIPE would
  // end the process.
  ssize_t n = send(link->fd, bytes.data() + link->front_written, bytes.size() - link->front_written, MSG_NOSIGNAL);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    return CloseLink(link, "error");
  }
  link->front_written += static_cast<std::size_t>(n);
  if (link->front_written == bytes.size()) {
    link->out.pop_front();
    link->front_written = 0;
    // The next piece's delay runs from the moment this one was completely handed to the socket,
    // not from its first byte.
    link->last_write = Clock::now();
  }
}

// Runs each complete line and leaves an unfinished tail for the next read: "links\nhelp\nqu" runs
// two commands and keeps "qu". The length limit is therefore tested against the tail alone.
void LinkServer::RunLines(std::string* buffer, std::string* answers) {
  std::size_t end;
  while ((end = buffer->find('\n')) != std::string::npos) {
    std::string answer = control_.Execute(std::string_view(*buffer).substr(0, end));
    buffer->erase(0, end + 1);
    if (!answer.empty()) *answers += answer + "\n";
  }
  if (buffer->size() > kMaxControlLine) {
    buffer->clear();
    *answers += "error: line too long\n";
  }
}

void LinkServer::ReadControl(ControlConnection* connection) {
  char buffer[4096];
  ssize_t n = recv(connection->fd, buffer, sizeof buffer, 0);
  if (n <= 0) {
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // Only marked here; Run closes the descriptor when it removes the connection.
    connection->dead = true;
    return;
  }
  connection->in.append(buffer, static_cast<std::size_t>(n));
  RunLines(&connection->in, &connection->out);
}

void LinkServer::ReadStdin() {
  char buffer[4096];
  // Standard input is not switched to non-blocking here, so this is called only after poll reports
  // it, and reads once.
  ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) {
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    stdin_open_ = false;  // end of input: the player carries on without it
    return;
  }
  stdin_buffer_.append(buffer, static_cast<std::size_t>(n));
  std::string answers;
  RunLines(&stdin_buffer_, &answers);
  std::fputs(answers.c_str(), stdout);
  std::fflush(stdout);
}

void LinkServer::Run(const std::atomic<bool>* stop) {
  while (!quit_ && !stop->load()) {
    std::vector<pollfd> fds;
    fds.push_back({listen_fd_, POLLIN, 0});
    // poll ignores negative descriptors, so an absent control listener or ended input keeps its
    // slot and links start at index 3.
    fds.push_back({control_fd_, POLLIN, 0});
    fds.push_back({stdin_open_ ? STDIN_FILENO : -1, POLLIN, 0});
    const std::size_t polled_links = links_.size(), polled_controls = controls_.size();
    int timeout = kPollCapMs;
    Clock::time_point now = Clock::now();
    for (auto& link : links_) {
      short events = POLLIN;
      // Room to write is asked for only when a piece is due. An idle socket is nearly always
      // writable, so asking earlier would make poll return at once and spin through the delay.
      if (FrontReady(*link, now, &timeout)) events |= POLLOUT;
      fds.push_back({link->fd, events, 0});
    }
    for (auto& connection : controls_) {
      short events = POLLIN;
      if (!connection->out.empty()) events |= POLLOUT;
      fds.push_back({connection->fd, events, 0});
    }
    // After an interrupting signal every revents is still 0, so the turn does no work and the loop
    // tests the stop flag again.
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;

    if (fds[0].revents & POLLIN) Accept();
    if (fds[1].revents & POLLIN) AcceptControl();
    if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) ReadStdin();
    std::size_t at = 3;
    // Links and control connections accepted in this turn were not polled.
    for (std::size_t i = 0; i < polled_links; ++i, ++at) {
      Link* link = links_[i].get();
      // A command run from standard input earlier in this turn may have dropped the link, and its
      // descriptor is then closed.
      if (link->dead) continue;
      const bool read = (fds[at].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      if (read) ReadLink(link);
      // An answer to what was just read goes out in this turn (the socket
      // takes it unless full; then the next turn polls for room), so a
      // request costs the client one round trip and no extra turn here.
      if (!link->dead && (read || (fds[at].revents & POLLOUT))) WriteLink(link);
    }
    for (std::size_t i = 0; i < polled_controls; ++i, ++at) {
      ControlConnection* connection = controls_[i].get();
      if (fds[at].revents & (POLLIN | POLLHUP | POLLERR)) ReadControl(connection);
      // An answer made by the read just above usually leaves in the next turn, as POLLOUT was
      // requested only if output was already waiting. A partial send keeps the unsent rest.
      if (!connection->dead && (fds[at].revents & POLLOUT) && !connection->out.empty()) {
        ssize_t n = send(connection->fd, connection->out.data(), connection->out.size(), MSG_NOSIGNAL);
        if (n > 0)
          connection->out.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
          connection->dead = true;
      }
    }
    // Removal waits until both loops are done, because they pair links_ and controls_ with fds by
    // position.
    std::erase_if(links_, [](const std::unique_ptr<Link>& link) { return link->dead; });
    std::erase_if(controls_, [](const std::unique_ptr<ControlConnection>& c) {
      if (c->dead) close(c->fd);
      return c->dead;
    });
  }
}

}  // namespace playersim
