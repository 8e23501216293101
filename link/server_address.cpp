#include "link/server_address.h"

#include <cstdio>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/stdio_file_ex.h"
#include "link/link_state.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/tcp_probe.h"

namespace {

std::string Utf16LeFile(std::u16string_view text) {
  // A byte order mark, then each unit low byte first: u'1' (0x0031) is written as 31 00.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

}  // namespace

std::u16string ReadStoredServerAddress() {
  std::u16string address = ReadSetting(settings::kAddress);
  const std::string path = DataFolder(kIpAddressFileName);
  if (!platform::CurrentEnv()->Exists(path)) {
    const std::u16string line = address.empty()              ? std::u16string(kFallbackServerAddress)
                                : IsLoopbackAddress(address) ? std::u16string()
                                                             : address;
    if (line.empty()) Log("ipaddress.txt created without the loopback address %s\n", U8(address).c_str());
    platform::CurrentEnv()->WriteFileAtomic(path, Utf16LeFile(line + u"\r\n"));
    return address;
  }
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return address;
  std::u16string first;
  if (!file.ReadString(first)) return address;
  return AddressFromFileLine(first, address);
}

bool IsLoopbackAddress(std::u16string_view address) {
  if (address == u"localhost" || address == u"::1") return true;
  unsigned b[4];
  char tail = 0;
  return std::sscanf(platform::Utf16ToUtf8(address).c_str(), "%u.%u.%u.%u%c", &b[0], &b[1], &b[2], &b[3], &tail) == 4 &&
         b[0] == 127 && b[1] < 256 && b[2] < 256 && b[3] < 256;
}

std::u16string AddressFromFileLine(const std::u16string& line, const std::u16string& stored) {
  if (line.empty() || line.find(u'.') == std::u16string::npos) return stored;
  return line == kLoopbackLine ? std::u16string(kFallbackServerAddress) : line;
}

AdapterLister SystemAdapterLister() { return platform::ListNetworkAdapters; }

ScanConnector TcpScanConnector() {
  return [](const std::string& address, std::uint16_t port, int timeout_ms) {
    return platform::ProbeTcp(address, port, timeout_ms).outcome == platform::ProbeOutcome::kOpen;
  };
}

std::u16string FindServerAddress(const AdapterLister& adapters, const ScanConnector& connector, std::uint16_t port) {
  std::vector<platform::NetworkAdapter> list;
  std::vector<std::string> kept;
  if (adapters && adapters(&list)) {
    for (const platform::NetworkAdapter& a : list) {
      char hw[32];
      std::snprintf(hw, sizeof(hw), "%02X-%02X-%02X-%02X-%02X-%02X", a.hardware_address[0], a.hardware_address[1],
                    a.hardware_address[2], a.hardware_address[3], a.hardware_address[4], a.hardware_address[5]);
      Log("%s : %s\n", hw, a.ipv4.c_str());
      if (!a.ipv4.empty()) kept.push_back(a.ipv4);
    }
  }
  std::string own;
  for (const std::string& ip : kept) {
    unsigned b[4];
    if (std::sscanf(ip.c_str(), "%u.%u.%u.%u", &b[0], &b[1], &b[2], &b[3]) != 4) continue;
    if (b[0] == 0 || b[0] == 127) continue;
    own = ip;
    break;
  }
  std::u16string result;
  if (!own.empty() && connector) {
    const std::string prefix = own.substr(0, own.rfind('.'));
    for (int i = 1; i <= kScanLastHost; ++i) {
      char candidate[64];
      std::snprintf(candidate, sizeof(candidate), "%s.%d", prefix.c_str(), i);
      if (own == candidate) continue;
      if (connector(candidate, port, kScanProbeMs)) {
        result = platform::Utf8ToUtf16(candidate);
        break;
      }
    }
  }
  Log("ServerAutoAddress %s\n", U8(result).c_str());
  return result;
}
