/*
 * Prepares a folder for the built cuepad program, runs the program on it and gathers what it
 * prints and logs. The helpers share no state but the folder layout: data, run and config below
 * one test folder, handed to the program through environment variables. MakeClientFolders comes
 * first, because the writers of tables and settings do not create missing folders. RunCuepadClient
 * joins the later steps: build the arguments, start, read the output, wait, and kill on a timeout.
 */
#include "tests/support/cuepad_client.h"

#include <utility>

#include "platform/env.h"
#include "platform/process.h"

namespace test_support {

// Stops at the first folder that cannot be made. A folder that is already there counts as made, so
// calling this twice does no harm.
bool MakeClientFolders(const std::string& folder) {
  platform::Env* env = platform::DefaultEnv();
  return env->CreateFolder(folder + "/data") && env->CreateFolder(folder + "/run") &&
         env->CreateFolder(folder + "/config/Orvane Multimedia Inc.");
}

bool CopyClientPhoneticTables(const std::string& folder) {
  platform::Env* env = platform::DefaultEnv();
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"third_party/npm/node_modules/pinyin/data/dict-zi.js", "dict-zi.js"},
        {"data/cjst.js", "cjst.js"}}) {
    std::string bytes;
    // A failed read skips the write, so no empty table appears. A table copied earlier in the loop
    // stays in place.
    if (!env->ReadFile(std::string(CUEPAD_SOURCE_DIR) + "/" + from, &bytes) ||
        !env->WriteFileAtomic(folder + "/data/" + to, bytes)) {
      return false;
    }
  }
  return true;
}

bool WriteSampleCatalogue(const std::string& path, int songs) {
  auto maker = platform::DefaultProcessRunner()->Start(
      {std::string(CUEPAD_BINARY_DIR) + "/cuepad-catalogue", "sample", "--songs", std::to_string(songs), path});
  int code = -1;
  // True needs all three: the maker started, it ended within 30 seconds, and it exited with 0.
  return maker && maker->WaitForExit(30000, &code) && code == 0;
}

bool WriteClientPlayerPorts(const std::string& folder, int tcp_port, int http_port) {
  // Ports 4000 and 4001 give the lines [Settings], PlayerPort=4000 and PlayerHttpPort=4001, each
  // ended by CR LF. The write replaces the whole file, so settings written there before are gone.
  const std::string ini = "[Settings]\r\nPlayerPort=" + std::to_string(tcp_port) +
                          "\r\nPlayerHttpPort=" + std::to_string(http_port) + "\r\n";
  return platform::DefaultEnv()->WriteFileAtomic(folder + "/config/Orvane Multimedia Inc./Cuepad.ini", ini);
}

std::vector<std::string> CuepadClientArgv(const std::string& folder, const std::vector<std::string>& args,
                                          const std::vector<std::string>& vars) {
  std::vector<std::string> argv = {"/usr/bin/env",
                                   "CUEPAD_DATA_DIR=" + folder + "/data/",
                                   "CUEPAD_CONFIG_DIR=" + folder + "/config",
                                   "CUEPAD_PROGRAM_DIR=" + std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client",
                                   "XDG_RUNTIME_DIR=" + folder + "/run",
                                   "CUEPAD_DEBUG_OUTPUT=0"};
  // These must stand before the program path, since env takes only the leading NAME=value words as
  // variables. Coming after the fixed ones, they also win: CUEPAD_DEBUG_OUTPUT=1 here overrides
  // the 0 above.
  argv.insert(argv.end(), vars.begin(), vars.end());
  argv.push_back(std::string(CUEPAD_BINARY_DIR) + "/cuepad");
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::string ClientLog(const std::string& folder) {
  std::string text;
  platform::DefaultEnv()->ReadFile(folder + "/data/cuepad.log", &text);
  return text;
}

bool WaitForClientLog(const std::string& folder, const std::string& text, int timeout_ms) {
  constexpr int kPollMs = 50;
  // Time is counted in sleeps, not read from a clock. A limit of 120 looks at 0, 50 and 100 ms; a
  // limit of 0 does not look at all.
  for (int waited = 0; waited < timeout_ms; waited += kPollMs) {
    if (ClientLog(folder).find(text) != std::string::npos) return true;
    platform::DefaultEnv()->SleepMs(kPollMs);
  }
  return false;
}

int FinishChild(platform::ChildProcess* child, std::string* output, int timeout_ms) {
  char buf[4096];
  for (;;) {
    // The output is read before the wait, since a child that fills its pipe would block and not
    // exit. The limit applies to each read, and again to the wait below.
    const std::int64_t n = child->ReadOutput(buf, sizeof(buf), timeout_ms);
    if (n <= 0) break;
    output->append(buf, static_cast<std::size_t>(n));
  }
  int code = -1;
  if (!child->WaitForExit(timeout_ms, &code)) return -1;
  return code;
}

int RunCuepadClient(const std::string& folder, const std::vector<std::string>& args,
                    const std::vector<std::string>& vars, int timeout_ms, std::string* output) {
  auto child = platform::DefaultProcessRunner()->Start(CuepadClientArgv(folder, args, vars));
  if (!child) return -1;
  const int code = FinishChild(child.get(), output, timeout_ms);
  // FinishChild leaves a late child running, so it is killed here. The second wait collects it,
  // and its code is dropped so that the caller still gets -1.
  if (code == -1) {
    child->Kill();
    int ignored = 0;
    child->WaitForExit(5000, &ignored);
  }
  return code;
}

}  // namespace test_support
