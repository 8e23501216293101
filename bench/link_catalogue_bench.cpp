// Time to a complete "serverlist.txt" for a large catalogue, by the two ways a
// client gets it from the room player, side by side in one run:
//   - link: the player's listing offers no catalogue file, so the client asks
//     for the list over the link, part 1 then part 2, and saves it;
//   - http: the client fetches zemtplaylist.txt with curl and saves it.
// Both talk to cuepad-playersim on 127.0.0.1 (ephemeral ports) serving the same
// generated catalogue. Each run is a fresh client (empty data folder, settings
// in memory, the build tree's program folder with its curl), timed from
// Connect to the start of the index build, which the client asks for once
// serverlist.txt is complete. The runs alternate, link first. Afterwards the
// saved file is checked: every record there once, and on the link run every
// record with its part-2 fields.
//
//   link_catalogue_bench [--songs N] [--runs N]     (default 200 000 and 3)
//
// Prints the runs, then min and median of each path and the ratio link/http,
// and the link against its round-trip floor: the replies the transfer took
// times the loopback round trip, plus its bytes over the loopback bandwidth,
// both measured in the same run (a 16-byte ping-pong and a 64 MB stream
// between two threads over 127.0.0.1, TCP_NODELAY, as the player sets it).
// The link time holds more than the transfer the floor is about: before it
// the list info and the client's look for a catalogue file on the player's
// HTTP service (curl runs), after it the save of serverlist.txt (30 MB,
// flushed to disk). So the link's runs also show the transfer alone (first
// part-1 request sent to the last part-2 reply applied) and what came before
// and after it, and the transfer is set against the floor beside the link.
// A bare blocking client then takes the same transfer from the same player
// (no lines, no window loop): what the player and the loopback cost alone.
// Exit code 0 when every run completed and checked out, 1 otherwise. Nothing
// here asserts a time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/app_settings.h"
#include "base/folders.h"
#include "bench/support/run_stats.h"
#include "catalogue/playlist.h"
#include "link/packet_builder.h"
#include "link/packet_header.h"
#include "link/server_link.h"
#include "platform/env.h"
#include "platform/window_loop.h"
#include "tests/support/link_fakes.h"
#include "tests/support/player_sim.h"

