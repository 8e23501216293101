/*
 * Turns argv into an Options struct and prints the help text. ParseOptions() registers a handler
 * for each option, and those handlers run during command_line::Parse(), check the text and write
 * straight into the caller's struct. A handler reports through the string it returns: empty
 * accepts the value, anything else is the reason for refusing it. Errors end in Fail(), which
 * prints them and gives the false that main() turns into the usage exit code. Status settings are
 * only collected here, and main() checks them when it applies them to the room.
 */
#include "tools/cuepad-playersim/options.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <string_view>

#include "base/command_line.h"
#include "tools/cuepad-playersim/control_channel.h"
#include "tools/cuepad-playersim/player_world.h"
#include "tools/cuepad-playersim/room_status.h"

namespace playersim {
namespace {

constexpr unsigned long long kMaxSongs = 1'000'000;
// This is 1048576 bytes. A value of 0 is accepted too, and main() then leaves the world's own
// reply size in place.
constexpr unsigned long long kMaxReplyBytes = 1u << 20;
// One limit serves both the bytes in a piece and the milliseconds between pieces.
constexpr unsigned long long kMaxDrip = 60'000;
constexpr unsigned long long kMaxPort = 65535;

// Reads the whole of text as a number no larger than max, and writes *out only on success. "0x1F"
// loses its prefix and is read in base 16 as 31, while "12ab" is refused because reading stops at
// the 'a'. Signs and leading spaces are refused as well, since std::from_chars takes neither for
// an unsigned type.
bool Unsigned(std::string_view text, unsigned long long max, unsigned long long* out) {
  int base = 10;
  // The length must exceed 2 so that a bare "0x" is not taken as a prefix with no digits; it is
  // read as decimal, stops at the 'x' and is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  unsigned long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Three checks are needed: ec catches text with no digits and values too big for the type, the
  // end pointer catches trailing characters, and the last one applies the option's own limit. With
  // a limit of UINT64_MAX only ec can catch a number that is too large.
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
  *out = value;
  return true;
}

// Returns false so that ParseOptions() can print the message and leave in one statement.
bool Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nRun '%s --help' for the options.\n", kProgramName, message.c_str(), kProgramName);
  return false;
}

}  // namespace

void PrintHelp(std::FILE* out) {
  // The text is one printf format, so the arguments at the end must keep the order and types of
  // its placeholders: the program name, two sizes, then the status keys, faults and control
  // commands. A literal percent sign added to the text has to be doubled.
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

// Fills *out while parsing, so after a false return it may hold some of the settings and should
// not be used. Options that are not given keep the defaults of the struct.
bool ParseOptions(int argc, char** argv, Options* out) {
  CLI::App app(kProgramName, kProgramName);
  command_line::Configure(&app);
  // Each value is checked as it is read: a number is a whole number from 0 to
  // its largest (decimal, or hexadecimal after 0x).
  auto number = [&app](const std::string& name, unsigned long long max, std::function<void(unsigned long long)> set) {
    // The handler runs later, inside Parse(), when this lambda's parameters are gone, so it holds
    // its own copies of name, max and set.
    command_line::AddOption(&app, name, [name, max, set](const std::string& value) {
      unsigned long long n = 0;
      if (!Unsigned(value, max, &n)) {
        return name + " needs a whole number from 0 to " + std::to_string(max) + ", not '" + value + "'";
      }
      // Unsigned() has no lower limit, so the one option that must not be 0 is checked here; a
      // piece of 0 bytes would carry nothing.
      if (name == "--drip-bytes" && n == 0) return std::string("--drip-bytes needs at least 1");
      set(n);
      return std::string();
    });
  };
  // Registers an option whose text is stored unchecked. The handler keeps only the pointer, so the
  // target must stay valid until Parse() returns.
  auto text = [&app](const std::string& name, std::string* target) {
    command_line::AddOption(&app, name, [target](const std::string& value) {
      *target = value;
      return std::string();
    });
  };
  // The value to store is a parameter because a flag can also switch something off: --no-reserve
  // stores false in a field that starts as true.
  auto flag = [&app](const std::string& names, bool* target, bool value) {
    command_line::AddFlag(&app, names, [target, value] {
      *target = value;
      return std::string();
    });
  };
  flag("-h,--help", &out->help, true);
  flag("--sortable", &out->sortable, true);
  flag("--no-reserve", &out->reserve_enabled, false);
  flag("--fav-long", &out->fav_long, true);
  text("--bind", &out->bind);
  number("--port", kMaxPort, [out](unsigned long long n) { out->port = static_cast<int>(n); });
  number("--http-port", kMaxPort, [out](unsigned long long n) { out->http_port = static_cast<int>(n); });
  // The lowest value that can be typed is 0, so the default of -1 still tells main() that no
  // control socket was asked for.
  number("--control-port", kMaxPort, [out](unsigned long long n) { out->control_port = static_cast<int>(n); });
  text("--catalogue", &out->catalogue);
  number("--songs", kMaxSongs, [out](unsigned long long n) { out->songs = static_cast<std::size_t>(n); });
  number("--seed", UINT64_MAX, [out](unsigned long long n) { out->seed = n; });
  number("--reply-bytes", kMaxReplyBytes,
         [out](unsigned long long n) { out->reply_bytes = static_cast<std::size_t>(n); });
  // The flag is set along with the number because every number, 0 included, is a valid timestamp.
  number("--timestamp", UINT64_MAX, [out](unsigned long long n) {
    out->timestamp = n;
    out->timestamp_set = true;
  });
  text("--www", &out->www);
  text("--record", &out->record);
  // Each use adds to the same FaultModes that --drip-bytes and --drip-ms write to. The text from
  // ApplyFault() is passed on as the reason for a refusal.
  command_line::AddOption(&app, "--fault", [out](const std::string& value) {
    std::string error;
    return ApplyFault(value, &out->faults, &error) ? std::string() : error;
  });
  number("--drip-bytes", kMaxDrip, [out](unsigned long long n) { out->faults.drip_bytes = static_cast<unsigned>(n); });
  number("--drip-ms", kMaxDrip, [out](unsigned long long n) { out->faults.drip_ms = static_cast<unsigned>(n); });
  // The room status settings keep the order of the command line.
  command_line::AddOption(&app, "--status-length", [out](const std::string& value) {
    out->status_settings.push_back("length=" + value);
    return std::string();
  });
  command_line::AddOption(&app, "--set", [out](const std::string& value) {
    out->status_settings.push_back(value);
    return std::string();
  });

  command_line::Error error;
  // Handlers for all options have to be registered before this call, which runs them.
  if (command_line::Parse(&app, argc, argv, &error)) return true;
  switch (error.kind) {
    case command_line::ErrorKind::kRefusedValue:
      // The message is the text returned by the handler that refused the value.
      return Fail(error.message);
    case command_line::ErrorKind::kMissingValue:
      return Fail("unknown option or missing value: " + error.argument);
    case command_line::ErrorKind::kUnknownArgument:
      break;
  }
  // An unknown option was read as taking the argument after it.
  return Fail(error.last ? "unknown option or missing value: " + error.argument : "unknown option " + error.argument);
}

}  // namespace playersim
