// cping: asks a host once or more whether it answers on a TCP port, and says
// which address replied.
//
//   cping HOST[:PORT] [-n:COUNT] [-w:TIMEOUT_MS] [-p:PORT]
//
// Makes COUNT connection attempts (default 4), one second apart, each waiting
// at most TIMEOUT_MS (default 3000). The port is 443 unless given. Nothing is
// sent over a connection; it is closed at once.
//
// Output, one line per attempt; a reply begins with the address that replied:
//
//   127.0.0.1 replied in 0.21 ms (port 443)
//   No reply from 127.0.0.1 (port 443): connection refused
//   No reply from 10.0.0.9 (port 443) within 3000 ms
//   Cannot resolve update.example
//
// The client reads "replied in" and the address before the first space.
// Exit status: 0 when an attempt was answered, 1 when none was, 2 for a bad
// command line or a host that cannot be looked up.
#include <cstdio>
#include <string>

#include "base/program_options.h"
#include "platform/tcp_probe.h"

namespace {

constexpr std::uint16_t kDefaultPort = 443;
constexpr int kIntervalMs = 1000;

void Usage() {
  std::fprintf(stderr,
               "usage: cping HOST[:PORT] [-n:COUNT] [-w:TIMEOUT_MS] [-p:PORT]\n"
               "  asks whether HOST answers TCP connections on PORT (default %u)\n"
               "  -n:COUNT       number of attempts (default 4)\n"
               "  -w:TIMEOUT_MS  time limit of one attempt (default 3000)\n"
               "  -p:PORT        port to ask on\n",
               kDefaultPort);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = AnswerStandardOptions(argc, argv, "cping", nullptr); code >= 0) return code;
  long count = 4, timeout_ms = 3000, port_value = 0;
  std::string target;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help" || arg == "-?") {
      Usage();
      return 0;
    }
    bool ok = true;
    if (arg.rfind("-n:", 0) == 0) {
      ok = platform::ParseBoundedNumber(arg.substr(3), 1, 1000, &count);
    } else if (arg.rfind("-w:", 0) == 0) {
      ok = platform::ParseBoundedNumber(arg.substr(3), 1, 600000, &timeout_ms);
    } else if (arg.rfind("-p:", 0) == 0) {
      ok = platform::ParseBoundedNumber(arg.substr(3), 1, 65535, &port_value);
    } else if (!arg.empty() && arg[0] != '-' && target.empty()) {
      target = arg;
    } else {
      ok = false;
    }
    if (!ok) {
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
  if (port_value != 0) port = static_cast<std::uint16_t>(port_value);

  const platform::ProbeRun run = platform::ProbeTcpRepeatedly(
      host, port, static_cast<int>(timeout_ms), count, kIntervalMs, [&](const platform::ProbeResult& r) {
        switch (r.outcome) {
          case platform::ProbeOutcome::kOpen:
            std::printf("%s replied in %.2f ms (port %u)\n", r.address.c_str(), r.elapsed_ms, port);
            break;
          case platform::ProbeOutcome::kRefused:
            std::printf("No reply from %s (port %u): connection refused\n", r.address.c_str(), port);
            break;
          case platform::ProbeOutcome::kNoResponse:
            std::printf("No reply from %s (port %u) within %ld ms\n", r.address.c_str(), port, timeout_ms);
            break;
          case platform::ProbeOutcome::kUnresolved:  // ends the run unreported
            break;
        }
        std::fflush(stdout);
      });
  if (run.unresolved) {
    std::printf("Cannot resolve %s\n", host.c_str());
    return 2;
  }
  return run.open > 0 ? 0 : 1;
}
