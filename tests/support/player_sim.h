// Runs cuepad-playersim (built beside the tests) on 127.0.0.1 with any free
// ports for one test, reads its "listening" line, and talks to its control
// socket. The player ends with the object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/process.h"

namespace test_support {

class PlayerSim {
 public:
  // args: extra options (--songs, --fault, ...); the record goes to
  // record_path when not empty.
  PlayerSim(std::vector<std::string> args, std::string record_path);
  ~PlayerSim();
  PlayerSim(const PlayerSim&) = delete;
  PlayerSim& operator=(const PlayerSim&) = delete;

  bool ok() const { return tcp_port_ != 0; }
  std::uint16_t tcp_port() const { return tcp_port_; }
  std::uint16_t http_port() const { return http_port_; }
  const std::string& output() const { return output_; }

  // One control command; its answer line ("" when the player did not answer).
  std::string Control(const std::string& command);

  // The record's lines so far.
  std::vector<std::string> RecordLines() const;
  // Record lines whose "name" is the packet code's name.
  int CountRecorded(const std::string& code_name) const;

 private:
  std::unique_ptr<platform::ChildProcess> child_;
  std::string record_path_;
  std::string output_;
  std::uint16_t tcp_port_ = 0, http_port_ = 0, control_port_ = 0;
};

}  // namespace test_support
