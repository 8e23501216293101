// The player's TCP side: accepts links from clients (port 3838 unless told
// otherwise), cuts what each sends into packets, records them, answers
// through a PlayerSession and writes the answers as the fault modes shape
// them. It also serves the control channel: stdin and, when asked for, local
// control connections. Everything runs on one thread in one poll() loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/sample_catalogue.h"
#include "link/stream_reassembler.h"
#include "tools/cuepad-playersim/control_channel.h"
#include "tools/cuepad-playersim/fault_modes.h"
#include "tools/cuepad-playersim/packet_record.h"
#include "tools/cuepad-playersim/player_session.h"
#include "tools/cuepad-playersim/player_world.h"

namespace playersim {

// Bytes read from a link at a time (a request is a few dozen bytes).
inline constexpr std::size_t kReadSize = 8192;

class LinkServer : public LinkControl {
 public:
  LinkServer(PlayerWorld* world, PacketRecord* record, std::uint64_t seed);
  ~LinkServer() override;
  LinkServer(const LinkServer&) = delete;
  LinkServer& operator=(const LinkServer&) = delete;

  // Listens for links on host:port (0 = any free port).
  bool Listen(const std::string& host, int port, std::string* error);
  // Listens for control connections on 127.0.0.1:port (0 = any free port).
  bool ListenControl(int port, std::string* error);
  // Reads control commands from stdin as well (answers go to stdout).
  void UseStdin() { stdin_open_ = true; }

  int port() const { return port_; }
  int control_port() const { return control_port_; }

  // Serves until Quit() or until *stop becomes true (a signal handler's flag).
  void Run(const std::atomic<bool>* stop);

  // LinkControl.
  void Broadcast(const std::string& packet) override;
  std::size_t DropAll() override;
  std::size_t LinkCount() const override { return links_.size(); }
  void Quit() override { quit_ = true; }

 private:
  using Clock = std::chrono::steady_clock;

  struct Link {
    Link(int fd_in, int id_in, PlayerWorld* world) : fd(fd_in), id(id_in), session(world) {}
    int fd;
    int id;
    CStreamReassembler reassembler;
    PlayerSession session;
    std::deque<OutgoingPiece> out;
    std::size_t front_written = 0;  // bytes of out.front() already written
    Clock::time_point last_write = Clock::now();
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    bool dead = false;
  };

  struct ControlConnection {
    int fd;
    std::string in;
    std::string out;
    bool dead = false;
  };

  void Accept();
  void AcceptControl();
  void ReadLink(Link* link);
  void WriteLink(Link* link);
  void Send(Link* link, std::string packet);
  void CloseLink(Link* link, const char* reason);
  bool FrontReady(const Link& link, Clock::time_point now, int* wait_ms) const;
  void ReadControl(ControlConnection* connection);
  void ReadStdin();
  // Runs every whole line of *buffer and appends the answers to *answers.
  void RunLines(std::string* buffer, std::string* answers);

  PlayerWorld* world_;
  PacketRecord* record_;
  ControlChannel control_;
  SplitMix64 random_;
  int listen_fd_ = -1;
  int control_fd_ = -1;
  int port_ = 0;
  int control_port_ = 0;
  int next_id_ = 1;
  bool stdin_open_ = false;
  std::string stdin_buffer_;
  bool quit_ = false;
  std::vector<std::unique_ptr<Link>> links_;
  std::vector<std::unique_ptr<ControlConnection>> controls_;
};

}  // namespace playersim
