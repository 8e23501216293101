/*
 * Tests whether a TCP port accepts connections, once or in a timed run, and parses host, port and
 * number texts. ProbeTcpRepeatedly calls ProbeTcp for each attempt; ProbeTcp resolves the host and
 * passes its addresses in turn to Attempt, which makes one non-blocking connect and closes the
 * socket. The time limit applies to each address, so a name with several silent addresses can take
 * several times as long. A failed lookup returns the result with its default outcome, kUnresolved.
 */
#include "platform/tcp_probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// NI_NUMERICHOST formats the address without a reverse name lookup; a failure gives an empty
// string.
std::string NumericAddress(const sockaddr* addr, socklen_t len) {
  char host[NI_MAXHOST];
  if (getnameinfo(addr, len, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) return {};
  return host;
}

// Whatever is neither accepted nor refused counts as kNoResponse, including a socket that could
// not be made.
ProbeOutcome Attempt(const addrinfo* ai, int timeout_ms) {
  int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
  if (fd < 0) return ProbeOutcome::kNoResponse;
  ProbeOutcome outcome = ProbeOutcome::kNoResponse;
  int rc = connect(fd, ai->ai_addr, ai->ai_addrlen);
  if (rc == 0) {
    outcome = ProbeOutcome::kOpen;
  } else if (errno == ECONNREFUSED) {
    outcome = ProbeOutcome::kRefused;
  } else if (errno == EINPROGRESS) {
    // A fixed deadline keeps signals from stretching the wait: with a limit of 1000 ms and an
    // interruption after 300, the next poll waits about 700.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // A negative timeout would make poll wait without end, while 0 still picks up a connection
      // that has just completed.
      if (left < 0) left = 0;
      pollfd p{fd, POLLOUT, 0};
      int ready = poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready > 0) {
        int err = 0;
        socklen_t len = sizeof err;
        // poll reports a failed connect as ready too; SO_ERROR tells accepted from refused.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0) {
          outcome = err == 0              ? ProbeOutcome::kOpen
                    : err == ECONNREFUSED ? ProbeOutcome::kRefused
                                          : ProbeOutcome::kNoResponse;
        }
      }
      break;
    }
  }
  close(fd);
  return outcome;
}

}  // namespace

ProbeResult ProbeTcp(const std::string& host, std::uint16_t port, int timeout_ms) {
  ProbeResult result;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || list == nullptr) {
    // AI_ADDRCONFIG hides loopback-only setups' addresses; ask once more without it.
    hints.ai_flags = 0;
    if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || list == nullptr) {
      return result;
    }
  }
  // Each turn overwrites the result, so the address and time belong to the last address tried, not
  // to a sum.
  for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    result.address = NumericAddress(ai->ai_addr, ai->ai_addrlen);
    Clock::time_point start = Clock::now();
    result.outcome = Attempt(ai, timeout_ms);
    result.elapsed_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (result.outcome == ProbeOutcome::kOpen) break;
  }
  freeaddrinfo(list);
  return result;
}

bool SplitHostPort(const std::string& text, std::string* host, std::uint16_t* port) {
  std::string port_text;
  // "[::1]:8080" gives host "::1" and port text "8080"; "[::1]" alone leaves *port untouched.
  if (!text.empty() && text[0] == '[') {
    std::size_t close_bracket = text.find(']');
    if (close_bracket == std::string::npos) return false;
    *host = text.substr(1, close_bracket - 1);
    std::string rest = text.substr(close_bracket + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      port_text = rest.substr(1);
      if (port_text.empty()) return false;
    }
  } else {
    std::size_t colon = text.find(':');
    // Only a single colon separates a port: "db:5432" is split, while "fe80::1" is all host.
    if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
      *host = text.substr(0, colon);
      port_text = text.substr(colon + 1);
      if (port_text.empty()) return false;
    } else {
      *host = text;
    }
  }
  // *host has been written by now, so a caller must not use it after a false result.
  if (host->empty()) return false;
  if (!port_text.empty()) {
    // Five digits make at most 99999, so value cannot overflow before the range check.
    if (port_text.size() > 5) return false;
    unsigned value = 0;
    for (char c : port_text) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    *port = static_cast<std::uint16_t>(value);
  }
  return true;
}

bool ParseBoundedNumber(const std::string& text, long min, long max, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol leaves end at the first character it did not use, so "12x" fails; for "abc" end stays
  // at the start, which fails the same test.
  if (*end != '\0' || v < min || v > max) return false;
  *value = v;
  return true;
}

ProbeRun ProbeTcpRepeatedly(const std::string& host, std::uint16_t port, int timeout_ms, long count, int interval_ms,
                            const std::function<void(const ProbeResult&)>& report) {
  ProbeRun run;
  for (long attempt = 0; attempt < count; ++attempt) {
    // The pause runs from the end of one probe to the start of the next, so starts lie further
    // apart than interval_ms by the probe's own time.
    if (attempt > 0 && interval_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
    const ProbeResult r = ProbeTcp(host, port, timeout_ms);
    // A lookup can also fail in a later probe; the run then ends with the counts so far, leaving
    // that probe out.
    if (r.outcome == ProbeOutcome::kUnresolved) {
      run.unresolved = true;
      return run;
    }
    ++run.attempts;
    if (r.outcome == ProbeOutcome::kOpen) ++run.open;
    report(r);
  }
  return run;
}

}  // namespace platform