namespace {

constexpr std::size_t kDefaultSongs = 200'000;
constexpr int kDefaultRuns = 3;
// Longest a single refresh may take before the run counts as failed.
constexpr int kRefreshLimitMs = 600'000;
// The link is given the player's address directly; no ipaddress.txt is
// written and no address scan runs.
constexpr char16_t kPlayerAddress[] = u"127.0.0.1";

enum class Path { kLink, kHttp };

const char* PathName(Path path) { return path == Path::kLink ? "link" : "http"; }

struct RunResult {
  bool ok = false;
  double seconds = 0;
  std::int64_t file_bytes = 0;
  std::uint32_t replies = 0;
  std::uint64_t reply_bytes = 0;
  double transfer_seconds = 0;    // link only: the transfer alone
  double before_seconds = 0;      // Connect to the first part-1 request
  double after_seconds = 0;       // last part-2 reply to the build's start
  double client_cpu_seconds = 0;  // this process (the client's side) during the run
  std::string error;
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The loopback's round trip (median of small ping-pongs) and bandwidth.
struct Loopback {
  bool ok = false;
  double round_trip_s = 0;
  double bytes_per_s = 0;
  // Not part of the floor: a round trip of a list request (24 bytes) and an
  // answer of the transfer's mean reply size, for where the time goes.
  double reply_round_trip_s = 0;
};

bool FullIo(int fd, char* data, std::size_t size, bool write) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        write ? ::send(fd, data + done, size - done, MSG_NOSIGNAL) : ::recv(fd, data + done, size - done, 0);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

Loopback MeasureLoopback(std::size_t reply_size) {
  constexpr int kPings = 3000;
  constexpr std::size_t kPing = 16;
  constexpr std::size_t kRequest = kPacketHeaderSize + kListPartLength;
  reply_size = std::max<std::size_t>(reply_size, 1);
  constexpr std::size_t kStream = 64u << 20;
  Loopback out;
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (listener >= 0) ::close(listener);
    return out;
  }
  const int one = 1;
  std::thread echo([listener, one, reply_size] {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char buf[kPing];
    for (int i = 0; i < kPings; ++i) {
      if (!FullIo(fd, buf, kPing, false) || !FullIo(fd, buf, kPing, true)) break;
    }
    std::vector<char> request(kRequest), reply(reply_size, 'r');
    for (int i = 0; i < kPings; ++i) {
      if (!FullIo(fd, request.data(), kRequest, false) || !FullIo(fd, reply.data(), reply.size(), true)) break;
    }
    std::vector<char> sink(1 << 16);
    std::size_t got = 0;
    while (got < kStream) {
      const ssize_t n = ::recv(fd, sink.data(), sink.size(), 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    FullIo(fd, buf, 1, true);
    ::close(fd);
  });
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (ok) {
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char buf[kPing] = {};
    std::vector<double> trips;
    for (int i = 0; i < kPings && ok; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      ok = FullIo(fd, buf, kPing, true) && FullIo(fd, buf, kPing, false);
      trips.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::vector<char> request(kRequest, 'q'), reply(reply_size);
    std::vector<double> reply_trips;
    for (int i = 0; i < kPings && ok; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      ok = FullIo(fd, request.data(), kRequest, true) && FullIo(fd, reply.data(), reply.size(), false);
      reply_trips.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::vector<char> chunk(1 << 16, 'x');
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t sent = 0; ok && sent < kStream; sent += chunk.size())
      ok = FullIo(fd, chunk.data(), chunk.size(), true);
    ok = ok && FullIo(fd, buf, 1, false);
    const double stream_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (ok) {
      std::sort(trips.begin(), trips.end());
      out.round_trip_s = trips[trips.size() / 2];
      std::sort(reply_trips.begin(), reply_trips.end());
      out.reply_round_trip_s = reply_trips[reply_trips.size() / 2];
      out.bytes_per_s = double(kStream) / stream_s;
      out.ok = true;
    }
  }
  if (fd >= 0) ::close(fd);
  echo.join();
  ::close(listener);
  return out;
}

// The same transfer by a bare client against the same player: a blocking
// socket that asks for part 1 and then part 2 from index 0 and only reads each
// answer's header for the next index (no lines, no window loop). What the
// player and the loopback alone cost; the client's share is the rest. Seconds,
// or a negative number when it failed.
double BareTransfer(std::uint16_t port, std::uint32_t total, std::uint32_t* replies) {
  *replies = 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string payload;
  bool ok = true;
  const auto t0 = std::chrono::steady_clock::now();
  for (const bool part1 : {true, false}) {
    std::uint32_t next = 0;
    while (ok && next < total) {
      std::string request = part1 ? BuildListPart1(next, total) : BuildListPart2(next, total);
      char head[kPacketHeaderSize];
      PacketHeader header;
      ok = FullIo(fd, request.data(), request.size(), true) && FullIo(fd, head, sizeof head, false) &&
           ReadPacketHeader(std::string_view(head, sizeof head), &header) &&
           header.length <= CStreamReassembler::kMaxPacketLength;
      if (!ok) break;
      payload.resize(header.length);
      ok = FullIo(fd, payload.data(), payload.size(), false);
      ++*replies;
      if (header.parameter == 0 || header.parameter == kListRecordCountNone) break;
      next += header.parameter;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ::close(fd);
  return ok ? seconds : -1;
}

RunResult Fail(RunResult r, std::string error) {
  r.ok = false;
  r.error = std::move(error);
  return r;
}

// Checks the saved catalogue: songs records, each song number once; on the
// link path each record also carries the part-2 fields (ctrl, info, lang=).
bool CheckSaved(Path path, const std::string& serverlist, std::size_t songs, std::string* error) {
  PlaylistContents contents;
  if (!ReadPlaylistFile(serverlist, &contents)) {
    *error = "serverlist.txt cannot be read";
    return false;
  }
  if (contents.records.size() != songs) {
    *error = "serverlist.txt holds " + std::to_string(contents.records.size()) + " records";
    return false;
  }
  std::set<std::u16string> numbers;
  std::size_t with_lang = 0;
  for (const std::u16string& r : contents.records) {
    numbers.insert(r.substr(0, r.find(u'|')));
    if (r.find(u"|lang=") != std::u16string::npos) ++with_lang;
  }
  if (numbers.size() != songs) {
    *error = "serverlist.txt holds " + std::to_string(numbers.size()) + " distinct song numbers";
    return false;
  }
  if (path == Path::kLink && with_lang != songs) {
    *error = std::to_string(songs - with_lang) + " records lack their part-2 fields";
    return false;
  }
  return true;
}

RunResult RefreshOnce(Path path, const test_support::PlayerSim& sim, std::size_t songs) {
  RunResult result;
  test_support::LinkSandbox box;
  box.env.manual = false;
  box.env.vars["CUEPAD_PROGRAM_DIR"] = std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client";
  ResetFoldersForTests();
  if (!platform::CurrentEnv()->Exists(JoinPath(ProgramFolder(), kCurlProgramName))) {
    return Fail(result, "no curl in " + ProgramFolder() + " (build the program_folder target)");
  }
  WriteSetting(settings::kPlayerPort, sim.tcp_port());
  WriteSetting(settings::kPlayerHttpPort, sim.http_port());

  platform::WindowLoop loop;
  test_support::RecordingLinkHost host;
  LinkViewState view;
  test_support::LinkRouter router;
  loop.SetHandler(&router);
  CServerLink link(&loop, &host, &view);
  router.link = &link;
  link.SetScanner([](std::vector<platform::NetworkAdapter>*) { return false; },
                  [](const std::string&, std::uint16_t, int) { return false; });
  link.SetServerAddress(kPlayerAddress);
  link.OnCreate();

  const double cpu_before = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  link.Connect(kPlayerAddress);
  const bool done = loop.RunUntil([&] { return !host.builds.empty(); }, kRefreshLimitMs);
  const auto end = std::chrono::steady_clock::now();
  result.client_cpu_seconds = CpuSeconds() - cpu_before;
  result.seconds = std::chrono::duration<double>(end - start).count();
  // Closing the link forgets the transfer's counters: keep them first.
  const std::uint32_t part1 = link.state().part1_received;
  const std::uint32_t part2 = link.state().part2_received;
  result.replies = link.state().list_replies;
  result.reply_bytes = link.state().list_reply_bytes;
  const auto started = link.state().transfer_started;
  const auto ended = link.state().transfer_ended;
  if (path == Path::kLink && started != decltype(started){} && ended >= started) {
    result.transfer_seconds = std::chrono::duration<double>(ended - started).count();
    result.before_seconds = std::chrono::duration<double>(started - start).count();
    result.after_seconds = std::chrono::duration<double>(end - ended).count();
  }
  router.link = nullptr;
  link.OnDestroy();
  if (!done) return Fail(result, "no complete catalogue within the time limit");

  const std::string serverlist = DataFolder(kServerListFileName);
  result.file_bytes = platform::CurrentEnv()->FileSize(serverlist);
  const bool downloaded = platform::CurrentEnv()->Exists(DataFolder(kPlayerPlaylistFileName));
  if (path == Path::kLink) {
    if (downloaded) return Fail(result, "the link run downloaded zemtplaylist.txt");
    if (part1 != songs || part2 != songs) {
      return Fail(result, "part 1 gave " + std::to_string(part1) + " and part 2 " + std::to_string(part2) + " records");
    }
  } else {
    if (!downloaded) return Fail(result, "the http run did not download zemtplaylist.txt");
    if (part2 != 0) return Fail(result, "the http run transferred part 2 over the link");
    std::string served, saved;
    if (!platform::CurrentEnv()->ReadFile(DataFolder(kPlayerPlaylistFileName), &served) ||
        !platform::CurrentEnv()->ReadFile(serverlist, &saved) || served != saved) {
      return Fail(result, "serverlist.txt is not the downloaded playlist");
    }
  }
  std::string error;
  if (!CheckSaved(path, serverlist, songs, &error)) return Fail(result, error);
  result.ok = true;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  long songs = kDefaultSongs;
  long runs = kDefaultRuns;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--songs" && has_value && bench_support::ParseCount(argv[i + 1], 1'000'000, &songs)) {
      ++i;
    } else if (arg == "--runs" && has_value && bench_support::ParseCount(argv[i + 1], 100, &runs)) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: %s [--songs N (1..1000000)] [--runs N (1..100)]\n", argv[0]);
      return 2;
    }
  }

  const std::string count = std::to_string(songs);
  // The same generated catalogue on both; the link player's listing page is
  // not HTML, so the client finds no catalogue file there and uses the link.
  test_support::PlayerSim link_player({"--songs", count, "--fault", "no-html"}, "");
  test_support::PlayerSim http_player({"--songs", count}, "");
  if (!link_player.ok() || !http_player.ok()) {
    std::fprintf(stderr, "cuepad-playersim did not start:\n%s%s", link_player.output().c_str(),
                 http_player.output().c_str());
    return 1;
  }

  std::printf("link_catalogue_bench: %ld records from cuepad-playersim on 127.0.0.1, %ld runs each, nproc %u\n", songs,
              runs, std::thread::hardware_concurrency());
  std::vector<double> times[2];
  std::vector<double> floors;
  std::vector<double> transfers;
  std::vector<double> reply_trips;
  std::uint32_t link_replies = 0;
  std::vector<double> bares;
  std::uint64_t link_bytes = 0;
  bool all_ok = true;
  std::int64_t file_bytes[2] = {0, 0};
  for (long r = 0; r < runs; ++r) {
    for (Path path : {Path::kLink, Path::kHttp}) {
      const RunResult res =
          RefreshOnce(path, path == Path::kLink ? link_player : http_player, static_cast<std::size_t>(songs));
      std::printf("  run %ld %-4s %8.3f s  %s  (client cpu %.3f s)\n", r + 1, PathName(path), res.seconds,
                  res.ok ? "ok" : ("FAILED: " + res.error).c_str(), res.client_cpu_seconds);
      std::fflush(stdout);
      if (!res.ok) {
        all_ok = false;
        continue;
      }
      const int at = path == Path::kLink ? 0 : 1;
      file_bytes[at] = res.file_bytes;
      times[at].push_back(res.seconds);
      if (path == Path::kLink) {
        transfers.push_back(res.transfer_seconds);
        std::printf("           transfer %8.3f s  (before it %.3f s: list info, HTTP look; after it %.3f s: save)\n",
                    res.transfer_seconds, res.before_seconds, res.after_seconds);
        std::uint32_t bare_replies = 0;
        const double bare = BareTransfer(link_player.tcp_port(), static_cast<std::uint32_t>(songs), &bare_replies);
        if (bare >= 0) {
          bares.push_back(bare);
          std::printf("           bare client %5.3f s  (%u replies from the same player, no lines)\n", bare,
                      bare_replies);
        }
        const Loopback lo = MeasureLoopback(res.replies == 0 ? 1 : res.reply_bytes / res.replies);
        link_replies = res.replies;
        link_bytes = res.reply_bytes;
        if (lo.ok) {
          floors.push_back(res.replies * lo.round_trip_s + double(res.reply_bytes) / lo.bytes_per_s);
          std::printf("           floor %8.3f s  (%u replies x %.1f us + %llu bytes at %.0f MB/s)\n", floors.back(),
                      res.replies, lo.round_trip_s * 1e6, static_cast<unsigned long long>(res.reply_bytes),
                      lo.bytes_per_s / 1e6);
          reply_trips.push_back(res.replies * lo.reply_round_trip_s);
          std::printf(
              "           (not the floor: a request and a %llu-byte answer take %.1f us, x %u replies = %.3f s)\n",
              static_cast<unsigned long long>(res.reply_bytes / std::max<std::uint32_t>(res.replies, 1)),
              lo.reply_round_trip_s * 1e6, res.replies, reply_trips.back());
        }
      }
    }
  }
  if (times[0].empty() || times[1].empty()) {
    std::printf("not enough completed runs for a comparison\n");
    return 1;
  }

  const double link_min = *std::min_element(times[0].begin(), times[0].end());
  const double http_min = *std::min_element(times[1].begin(), times[1].end());
  const double link_median = bench_support::Median(times[0]);
  const double http_median = bench_support::Median(times[1]);
  std::printf("\nserverlist.txt: %lld bytes over the link, %lld over http\n", static_cast<long long>(file_bytes[0]),
              static_cast<long long>(file_bytes[1]));
  std::printf("%-6s %10s %10s %10s\n", "path", "min s", "median s", "records/s");
  std::printf("%-6s %10.3f %10.3f %10.0f\n", "link", link_min, link_median, songs / link_median);
  std::printf("%-6s %10.3f %10.3f %10.0f\n", "http", http_min, http_median, songs / http_median);
  std::printf("%-6s %10.2f %10.2f\n", "ratio", link_min / http_min, link_median / http_median);
  std::printf("(ratio = link / http; above 1 means the link is slower)\n");
  if (!floors.empty()) {
    const double floor_median = bench_support::Median(floors);
    const double transfer_median = bench_support::Median(transfers);
    std::printf("link / round-trip floor: %.2f (median %.3f s against %.3f s; %u replies, %llu bytes)\n",
                link_median / floor_median, link_median, floor_median, link_replies,
                static_cast<unsigned long long>(link_bytes));
    std::printf("transfer / round-trip floor: %.2f (median %.3f s against %.3f s)   (goal <= 1.5)\n",
                transfer_median / floor_median, transfer_median, floor_median);
    if (!bares.empty()) {
      const double bare_median = bench_support::Median(bares);
      std::printf("bare client / round-trip floor: %.2f (median %.3f s: the player and the loopback alone)\n",
                  bare_median / floor_median, bare_median);
      std::printf("transfer / bare client: %.2f (the client's own share)\n", transfer_median / bare_median);
    }
    if (!reply_trips.empty()) {
      std::printf("transfer / reply-sized round trips: %.2f (against %.3f s; not the floor)\n",
                  transfer_median / bench_support::Median(reply_trips), bench_support::Median(reply_trips));
    }
  }
  return all_ok ? 0 : 1;
}
