// The command line of cuepad-playersim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cuepad-playersim/fault_modes.h"

namespace playersim {

inline constexpr char kProgramName[] = "cuepad-playersim";
inline constexpr std::size_t kDefaultSongs = 200;
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Options {
  std::string bind = "127.0.0.1";
  int port = 3838;
  int http_port = 8081;
  int control_port = -1;  // -1: no control socket
  std::string catalogue;  // "" = generated
  std::size_t songs = kDefaultSongs;
  std::uint64_t seed = 1;
  std::string www;
  bool sortable = false;
  std::string record;
  FaultModes faults;
  std::vector<std::string> status_settings;  // KEY=VALUE, in order
  std::size_t reply_bytes = 0;               // 0 = the default
  bool timestamp_set = false;
  std::uint64_t timestamp = 0;
  bool reserve_enabled = true;
  bool fav_long = false;
  bool help = false;
};

// Parses argv. On an error prints it to stderr and returns false.
bool ParseOptions(int argc, char** argv, Options* out);

// The --help text.
void PrintHelp(std::FILE* out);

}  // namespace playersim
