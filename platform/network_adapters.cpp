/*
 * Walks the getifaddrs list, which has one entry per address, not per interface, and merges the
 * entries by name into one NetworkAdapter each.
 */
#include "platform/network_adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>

#include <cstring>

namespace platform {

bool ListNetworkAdapters(std::vector<NetworkAdapter>* adapters) {
  adapters->clear();
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  // Finds the adapter or appends an empty one; the reference holds only until the next append,
  // which may move the vector's elements.
  auto find = [adapters](const char* name) -> NetworkAdapter& {
    for (NetworkAdapter& a : *adapters) {
      if (a.name == name) return a;
    }
    adapters->push_back(NetworkAdapter{});
    adapters->back().name = name;
    return adapters->back();
  };
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_name == nullptr) continue;
    if (it->ifa_addr->sa_family == AF_PACKET) {
      const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
      NetworkAdapter& a = find(it->ifa_name);
      // A shorter hardware address leaves the array all zeros.
      if (ll->sll_halen >= 6) std::memcpy(a.hardware_address.data(), ll->sll_addr, 6);
    } else if (it->ifa_addr->sa_family == AF_INET) {
      NetworkAdapter& a = find(it->ifa_name);
      // Later IPv4 addresses of the same interface are skipped, so the first stays.
      if (!a.ipv4.empty()) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
      if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr) a.ipv4 = text;
    }
  }
  ::freeifaddrs(list);
  return true;
}

}  // namespace platform
