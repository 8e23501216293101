// Whether this computer has a way to the Internet, as far as it can tell
// without sending anything: some network interface other than loopback is up
// and carries a default route (IPv4 or IPv6).
//
// Read from /proc/net/route and /proc/net/ipv6_route on every call. Thread-safe.
#pragma once

#include <string>

namespace platform {

bool InternetConnected();

// The test behind InternetConnected, over the text of the two route tables.
bool HasDefaultRoute(const std::string& ipv4_routes, const std::string& ipv6_routes);

}  // namespace platform
