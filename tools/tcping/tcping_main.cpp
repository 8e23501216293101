// tcping: probes whether a TCP port of a host accepts connections.
//
//   tcping [-n COUNT] [-w TIMEOUT_MS] [-i INTERVAL_S] HOST[:PORT] [PORT]
//
// Makes COUNT connection attempts (default 4), INTERVAL_S seconds apart
// (default 1), each waiting at most TIMEOUT_MS (default 2000). The port is 443
// unless given. Nothing is sent over a connection; it is closed at once.
//
// Output, one line per attempt and then the statistics:
//
//   Probing 127.0.0.1:443/tcp - Port is open - time=0.215ms
//   Probing 127.0.0.1:443/tcp - Port is closed - time=0.088ms
//   Probing 10.0.0.9:443/tcp - No response - time=2001.442ms
//
//   Ping statistics for 127.0.0.1:443
//        2 probes sent.
//        1 successful, 1 failed.  (50.00% fail)
//
// The client reads "Port is open" and the address after "Ping statistics for ".
// Exit status: 0 when an attempt succeeded, 1 when none did, 2 for a bad
// command line or a host that cannot be looked up.
#include <cstdio>
#include <string>

#include "base/program_options.h"
#include "platform/tcp_probe.h"

namespace {

constexpr std::uint16_t kDefaultPort = 443;

void Usage() {
  std::fprintf(stderr,
               "usage: tcping [-n COUNT] [-w TIMEOUT_MS] [-i INTERVAL_S] HOST[:PORT] [PORT]\n"
               "  probes whether HOST accepts TCP connections on PORT (default %u)\n"
               "  -n COUNT       number of attempts (default 4)\n"
               "  -w TIMEOUT_MS  time limit of one attempt (default 2000)\n"
               "  -i INTERVAL_S  seconds between attempts (default 1)\n",
               kDefaultPort);
}

std::string Endpoint(const std::string& address, std::uint16_t port) {
  if (address.find(':') != std::string::npos) return "[" + address + "]:" + std::to_string(port);
  return address + ":" + std::to_string(port);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = AnswerStandardOptions(argc, argv, "tcping", nullptr); code >= 0) return code;
  long count = 4, timeout_ms = 2000, interval_s = 1;
  std::string target, port_arg;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    }
    long* option = arg == "-n" ? &count : arg == "-w" ? &timeout_ms : arg == "-i" ? &interval_s : nullptr;
    if (option != nullptr) {
      long max = option == &timeout_ms ? 600000 : 1000;
      if (i + 1 >= argc || !platform::ParseBoundedNumber(argv[i + 1], option == &interval_s ? 0 : 1, max, option)) {
        Usage();
        return 2;
      }
      ++i;
    } else if (!arg.empty() && arg[0] == '-') {
      Usage();
      return 2;
    } else if (target.empty()) {
      target = arg;
    } else if (port_arg.empty()) {
      port_arg = arg;
    } else {
      Usage();
      return 2;
    }
  }

  std::string host;
  std::uint16_t port = kDefaultPort;
  if (target.empty() || !platform::SplitHostPort(target, &host, &port)) {
    Usage();
    return 2;
  }
  if (!port_arg.empty()) {
    long value = 0;
    if (!platform::ParseBoundedNumber(port_arg, 1, 65535, &value)) {
      Usage();
      return 2;
    }
    port = static_cast<std::uint16_t>(value);
  }

  std::string shown = host;
  const platform::ProbeRun run = platform::ProbeTcpRepeatedly(
      host, port, static_cast<int>(timeout_ms), count, static_cast<int>(interval_s * 1000),
      [&](const platform::ProbeResult& r) {
        shown = r.address;
        const char* what = r.outcome == platform::ProbeOutcome::kOpen      ? "Port is open"
                           : r.outcome == platform::ProbeOutcome::kRefused ? "Port is closed"
                                                                           : "No response";
        std::printf("Probing %s/tcp - %s - time=%.3fms\n", Endpoint(r.address, port).c_str(), what, r.elapsed_ms);
        std::fflush(stdout);
      });
  if (run.unresolved) {
    std::printf("Cannot resolve %s\n", host.c_str());
    return 2;
  }
  const long successes = run.open;
  long failed = count - successes;
  std::printf("\nPing statistics for %s\n", Endpoint(shown, port).c_str());
  std::printf("     %ld probes sent.\n", count);
  std::printf("     %ld successful, %ld failed.  (%.2f%% fail)\n", successes, failed,
              100.0 * static_cast<double>(failed) / static_cast<double>(count));
  return successes > 0 ? 0 : 1;
}
