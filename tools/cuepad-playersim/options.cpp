/*
 * Turns the command line into an Options value and prints the help text. ParseOptions walks the
 * arguments once: plain flags are handled first, and every other option takes the next argument as
 * its value, with numbers going through Unsigned and a range limit. Errors are printed here by
 * Fail, so the caller only needs the false result to leave. Status settings are merely collected
 * in order and are checked later, when they are applied to the world.
 */
#include "tools/cuepad-playersim/options.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "tools/cuepad-playersim/control_channel.h"
#include "tools/cuepad-playersim/player_world.h"
#include "tools/cuepad-playersim/room_status.h"

namespace playersim {
namespace {

constexpr unsigned long long kMaxSongs = 1'000'000;
// 1u << 20 is 1,048,576 bytes, or 1 MiB.
constexpr unsigned long long kMaxReplyBytes = 1u << 20;
// Shared by --drip-bytes and --drip-ms: up to 60,000 bytes a piece, or a pause of up to one
// minute.
constexpr unsigned long long kMaxDrip = 60'000;
constexpr unsigned long long kMaxPort = 65535;

// Reads a whole number in decimal, or in hexadecimal after 0x or 0X, and leaves *out alone on
// failure. "0xEFE" gives 3838, while "010" is plain 10, since a leading zero does not mean octal.
bool Unsigned(std::string_view text, unsigned long long max, unsigned long long* out) {
  int base = 10;
  // A bare "0x" has only two characters, so it stays decimal; parsing then stops at the x and the
  // text is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  unsigned long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops quietly at the first character that does not fit, so the end has to be
  // compared: "12ab" would otherwise pass as 12. Signs and spaces are refused as well, and a
  // number too large for the type comes back as an error in ec.
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
  *out = value;
  return true;
}

// Always returns false, so a caller can print the message and give up in one statement.
bool Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nRun '%s --help' for the options.\n", kProgramName, message.c_str(), kProgramName);
  return false;
}

}  // namespace

void PrintHelp(std::FILE* out) {
  // The arguments at the end must match the placeholders in order and type: program name, default
  // songs and default reply bytes (both %zu), then the texts for status keys, faults and control
  // commands. The status and fault texts are followed directly by the next option, so each has to
  // end with its own newline.
  std::fprintf(out,
               "usage: %s [OPTIONS]\n"
               "\n"
               "A simulated room player for testing the Cuepad client. It speaks the player\n"
               "link (TCP) and the player's HTTP service, keeps a real reservation queue and\n"
               "favourite lists, records every packet it receives, takes commands on stdin,\n"
               "and can misbehave on purpose. When ready it prints one line on stdout:\n"
               "  listening tcp=PORT http=PORT [control=PORT]\n"
               "It runs until SIGINT, SIGTERM or the control command 'quit'.\n"
               "\n"
               "Behaviour: reservations join the queue; the queue edits and the reset\n"
               "apply; 'next song' and 'play' start the first reserved song, 'stop' ends\n"
               "it. Pitch, tempo and vocal commands change the status and send it; music\n"
               "source, recording, staff call, light preset, mixer reset and every channel\n"
               "command of both mixer tables change the mixer's levels and send the mixer\n"
               "message (Balance like every channel: C + 1 up, C down, by the steps given).\n"
               "Favourites are kept by name for the run: create answers 1 for a new name\n"
               "and 0 for one that exists; 'ping' is never found. All links share one room.\n"
               "\n"
               "Network:\n"
               "  --bind ADDR          IPv4 address of the link and HTTP service\n"
               "                       (default 127.0.0.1; 0.0.0.0 serves a client on\n"
               "                       another machine). The control socket is always\n"
               "                       on 127.0.0.1.\n"
               "  --port N             link port (default 3838; 0 = any free port)\n"
               "  --http-port N        HTTP port (default 8081; 0 = any free port)\n"
               "  --control-port N     also take control commands on 127.0.0.1:N\n"
               "                       (0 = any free port; default: stdin only)\n"
               "\n"
               "Catalogue:\n"
               "  --catalogue FILE     serve this playlist file (UTF-16, UTF-8 or ANSI)\n"
               "  --songs N            without --catalogue: a generated catalogue of N songs\n"
               "                       (default %zu)\n"
               "  --seed N             seed of the generated catalogue and of split-random\n"
               "                       (default 1)\n"
               "  --reply-bytes N      most payload bytes of one song-list reply (default\n"
               "                       %zu; a reply always holds at least one record)\n"
               "  --timestamp N        list timestamp announced on the link (default: the\n"
               "                       CRC-32 of the served playlist)\n"
               "  --no-reserve         announce the list with option byte 6 = 0 (the\n"
               "                       client's Reserve button off)\n"
               "  --sortable           also serve sortable.zip and build.txt, made from the\n"
               "                       catalogue at start-up with 'cuepad-catalogue pack'\n"
               "                       (the program beside this one)\n"
               "  --www DIR            serve the files and folders of DIR over HTTP: shared\n"
               "                       favourites (gfavorite.txt, mfavorite.txt,\n"
               "                       favorite.txt), orvaneupdate/ (update.txt,\n"
               "                       CuepadUpdate.exe), and anything else. Names never\n"
               "                       leave DIR.\n"
               "\n"
               "Room status:\n"
               "  --status-length N    status reply length 16, 41 (default) or 54\n"
               "  --set KEY=VALUE      set a status field (repeatable); keys:\n"
               "%s"
               "  --fav-long           answer favourites loads and saves with the\n"
               "                       1000-song messages\n"
               "\n"
               "Testing:\n"
               "  --record FILE        write every packet received as one JSON object a\n"
               "                       line (fields: seq, conn, code, name, length,\n"
               "                       parameter, the decoded request fields, payload in\n"
               "                       hex; link events carry \"event\" instead)\n"
               "  --fault NAME[=N]     misbehave (repeatable):\n"
               "%s"
               "  --drip-bytes N       bytes per slow-drip piece (default 1)\n"
               "  --drip-ms N          milliseconds between slow-drip pieces (default 10)\n"
               "  --help               this text\n"
               "\n"
               "Control commands (stdin, or the control socket; one answer line each):\n"
               "%s",
               kProgramName, kDefaultSongs, kDefaultReplyBytes, StatusKeysHelp(), FaultHelp(), ControlHelp());
}

