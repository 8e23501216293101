// The cuepad program hands over to an update program: from the update
// service (a local HTTPS service with a test CA), from the room's player
// (cuepad-playersim --www), and from a stick (a folder listed as the
// removable drives). The update program is a script that writes its path
// and arguments to a file. The program folder holds tcping, which probes the
// service's port.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/internet_state.h"
#include "platform/process.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/playersim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_keys.h"
#include "tests/support/update_service.h"
#include "update/update_http.h"

namespace {

constexpr int kRunMs = 60000;
// The log lines the runs wait for: the window up, the update check ended
// with the client going on.
constexpr char kWindowUp[] = "InitInstance OK()";
constexpr char kCheckDone[] = "Update check: done, the client goes on";

class UpdateE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::MakeClientFolders(dir.path()));
    ASSERT_TRUE(env()->CreateFolder(dir.Join("tmp")));
  }

  platform::Env* env() { return platform::DefaultEnv(); }
  std::string ArgsFile() { return dir.Join("updater-args.txt"); }

  // The fake update program: its path and arguments, one a line.
  std::string UpdaterScript() {
    // The script writes to a .part file and then renames it, so a reader polling ArgsFile() finds
    // the whole text or nothing. printf repeats its format for each argument, which puts $0 on the
    // first line and one parameter on each line after it. The path stands in single quotes and
    // must not contain one.
    return "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + ArgsFile() + ".part'\nmv '" + ArgsFile() + ".part' '" +
           ArgsFile() + "'\n";
  }
  void WriteScript(const std::string& path) {
    // Everything before the last slash is created as the folder, so the path must contain a slash.
    ASSERT_TRUE(env()->CreateFolder(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(env()->WriteFileAtomic(path, UpdaterScript()));
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
  }

  // Runs the client headless to its end; its exit code (-1: it did not end).
  int RunClient(std::vector<std::string> args, std::vector<std::string> vars = {}) {
    // TMPDIR moves the client's download folder under this test's own directory, where the web
    // test expects to find Update_001.
    vars.push_back("TMPDIR=" + dir.Join("tmp"));
    args.insert(args.begin(), "--headless");
    auto child = platform::DefaultProcessRunner()->Start(test_support::CuepadClientArgv(dir.path(), args, vars));
    if (!child) return -1;
    char buf[4096];
    // The output is thrown away but has to be read: a child whose pipe is full would block and
    // never exit. The loop ends at the first result of zero or less, and the exit code is
    // collected after that.
    while (child->ReadOutput(buf, sizeof buf, kRunMs) > 0) {
    }
    int code = -1;
    return child->WaitForExit(kRunMs, &code) ? code : -1;
  }

  // Runs the client headless until its log holds `until`, then ends it as a
  // stop signal does; its exit code (-1: it did not end). The update check
  // runs beside the window, so a run that must see the check through waits
  // for its end instead of a fixed time.
  int RunClientUntil(std::vector<std::string> args, const std::string& until, std::vector<std::string> vars = {}) {
    vars.push_back("TMPDIR=" + dir.Join("tmp"));
    args.insert(args.begin(), "--headless");
    args.insert(args.end(), {"--exit-after", "60"});
    env()->DeleteFile(dir.Join("data/cuepad.log"));  // an earlier run's lines must not count
    auto child = platform::DefaultProcessRunner()->Start(test_support::CuepadClientArgv(dir.path(), args, vars));
    if (!child) return -1;
    const bool seen = test_support::WaitForClientLog(dir.path(), until, kRunMs);
    EXPECT_TRUE(seen) << until << "\n" << Log();
    ::kill(child->pid(), SIGTERM);
    char buf[4096];
    while (child->ReadOutput(buf, sizeof buf, kRunMs) > 0) {
    }
    int code = -1;
    return child->WaitForExit(kRunMs, &code) ? code : -1;
  }

  // The lines the update program wrote; empty when it did not run in time.
  std::vector<std::string> UpdaterArgs(int wait_ms = 10000) {
    std::string text;
    // The update program is a process of its own and may write after the client has ended, hence
    // the polling. With the default wait the file is tried at 0, 50, ... 10000 ms.
    for (int waited = 0; waited <= wait_ms; waited += 50) {
      if (env()->ReadFile(ArgsFile(), &text)) break;
      env()->SleepMs(50);
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The tests look for the absence of lines that an earlier run did log, so they depend on the
  // client starting its log afresh at each run. The text is empty when there is no log.
  std::string Log() {
    std::string text;
    env()->ReadFile(dir.Join("data/cuepad.log"), &text);
    return text;
  }

  test_support::TempDir dir;
};

TEST_F(UpdateE2eTest, WebUpdateRunsTheVerifiedProgramWithItsParameters) {
  if (!platform::InternetConnected()) GTEST_SKIP() << "the client probes the service only with a default route";
  test_support::TempDir www;
  test_support::UpdateService service;
  ASSERT_TRUE(service.Start(www.path()));
  const std::string folder = www.Join("freshen/cuepad/x86/update");
  ASSERT_TRUE(env()->CreateFolder(folder));
  ASSERT_TRUE(env()->WriteFileAtomic(www.Join("freshen/update.php"),
                                     "<p>Successful end</p><p>name: " + service.host() + "</p>"));
  WriteScript(folder + "/Freshen");
  ASSERT_TRUE(env()->WriteFileAtomic(
      folder + "/update.ini",
      "[HEADER]\nAPPTITLE=Cuepad\nFILENUMBER=1\nFILENAME=cuepad\nFILEVERSION=1.0.47.0\nAPPFOLDER=\n"
      "[UPDATE]\nFILENAME=Freshen\nVERSION=\nBUILDDATE=\nSHA256=" +
          Sha256OfFile(folder + "/Freshen") + "\n[FILE1]\nFILENAME=cuepad\nVERSION=1.0.47.0\nCHECKSUM=c1\n"));
  ASSERT_TRUE(test_support::WriteClientUpdateService(dir.path(), service.host(), service.ca_file()));

  // No: the client starts normally and nothing runs.
  EXPECT_EQ(RunClientUntil({"--answer", "no", "-IP:127.0.0.2"}, kCheckDone), 0);
  EXPECT_NE(Log().find("InitInstance OK()"), std::string::npos) << Log();
  EXPECT_FALSE(env()->Exists(ArgsFile()));
  EXPECT_NE(service.requests().size(), 0u);

  // -iFreshen: not a single request.
  const std::size_t before = service.requests().size();
  EXPECT_EQ(RunClientUntil({"--answer", "yes", "-iFreshen", "-IP:127.0.0.2"}, kWindowUp), 0);
  EXPECT_EQ(service.requests().size(), before);
  EXPECT_FALSE(env()->Exists(ArgsFile()));

  // Yes: the update program runs with exactly its parameters and the client ends.
  EXPECT_EQ(RunClient({"--answer", "yes", "-IP:127.0.0.2"}), 1);
  const std::string download = dir.Join("tmp") + "/cuepad-" + std::to_string(::geteuid()) + "/Update_001";
  const std::vector<std::string> expected = {
      download + "/Freshen",
      "https://" + service.host() + "/freshen/cuepad/x86/update/",
      std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client",
      dir.Join("data") + "/",
      download,
      "[KILL]|cuepad|CuepadClass|",
      "[HEADER]|Cuepad|1|cuepad|1.0.47.0|",
      "[FILE]|cuepad|1.0.47.0|||c1",
  };
  EXPECT_EQ(UpdaterArgs(), expected) << Log();
  // The window was up before the check, which then closed it.
  const std::string log = Log();
  const std::size_t up = log.find("InitInstance OK()");
  ASSERT_NE(up, std::string::npos) << log;
  EXPECT_LT(up, log.find("strAutoupdate"));
  EXPECT_NE(log.find("Update check: an updater took over, the client closes"), std::string::npos) << log;
  EXPECT_NE(Log().find("ServerName = (" + service.host() + ")"), std::string::npos);
  const std::vector<std::string> requests = service.requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[requests.size() - 3], "/freshen/update.php");
  EXPECT_EQ(requests[requests.size() - 2], "/freshen/cuepad/x86/update/update.ini");
  EXPECT_EQ(requests.back(), "/freshen/cuepad/x86/update/Freshen");
}

TEST_F(UpdateE2eTest, ATricklingServiceHoldsNeitherTheWindowNorTheCheckPastItsDeadline) {
  if (!platform::InternetConnected()) GTEST_SKIP() << "the client probes the service only with a default route";
  test_support::TempDir www;
  test_support::UpdateService service;
  ASSERT_TRUE(service.Start(www.path(), /*trickle_seconds=*/2));
  ASSERT_TRUE(env()->CreateFolder(www.Join("freshen")));
  ASSERT_TRUE(env()->WriteFileAtomic(www.Join("freshen/update.php"),
                                     "<p>Successful end</p><p>name: " + service.host() + "</p>"));
  ASSERT_TRUE(test_support::WriteClientUpdateService(dir.path(), service.host(), service.ca_file()));
  ASSERT_TRUE(env()->WriteFileAtomic(dir.Join("config/Orvane Multimedia Inc./Cuepad.ini"),
                                     "[Settings]\r\nUpdateCheckTimeLimitSeconds=6\r\n"));

  const auto started = std::chrono::steady_clock::now();
  auto seconds_since_start = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  auto child = platform::DefaultProcessRunner()->Start(test_support::CuepadClientArgv(
      dir.path(), {"--headless", "--answer", "no", "-IP:127.0.0.2", "--exit-after", "60"},
      {"TMPDIR=" + dir.Join("tmp")}));
  ASSERT_NE(child, nullptr);
  // The window comes at once, long before the service has sent its page.
  ASSERT_TRUE(test_support::WaitForClientLog(dir.path(), "InitInstance OK()", 10000)) << Log();
  EXPECT_LT(seconds_since_start(), 3.0) << Log();
  // The check ends by its deadline (6 s), with the page only begun.
  ASSERT_TRUE(test_support::WaitForClientLog(dir.path(), kCheckDone, 20000)) << Log();
  EXPECT_LT(seconds_since_start(), 6.0 + 4.0) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("ended at the update check's deadline"), std::string::npos) << log;
  EXPECT_NE(log.find("AutoUpdate : the check passed its deadline of 6 s"), std::string::npos) << log;
  EXPECT_LT(log.find("InitInstance OK()"), log.find("ServerName = ("));
  ::kill(child->pid(), SIGTERM);
  char buf[4096];
  while (child->ReadOutput(buf, sizeof buf, kRunMs) > 0) {
  }
  int code = -1;
  EXPECT_TRUE(child->WaitForExit(kRunMs, &code));
  EXPECT_EQ(code, 0);
}

TEST_F(UpdateE2eTest, WebUpdateWithAnUntrustedCertificateRunsNothing) {
  if (!platform::InternetConnected()) GTEST_SKIP() << "the client probes the service only with a default route";
  test_support::TempDir www;
  test_support::UpdateService service;
  ASSERT_TRUE(service.Start(www.path()));
  ASSERT_TRUE(env()->CreateFolder(www.Join("freshen/cuepad/x86/update")));
  ASSERT_TRUE(env()->WriteFileAtomic(www.Join("freshen/cuepad/x86/update/update.ini"),
                                     "[HEADER]\nAPPTITLE=C\nFILENAME=cuepad\nFILEVERSION=9.0\n[UPDATE]\nFILENAME=F\n"));
  ASSERT_TRUE(test_support::WriteClientUpdateService(dir.path(), service.host(), ""));
  EXPECT_EQ(RunClientUntil({"--answer", "yes", "-IP:127.0.0.2"}, kCheckDone), 0);
  EXPECT_FALSE(env()->Exists(ArgsFile()));
  EXPECT_NE(Log().find("SSL"), std::string::npos) << Log();
}

TEST_F(UpdateE2eTest, AWebUpdateProgramThatCannotStartLeavesTheClientRunning) {
  if (!platform::InternetConnected()) GTEST_SKIP() << "the client probes the service only with a default route";
  test_support::TempDir www;
  test_support::UpdateService service;
  ASSERT_TRUE(service.Start(www.path()));
  const std::string folder = www.Join("freshen/cuepad/x86/update");
  ASSERT_TRUE(env()->CreateFolder(folder));
  // The first bytes of a real program, as a cut download would leave them.
  std::string program;
  ASSERT_TRUE(env()->ReadFile("/bin/true", &program));
  ASSERT_TRUE(env()->WriteFileAtomic(folder + "/Freshen", program.substr(0, 200)));
  ASSERT_TRUE(env()->WriteFileAtomic(folder + "/update.ini",
                                     "[HEADER]\nAPPTITLE=Cuepad\nFILENAME=cuepad\nFILEVERSION=1.0.47.0\n"
                                     "[UPDATE]\nFILENAME=Freshen\nSHA256=" +
                                         Sha256OfFile(folder + "/Freshen") + "\n"));
  ASSERT_TRUE(test_support::WriteClientUpdateService(dir.path(), service.host(), service.ca_file()));
  EXPECT_EQ(RunClientUntil({"--answer", "yes", "-IP:127.0.0.2"}, kCheckDone), 0);
  EXPECT_NE(Log().find("could not be started: the client goes on"), std::string::npos) << Log();
  EXPECT_NE(Log().find("update=none"), std::string::npos);
  EXPECT_EQ(Log().find("update=started"), std::string::npos);
  EXPECT_NE(Log().find("The update program could not be started."), std::string::npos);
  EXPECT_NE(Log().find("InitInstance OK()"), std::string::npos);
}

class MediaUpdateE2eTest : public UpdateE2eTest {
 protected:
  void SetUp() override {
    UpdateE2eTest::SetUp();
    // The update service is a closed loopback port: not reachable.
    ASSERT_TRUE(test_support::WriteClientUpdateService(dir.path(), "127.0.0.1:9", ""));
    ASSERT_TRUE(env()->CreateFolder(dir.Join("stick")));
    ASSERT_TRUE(key.WritePublicKey(dir.Join("keys/release.pem")));
    Settings("");
  }
  std::string Drives() { return "CUEPAD_REMOVABLE_DRIVES=" + dir.Join("stick"); }
  // The client's settings: the test's key folder, the player's ports and more.
  void Settings(const std::string& more) {
    ASSERT_TRUE(env()->WriteFileAtomic(dir.Join("config/Orvane Multimedia Inc./Cuepad.ini"),
                                       "[Settings]\r\nUpdateKeyFolder=" + dir.Join("keys") + "\r\n" + more));
  }
  void PlayerPorts(int tcp, int http, const std::string& more = "") {
    Settings("PlayerPort=" + std::to_string(tcp) + "\r\nPlayerHttpPort=" + std::to_string(http) + "\r\n" + more);
  }
  // Signs the file at path: path + ".sig" beside it.
  void Sign(const std::string& path) {
    std::string bytes;
    ASSERT_TRUE(env()->ReadFile(path, &bytes));
    ASSERT_TRUE(env()->WriteFileAtomic(path + ".sig", key.Sign(bytes)));
  }
  std::string PrivateCopy() { return dir.Join("tmp") + "/cuepad-" + std::to_string(::geteuid()) + "/CuepadUpdate"; }

  test_support::UpdateKey key;
};

TEST_F(MediaUpdateE2eTest, StickUpdaterRunsOnYes) {
  WriteScript(dir.Join("stick/orvaneupdate/CuepadUpdate"));
  Sign(dir.Join("stick/orvaneupdate/CuepadUpdate"));
  ASSERT_TRUE(env()->WriteFileAtomic(dir.Join("stick/orvaneupdate/update.txt"), "Cuepad : 1.0.47.0\r\n"));

  EXPECT_EQ(RunClientUntil({"--answer", "no", "-IP:127.0.0.2"}, kCheckDone, {Drives()}), 0);
  EXPECT_FALSE(env()->Exists(ArgsFile()));
  EXPECT_NE(Log().find("Do you want to USB upgrade the program?"), std::string::npos);

  EXPECT_EQ(RunClientUntil({"--answer", "yes", "-iFreshen", "-IP:127.0.0.2"}, kWindowUp, {Drives()}), 0);
  EXPECT_EQ(Log().find("USB upgrade"), std::string::npos);

  EXPECT_EQ(RunClient({"--answer", "yes", "-IP:127.0.0.2"}, {Drives()}), 1);
  EXPECT_EQ(UpdaterArgs(), std::vector<std::string>{PrivateCopy()});

  // Without its signature: nothing is asked and nothing runs.
  env()->DeleteFile(ArgsFile());
  ASSERT_TRUE(env()->DeleteFile(dir.Join("stick/orvaneupdate/CuepadUpdate.sig")));
  EXPECT_EQ(RunClientUntil({"--answer", "yes", "-IP:127.0.0.2"}, kCheckDone, {Drives()}), 0);
  EXPECT_FALSE(env()->Exists(ArgsFile()));
  EXPECT_EQ(Log().find("USB upgrade"), std::string::npos);
  EXPECT_NE(Log().find("has no signature"), std::string::npos) << Log();
}

TEST_F(MediaUpdateE2eTest, AnUpdaterThatCannotStartLeavesTheClientRunning) {
  // The first bytes of a real program: signed, but no program any more.
  std::string program;
  ASSERT_TRUE(env()->ReadFile("/bin/true", &program));
  const std::string updater = dir.Join("stick/CuepadUpdate");
  ASSERT_TRUE(env()->WriteFileAtomic(updater, program.substr(0, 200)));
  Sign(updater);
  EXPECT_EQ(RunClientUntil({"--answer", "yes", "-IP:127.0.0.2"}, kCheckDone, {Drives()}), 0);
  EXPECT_NE(Log().find("could not be started: the client goes on"), std::string::npos) << Log();
  EXPECT_NE(Log().find("The update program could not be started."), std::string::npos);
  EXPECT_NE(Log().find("InitInstance OK()"), std::string::npos);
}

TEST_F(MediaUpdateE2eTest, PlayerUpdaterIsFetchedAndRunsOnYes) {
  test_support::TempDir www;
  WriteScript(www.Join("orvaneupdate/CuepadUpdate"));
  Sign(www.Join("orvaneupdate/CuepadUpdate"));
  ASSERT_TRUE(env()->WriteFileAtomic(www.Join("orvaneupdate/update.txt"), "; room 4\r\n\r\ncuepad:1.0.47.0\r\n"));
  test_support::PlayerSimProcess sim;
  ASSERT_TRUE(sim.Start({"--www", www.path()}));
  PlayerPorts(sim.tcp_port(), sim.http_port());

  // No: nothing is downloaded, and an old copy goes.
  ASSERT_TRUE(env()->WriteFileAtomic(dir.Join("data/CuepadUpdate"), "old copy"));
  EXPECT_EQ(RunClientUntil({"--answer", "no", "-IP:127.0.0.1"}, kCheckDone, {Drives()}), 0);
  EXPECT_FALSE(env()->Exists(ArgsFile()));
  EXPECT_NE(Log().find("Local 1 : strUpdate(1.0.47.0), strVersion (1.0.46.83) => CuepadUpdate"), std::string::npos)
      << Log();
  EXPECT_FALSE(env()->Exists(dir.Join("data/update.txt")));  // read and deleted
  EXPECT_FALSE(env()->Exists(dir.Join("data/CuepadUpdate")));
  EXPECT_EQ(Log().find("Download CuepadUpdate"), std::string::npos);

  EXPECT_EQ(RunClient({"--answer", "yes", "-IP:127.0.0.1"}, {Drives()}), 1);
  EXPECT_EQ(UpdaterArgs(), std::vector<std::string>{dir.Join("data/CuepadUpdate")});

  // Unsigned, or larger than UpdateMaxMB: fetched after the yes, not kept, not run.
  env()->DeleteFile(ArgsFile());
  ASSERT_TRUE(env()->DeleteFile(www.Join("orvaneupdate/CuepadUpdate.sig")));
  EXPECT_EQ(RunClientUntil({"--answer", "yes", "-IP:127.0.0.1"}, kCheckDone, {Drives()}), 0);
  EXPECT_FALSE(env()->Exists(ArgsFile()));
  EXPECT_FALSE(env()->Exists(dir.Join("data/CuepadUpdate")));
  EXPECT_NE(Log().find("was not fetched whole: nothing runs"), std::string::npos) << Log();
  std::string big = UpdaterScript();
  big.resize(std::size_t{3} << 20, '#');
  ASSERT_TRUE(env()->WriteFileAtomic(www.Join("orvaneupdate/CuepadUpdate"), big));
  Sign(www.Join("orvaneupdate/CuepadUpdate"));
  PlayerPorts(sim.tcp_port(), sim.http_port(), "UpdateMaxMB=1\r\n");
  EXPECT_EQ(RunClientUntil({"--answer", "yes", "-IP:127.0.0.1"}, kCheckDone, {Drives()}), 0);
  EXPECT_FALSE(env()->Exists(ArgsFile()));
  EXPECT_FALSE(env()->Exists(dir.Join("data/CuepadUpdate")));
  EXPECT_FALSE(env()->Exists(dir.Join("data/CuepadUpdate.part")));
  EXPECT_NE(Log().find("Download CuepadUpdate failed"), std::string::npos) << Log();

  // The same version as the client's: passed over.
  env()->DeleteFile(ArgsFile());
  ASSERT_TRUE(env()->WriteFileAtomic(www.Join("orvaneupdate/update.txt"), "Cuepad : 1.0.46.83\r\n"));
  EXPECT_EQ(RunClientUntil({"--answer", "yes", "-IP:127.0.0.1"}, kCheckDone, {Drives()}), 0);
  EXPECT_FALSE(env()->Exists(ArgsFile()));
}

TEST_F(MediaUpdateE2eTest, APlayerThatDripsItsVersionFileDoesNotHoldTheStart) {
  auto server = platform::DefaultProcessRunner()->Start(
      {"/usr/bin/python3", std::string(CUEPAD_SOURCE_DIR) + "/tests/support/drip_http_server.py"});
  ASSERT_TRUE(server);
  std::string out;
  char buf[64];
  while (out.find('\n') == std::string::npos) {
    const std::int64_t n = server->ReadOutput(buf, sizeof buf, 10000);
    ASSERT_GT(n, 0);
    out.append(buf, static_cast<std::size_t>(n));
  }
  const int port = std::stoi(out.substr(out.find(' ') + 1));
  PlayerPorts(9, port, "UpdateTextTimeLimitSeconds=2\r\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunClientUntil({"--answer", "yes", "-IP:127.0.0.1"}, kCheckDone, {Drives()}), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_NE(Log().find("Download update.txt failed"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Local upgrade"), std::string::npos);
  server->Kill();
  server->WaitForExit(platform::kWaitForever, nullptr);
}

}  // namespace
