// cuepad-playersim: a simulated room player to run the Cuepad client and its
// tests against. This file wires the parts together; see --help.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/program_options.h"
#include "catalogue/playlist.h"
#include "link/packet_header.h"
#include "tools/cuepad-playersim/http_server.h"
#include "tools/cuepad-playersim/link_server.h"
#include "tools/cuepad-playersim/options.h"
#include "tools/cuepad-playersim/packet_record.h"
#include "tools/cuepad-playersim/player_world.h"
#include "tools/cuepad-playersim/sortable_pack.h"

namespace {

// The signal handler and the serving loop share only this flag: OnSignal sets it and
// LinkServer::Run() watches it through the pointer passed at the end of main().
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", playersim::kProgramName, message.c_str());
  return playersim::kExitFailure;
}

// A private work folder for --sortable, removed at exit.
class WorkFolder {
 public:
  bool Make() {
    char pattern[] = "/tmp/cuepad-playersim-XXXXXX";
    // mkdtemp() replaces the X's in place, so pattern holds the real folder name only after this
    // call; path_ is set only on success.
    if (mkdtemp(pattern) == nullptr) return false;
    path_ = pattern;
    return true;
  }
  ~WorkFolder() {
    // An empty path_ means no folder was made, so there is nothing to remove.
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
  // A result of 0 or more means the call has dealt with the run and is the exit code; a negative
  // one lets the program go on.
  if (const int code = AnswerStandardOptions(argc, argv, "cuepad-playersim", nullptr); code >= 0) return code;
  using namespace playersim;
  Options options;
  if (!ParseOptions(argc, argv, &options)) return kExitUsage;
  if (options.help) {
    PrintHelp(stdout);
    return kExitOk;
  }

  PlayerWorld world;
  std::string error;
  if (!options.catalogue.empty()) {
    if (!world.catalogue.LoadFile(options.catalogue, &error)) return Fail(error);
  } else {
    world.catalogue.Generate(options.songs, options.seed);
  }
  world.faults = options.faults;
  for (const std::string& setting : options.status_settings) {
    if (!world.status.Set(setting, &error)) {
      std::fprintf(stderr, "%s: %s\n", kProgramName, error.c_str());
      return kExitUsage;
    }
  }
  if (options.reply_bytes != 0) world.reply_bytes = options.reply_bytes;
  // The separate flag lets "--timestamp 0" announce 0 instead of falling back to the default.
  world.timestamp = options.timestamp_set ? options.timestamp : world.catalogue.DefaultTimestamp();
  world.list_options[kListOptionCount - 1] = options.reserve_enabled ? 1 : 0;
  world.fav_long = options.fav_long;

  HttpContent content;
  // Only the HTTP copy of the playlist depends on short_catalogue; world.catalogue, which the link
  // answers from, stays whole.
  content.generated[std::string(kPlayerPlaylistFileName)] = world.catalogue.PlaylistBytes(world.faults.short_catalogue);
  content.www_dir = options.www;
  content.no_html = world.faults.no_html;
  std::error_code ec;
  if (!options.www.empty() && !std::filesystem::is_directory(options.www, ec)) {
    return Fail("--www " + options.www + " is not a folder");
  }

  // Locals are destroyed in reverse order, so the folder declared here outlives the HTTP server
  // that is given pack_dir.
  WorkFolder work;
  if (options.sortable) {
    if (!work.Make()) return Fail("cannot make a work folder under /tmp");
    std::string playlist = options.catalogue;
    if (playlist.empty()) {
      playlist = work.path() + "/" + std::string(kPlayerPlaylistFileName);
      // The stream closes at the end of this block, which flushes the playlist to disk before
      // MakeSortable() reads it.
      std::ofstream out(playlist, std::ios::binary);
      // The full catalogue, also under "short-catalogue": the prebuilt files
      // describe what the link announces.
      const std::string bytes = world.catalogue.PlaylistBytes(false);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) return Fail("cannot write " + playlist);
    }
    std::string pack_dir = work.path() + "/pack";
    std::filesystem::create_directory(pack_dir, ec);
    // The index mode comes from the room status, so this has to follow the loop that applies the
    // status settings.
    if (!MakeSortable(playlist, pack_dir, world.status.status().index_mode, &error)) return Fail(error);
    content.pack_dir = pack_dir;
  }

  PacketRecord record;
  if (!options.record.empty() && !record.Open(options.record)) return Fail("cannot write " + options.record);

  // A write to a link the client has closed then fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  // The server keeps pointers to world and record, so both are declared before it and outlive it.
  LinkServer links(&world, &record, options.seed);
  if (!links.Listen(options.bind, options.port, &error)) return Fail(error);
  if (options.control_port >= 0 && !links.ListenControl(options.control_port, &error)) return Fail(error);
  links.UseStdin();
  // The content is moved away here, so every field of it must be set before this line.
  HttpServer http(std::move(content));
  if (!http.Start(options.bind, options.http_port, &error)) return Fail(error);

  if (options.control_port >= 0) {
    // The ports are read back from the servers because 0 on the command line stands for any free
    // port.
    std::printf("listening tcp=%d http=%d control=%d\n", links.port(), http.port(), links.control_port());
  } else {
    std::printf("listening tcp=%d http=%d\n", links.port(), http.port());
  }
  // Stdout is block-buffered when it is a pipe, and a test waiting for this line would not see it
  // without the flush.
  std::fflush(stdout);

  links.Run(&g_stop);
  http.Stop();
  return kExitOk;
}
