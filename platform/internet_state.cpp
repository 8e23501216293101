/*
 * Decides from the text of the kernel's two route tables whether a default route is up.
 * InternetConnected reads both through the current Env and hands them to HasDefaultRoute, which
 * keeps no state and can be tested with plain strings. Lines that are too short or do not parse
 * are skipped.
 */
#include "platform/internet_state.h"

#include <sstream>
#include <vector>

#include "platform/env.h"

namespace platform {
namespace {

constexpr unsigned long kRouteUp = 0x0001;  // RTF_UP

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (in >> field) fields.push_back(field);
  return fields;
}

// Takes one to eight hex digits, so the result fits 32 bits, and leaves *value alone on failure.
// "0003" gives 3.
bool ParseHex(const std::string& text, unsigned long* value) {
  if (text.empty() || text.size() > 8) return false;
  unsigned long v = 0;
  for (char c : text) {
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned long>(d);
  }
  *value = v;
  return true;
}

}  // namespace

bool HasDefaultRoute(const std::string& ipv4_routes, const std::string& ipv6_routes) {
  // "Iface Destination Gateway Flags RefCnt Use Metric Mask ..." after a heading.
  std::istringstream v4(ipv4_routes);
  std::string line;
  bool heading = true;
  while (std::getline(v4, line)) {
    if (heading) {
      heading = false;
      continue;
    }
    std::vector<std::string> f = Fields(line);
    unsigned long destination = 1, flags = 0, mask = 1;
    if (f.size() < 8 || f[0] == "lo") continue;
    // A default route matches every address, so destination and mask are both zero. With flags
    // "0003", 3 & 1 is 1 and the route is up.
    if (!ParseHex(f[1], &destination) || !ParseHex(f[3], &flags) || !ParseHex(f[7], &mask)) continue;
    if (destination == 0 && mask == 0 && (flags & kRouteUp) != 0) return true;
  }
  // "dest dest_len src src_len next_hop metric refcnt use flags iface", no heading.
  std::istringstream v6(ipv6_routes);
  while (std::getline(v6, line)) {
    std::vector<std::string> f = Fields(line);
    unsigned long flags = 0;
    if (f.size() < 10 || f[9] == "lo") continue;
    if (f[0] != std::string(32, '0') || f[1] != "00" || !ParseHex(f[8], &flags)) continue;
    if ((flags & kRouteUp) != 0) return true;
  }
  return false;
}

bool InternetConnected() {
  std::string v4, v6;
  // The results can be ignored: a table that cannot be read leaves its string empty, which counts
  // as having no routes.
  CurrentEnv()->ReadFile("/proc/net/route", &v4);
  CurrentEnv()->ReadFile("/proc/net/ipv6_route", &v6);
  return HasDefaultRoute(v4, v6);
}

}  // namespace platform
