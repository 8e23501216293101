// Whether the update web server can be reached, probed once per process with
// the reachability tools in the program folder.
//
// The probe: with no Internet connection (platform/internet_state.h) the answer
// is 0 and nothing is remembered. Otherwise, when "tcping" is in the program
// folder it runs "tcping -n 2 <host>" and the server is reachable when the
// output says "Port is open"; else it runs "cping <host> -n:1 -w:3000" and the
// server is reachable when the output says "replied in" and the address that
// begins the output (up to its first space) begins neither with "192" nor with
// "127" (an answer from the local network is not the web server). The host is
// the update server name (UpdateServerName()). The answer, 0 or 1, is kept for
// the life of the process.
//
// The tools are run from argv arrays: the host is always one argument, however
// it is spelled.
#pragma once

#include <string>

inline constexpr char kTcpingProgram[] = "tcping";
inline constexpr char kCpingProgram[] = "cping";

// 1 when the update web server answered, else 0. Probes on the first call (and
// again after a call that found no Internet connection); runs on the start-up
// thread.
int WebServerReachable();

// One probe of host with the tools in program_folder, without the Internet
// check and without remembering. Logs "tcping %x, (%s)" or "cping %x, (%s)".
int ProbeWebServer(const std::string& program_folder, const std::u16string& host);

// The readers of the tools' output. TcpingReachable: 1 when the output says
// "Port is open"; *detail is then the word after "Ping statistics for ", else
// the whole output. CpingReachable: 1 when the output says "replied in" and
// does not begin with "192" or "127"; *detail is the output up to its first
// space when it says "replied in", else the whole output.
int TcpingReachable(const std::u16string& output, std::u16string* detail);
int CpingReachable(const std::u16string& output, std::u16string* detail);

// Forgets the remembered answer (tests).
void ResetWebServerReachableForTests();
