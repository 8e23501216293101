// One TCP reachability probe: look the host up, connect with a time limit,
// close. Nothing is sent. For the reachability tools (tcping, cping).
//
// Thread-safe; blocks the caller up to the time limit (plus the name lookup).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum class ProbeOutcome {
  kOpen,        // the connection was accepted
  kRefused,     // the host answered that nothing listens on the port
  kNoResponse,  // no answer within the time limit, or the host is unreachable
  kUnresolved,  // the name could not be looked up
};

struct ProbeResult {
  ProbeOutcome outcome = ProbeOutcome::kUnresolved;
  std::string address;    // numeric address probed ("127.0.0.1", "::1"); empty when unresolved
  double elapsed_ms = 0;  // time of the connection attempt
};

// Probes host (a name or a numeric IPv4/IPv6 address) on port. Of several
// addresses of a name, the first that accepts wins; else the last attempt's
// outcome is reported.
ProbeResult ProbeTcp(const std::string& host, std::uint16_t port, int timeout_ms);

// Splits "host", "host:port", "[v6]" or "[v6]:port" (a bare IPv6 address with
// several ':' is all host). *port is left as it is when the text names none.
// False when the port part is not a number from 1 to 65535 or the host is empty.
bool SplitHostPort(const std::string& text, std::string* host, std::uint16_t* port);

// A decimal number from min to max with nothing after it (a tool's option
// value). False, *value untouched, for anything else.
bool ParseBoundedNumber(const std::string& text, long min, long max, long* value);

// What a run of probes came to.
struct ProbeRun {
  long attempts = 0;        // probes made
  long open = 0;            // of them, accepted
  bool unresolved = false;  // the name could not be looked up: the run ended there
};

// The reachability tools' run: count probes of host on port, interval_ms
// apart (no wait before the first), each handed to report as it ends. A name
// that cannot be looked up ends the run at its first probe, unreported.
ProbeRun ProbeTcpRepeatedly(const std::string& host, std::uint16_t port, int timeout_ms, long count, int interval_ms,
                            const std::function<void(const ProbeResult&)>& report);

}  // namespace platform
