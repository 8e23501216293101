/*
 * Decides whether the update server answers by running a command-line tool and searching its text
 * output for a fixed phrase. ProbeWebServer picks the tool and hands the output to the matching
 * reader, which returns 0 or 1 and a detail for the log. WebServerReachable puts the connection
 * check and the remembered answer in g_reachable around that probe.
 */
#include "shell/web_server_reachable.h"

#include <atomic>

#include "base/app_settings.h"
#include "base/console_runner.h"
#include "base/folders.h"
#include "base/log.h"
#include "catalogue/song_record.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/internet_state.h"

namespace {

constexpr int kNotProbed = -1;
std::atomic<int> g_reachable{kNotProbed};

constexpr char16_t kPortIsOpen[] = u"Port is open";
constexpr char16_t kPingStatisticsFor[] = u"Ping statistics for ";  // 20 characters
constexpr char16_t kRepliedIn[] = u"replied in";

}  // namespace

int TcpingReachable(const std::u16string& output, std::u16string* detail) {
  if (output.find(kPortIsOpen) == std::u16string::npos) {
    *detail = output;
    return 0;
  }
  detail->clear();
  std::size_t stats = output.find(kPingStatisticsFor);
  if (stats != std::u16string::npos) {
    // The name ends at the first space, or at the end of the output when there is none: "Ping
    // statistics for web1 : 2 probes" gives "web1".
    std::u16string_view rest =
        std::u16string_view(output).substr(stats + std::char_traits<char16_t>::length(kPingStatisticsFor));
    *detail = song_record::Trim(rest.substr(0, rest.find(u' ')));
  }
  return 1;
}

int CpingReachable(const std::u16string& output, std::u16string* detail) {
  if (output.find(kRepliedIn) == std::u16string::npos) {
    *detail = output;
    return 0;
  }
  *detail = output.substr(0, output.find(u' '));
  // The detail is already set here, so a local answer is logged with its address although the
  // result is 0. A detail shorter than 3 characters is compared as it is.
  bool local = detail->compare(0, 3, u"192") == 0 || detail->compare(0, 3, u"127") == 0;
  return local ? 0 : 1;
}

int ProbeWebServer(const std::string& program_folder, const std::u16string& host) {
  const std::string host8 = platform::Utf16ToUtf8(host);
  const std::string tcping = JoinPath(program_folder, kTcpingProgram);
  std::u16string detail;
  int result;
  // The choice rests on the file's presence alone: a tcping that reports failure is not followed
  // by cping.
  if (platform::CurrentEnv()->Exists(tcping)) {
    std::u16string output = RunCommandArgv({tcping, "-n", "2", host8});
    result = TcpingReachable(output, &detail);
    Log("tcping %x, (%s)\n", result, U8(detail).c_str());
  } else {
    const std::string cping = JoinPath(program_folder, kCpingProgram);
    std::u16string output = RunCommandArgv({cping, host8, "-n:1", "-w:3000"});
    result = CpingReachable(output, &detail);
    Log("cping %x, (%s)\n", result, U8(detail).c_str());
  }
  return result;
}

int WebServerReachable() {
  // Asked before the remembered answer, so a lost connection gives 0 even after an earlier 1.
  if (!platform::InternetConnected()) return 0;
  if (g_reachable.load() == kNotProbed) {
    g_reachable.store(ProbeWebServer(ProgramFolder(), UpdateServerName()));
  }
  return g_reachable.load();
}

void ResetWebServerReachableForTests() { g_reachable.store(kNotProbed); }
