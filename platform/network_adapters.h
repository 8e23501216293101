// The machine's network adapters: each interface's hardware address and its
// first IPv4 address, from getifaddrs (AF_PACKET for the hardware address).
// Thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct NetworkAdapter {
  std::string name;
  std::array<std::uint8_t, 6> hardware_address{};
  std::string ipv4;  // dotted; empty when the interface has none
};

// Fills *adapters (cleared first) in the order the system lists them. False
// when the list cannot be read.
bool ListNetworkAdapters(std::vector<NetworkAdapter>* adapters);

}  // namespace platform
