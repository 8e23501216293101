// What a settings file of many sections costs the client at start: the peak
// resident memory of `cuepad --headless` started with a Cuepad.ini of
// --sections sections (two keys each, as a spoiled or script-filled file
// might hold) beside the same client with a file of one section, each from an
// empty data folder, in one run. The client writes settings at start, so the
// figure holds a rewrite of the whole file too.
//
//   settings_file_bench [--sections N] [--cuepad PATH]
//
// --cuepad runs another build of the client in the same way. Prints both peaks
// and their difference; asserts nothing. Exit code 1 when a client failed.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

constexpr int kDefaultSections = 200'000;

// Peak resident memory in KiB of one headless run, or -1.
long PeakOfRun(const std::string& cuepad, const test_support::TempDir& dir, int sections) {
  const std::string config = dir.Join("config/Orvane Multimedia Inc.");
  platform::DefaultEnv()->CreateFolder(dir.Join("config"));
  platform::DefaultEnv()->CreateFolder(config);
  platform::DefaultEnv()->CreateFolder(dir.Join("data"));
  {
    std::ofstream ini(config + "/Cuepad.ini", std::ios::binary);
    ini << "[Settings]\nAddress=localhost\n";
    for (int i = 0; i < sections; ++i) {
      ini << "[Section" << i << "]\nKey" << i << "=Value that is somewhat long " << i << "\nOther=" << i << "\n";
    }
  }
  std::vector<std::string> args = {cuepad, "--headless", "--exit-after", "2", "-IP:127.0.0.1"};
  std::vector<std::string> vars = {"CUEPAD_DATA_DIR=" + dir.Join("data") + "/",
                                   "CUEPAD_CONFIG_DIR=" + dir.Join("config")};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "CUEPAD_", 7) != 0) vars.emplace_back(*e);
  }
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& v : vars) envp.push_back(v.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, cuepad.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  int sections = kDefaultSections;
  std::string cuepad = CUEPAD_BINARY_DIR "/cuepad";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--sections") == 0) sections = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--cuepad") == 0) cuepad = argv[i + 1];
  }
  test_support::TempDir small_dir, big_dir;
  const long small = PeakOfRun(cuepad, small_dir, 0);
  const long big = PeakOfRun(cuepad, big_dir, sections);
  if (small < 0 || big < 0) {
    std::fprintf(stderr, "settings_file_bench: a client run failed\n");
    return 1;
  }
  std::printf("peak RSS, one section:         %8.1f MB\n", small / 1024.0);
  std::printf("peak RSS, %d sections:    %8.1f MB\n", sections, big / 1024.0);
  std::printf("the file's cost:               %8.1f MB\n", (big - small) / 1024.0);
  return 0;
}
