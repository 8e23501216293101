// Choosing the player's address: the stored address ("Settings"/"Address" and
// the first line of "ipaddress.txt" in the data folder) and the address scan
// over the subnet of the machine's first real adapter.
//
// Window thread. The scan blocks it: up to 254 probes of the probe time each.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/network_adapters.h"

inline constexpr char kIpAddressFileName[] = "ipaddress.txt";
// "127.0.0.1" in "ipaddress.txt" stands for the fallback address.
inline constexpr char16_t kLoopbackLine[] = u"127.0.0.1";
inline constexpr int kScanProbeMs = 50;
inline constexpr int kScanLastHost = 254;

// The stored address: the setting, replaced by the first line of
// "ipaddress.txt" when that line is non-empty and holds a "."; "127.0.0.1"
// there reads as "192.168.1.100". A missing file is created with the setting
// (or "192.168.1.100" when it is empty) and CR LF; the result is then the
// setting as it stands, possibly empty. A loopback setting is not written into
// the new file (its first line is left empty): the file would hand a later
// start "127.0.0.1", which reads as another machine, while the setting alone
// keeps giving the local player.
std::u16string ReadStoredServerAddress();

// Whether an address names this machine: "localhost", 127.x.x.x or "::1".
bool IsLoopbackAddress(std::u16string_view address);

// The rule for the first line of "ipaddress.txt" alone: the address it gives
// when the stored one is `stored`.
std::u16string AddressFromFileLine(const std::u16string& line, const std::u16string& stored);

using AdapterLister = std::function<bool(std::vector<platform::NetworkAdapter>*)>;
// True when address:port accepts a connection within timeout_ms.
using ScanConnector = std::function<bool(const std::string& address, std::uint16_t port, int timeout_ms)>;

// The real ones: getifaddrs, and a TCP probe.
AdapterLister SystemAdapterLister();
ScanConnector TcpScanConnector();

// The address scan: the first address of the first kept adapter address whose
// first number is neither 0 nor 127, with the last number 1 to 254 (the
// machine's own skipped), that accepts a connection on port. Empty when there
// is none. Logs the adapters and "ServerAutoAddress %s".
std::u16string FindServerAddress(const AdapterLister& adapters, const ScanConnector& connector, std::uint16_t port);