// Fills *out as it goes, so after a false result it may hold part of the options and should not be
// used. When a plain option is repeated the last value wins, whereas --fault and --set build on
// what came before.
bool ParseOptions(int argc, char** argv, Options* out) {
  for (int i = 1; i < argc; ++i) {
    std::string_view name = argv[i];
    // Parsing goes on after --help, so a bad option later on the line still makes the call fail
    // and no help is printed.
    if (name == "--help" || name == "-h") {
      out->help = true;
      continue;
    }
    if (name == "--sortable") {
      out->sortable = true;
      continue;
    }
    if (name == "--no-reserve") {
      out->reserve_enabled = false;
      continue;
    }
    if (name == "--fav-long") {
      out->fav_long = true;
      continue;
    }
    // From here on an option needs a value. The name has not been checked yet, so a last argument
    // that is misspelt and one that lacks its value both end here, which is why the message names
    // both cases.
    if (i + 1 >= argc) return Fail("unknown option or missing value: " + std::string(name));
    // The next argument is taken whatever it looks like: "--www --port" makes "--port" the folder
    // name. The extra step of i keeps the loop from reading the value as an option.
    std::string value = argv[++i];
    unsigned long long n = 0;
    // Parses the current value and, on failure, prints the option's name and its range, so the
    // branches below only have to return false.
    auto number = [&](unsigned long long max, unsigned long long* target) {
      if (!Unsigned(value, max, target)) {
        return Fail(std::string(name) + " needs a whole number from 0 to " + std::to_string(max) + ", not '" + value +
                    "'");
      }
      return true;
    };
    if (name == "--bind") {
      out->bind = value;
    } else if (name == "--port" || name == "--http-port" || name == "--control-port") {
      // The limit of 65535 also guarantees that the value fits the int below. 0 is let through
      // because it asks for any free port.
      if (!number(kMaxPort, &n)) return false;
      int port = static_cast<int>(n);
      (name == "--port" ? out->port : name == "--http-port" ? out->http_port : out->control_port) = port;
    } else if (name == "--catalogue") {
      out->catalogue = value;
    } else if (name == "--songs") {
      if (!number(kMaxSongs, &n)) return false;
      out->songs = static_cast<std::size_t>(n);
    } else if (name == "--seed") {
      if (!number(UINT64_MAX, &n)) return false;
      out->seed = n;
    } else if (name == "--reply-bytes") {
      // 0 is accepted here; main reads it as keeping the default.
      if (!number(kMaxReplyBytes, &n)) return false;
      out->reply_bytes = static_cast<std::size_t>(n);
    } else if (name == "--timestamp") {
      if (!number(UINT64_MAX, &n)) return false;
      out->timestamp = n;
      // Records that the option was given, since every value of n, 0 included, is a valid
      // timestamp.
      out->timestamp_set = true;
    } else if (name == "--www") {
      out->www = value;
    } else if (name == "--record") {
      out->record = value;
    } else if (name == "--fault") {
      std::string error;
      // Each --fault is applied to the same faults value, so several modes can be active together.
      if (!ApplyFault(value, &out->faults, &error)) return Fail(error);
    } else if (name == "--drip-bytes") {
      if (!number(kMaxDrip, &n)) return false;
      // The shared range starts at 0, so this lower limit needs a test of its own; --drip-ms below
      // does accept 0.
      if (n == 0) return Fail("--drip-bytes needs at least 1");
      out->faults.drip_bytes = static_cast<unsigned>(n);
    } else if (name == "--drip-ms") {
      if (!number(kMaxDrip, &n)) return false;
      out->faults.drip_ms = static_cast<unsigned>(n);
    } else if (name == "--status-length") {
      // Becomes an ordinary setting in the same list as --set, so "--status-length 54" is stored
      // as "length=54" and the two options keep their order on the command line. The value is not
      // checked here; main reports a bad one when it applies the list.
      out->status_settings.push_back("length=" + value);
    } else if (name == "--set") {
      out->status_settings.push_back(value);
    } else {
      // Reached when an unknown option was followed by another argument, which has already been
      // taken as its value.
      return Fail("unknown option " + std::string(name));
    }
  }
  return true;
}

}  // namespace playersim
