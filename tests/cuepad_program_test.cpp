// The cuepad program itself, headless, against the simulated player on
// loopback: start-up to the queue request after the build, a refused second
// copy, the language message from another program, and the trail a crash leaves
// in the log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/notify_socket.h"
#include "tests/support/playersim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"

namespace {

// Starts the cuepad program as a child process and judges it by its exit code, its output and the
// log in its client folders. SetUp creates those folders in a fresh temporary directory. A test
// may start a simulated player and call PointAt, then launches the client with Start and either
// waits with Finish or follows the log while the client runs. Clients started within one test
// share the folders, which is what lets a second copy meet the first.
class CuepadProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test_support::MakeClientFolders(dir.path())); }

  // The simulated player must be running before this is called, since its ports go into the
  // client's settings, and the client must be started afterwards.
  void PointAt(const test_support::PlayerSimProcess& sim) {
    ASSERT_TRUE(test_support::WriteClientPlayerPorts(dir.path(), sim.tcp_port(), sim.http_port()));
  }

  // The client with its folders in the TempDir, always on loopback.
  std::unique_ptr<platform::ChildProcess> Start(std::vector<std::string> args, std::vector<std::string> vars = {}) {
    std::vector<std::string> argv = test_support::CuepadClientArgv(dir.path(), args, vars);
    return platform::DefaultProcessRunner()->Start(argv);
  }

  // Output until the program ends; its exit code (-1 when it did not end).
  static int Finish(platform::ChildProcess* child, std::string* output, int timeout_ms) {
    // The time limit keeps a hanging client from blocking the whole test run.
    return test_support::FinishChild(child, output, timeout_ms);
  }

  std::string Log() { return test_support::ClientLog(dir.path()); }

  bool WaitForLog(const std::string& text, int timeout_ms) {
    return test_support::WaitForClientLog(dir.path(), text, timeout_ms);
  }

  // Destroyed only after the test body, so the child objects held by a test go away before the
  // folders they use.
  test_support::TempDir dir;
};

TEST_F(CuepadProgramTest, HeadlessRunDownloadsBuildsAndAsksForTheQueue) {
  test_support::PlayerSimProcess sim;
  ASSERT_TRUE(sim.Start({"--songs", "120"}));
  std::string answer;
  // Queued before the client starts, so that its queue page has exactly one reservation to show.
  ASSERT_TRUE(sim.Command("queue add 7 1 0 Ann", &answer));
  PointAt(sim);

  // The client ends itself after six seconds; the 30 second limit below leaves room for a slow
  // start.
  auto client = Start({"--headless", "--exit-after", "6", "-iFreshen", "-IP:127.0.0.1"});
  ASSERT_NE(client, nullptr);
  std::string output;
  EXPECT_EQ(Finish(client.get(), &output, 30000), 0) << output;

  const std::string log = Log();
  // Moves forward to each step found, so the steps must appear in this order; a text that occurs
  // only before the previous step counts as missing.
  std::size_t at = 0;
  for (const char* step : {"InitInstance OK()", "KelServerConnect 127.0.0.1", "View: index build of",
                           "View: queue requested (sent)", "View: queue page, 120 songs in the catalogue",
                           "View: queue page shows 1 reservations", "Exit time reached", "ExitInstance"}) {
    const std::size_t found = log.find(step, at);
    ASSERT_NE(found, std::string::npos) << step << "\n" << log;
    at = found;
  }
  EXPECT_TRUE(platform::DefaultEnv()->Exists(dir.Join("data/serverlist.txt")));
  std::vector<platform::DirEntry> index_files;
  // The log only says that the build began; files in the temp folder show that it wrote something.
  ASSERT_TRUE(platform::DefaultEnv()->ListFolder(dir.Join("data/temp"), &index_files));
  EXPECT_FALSE(index_files.empty());
}

TEST_F(CuepadProgramTest, SecondCopyIsRefusedAndLanguageMessageReachesTheFirst) {
  // No player: the first copy only waits; its three attempts go to loopback.
  auto first = Start({"--headless", "--exit-after", "20", "-iFreshen", "-IP:127.0.0.2"});
  ASSERT_NE(first, nullptr);
  // The second copy may start only now. Without the wait the two would race, and either could turn
  // out to be the first.
  ASSERT_TRUE(WaitForLog("InitInstance OK()", 10000)) << Log();

  auto second = Start({"--headless", "-iFreshen", "-IP:127.0.0.2"});
  ASSERT_NE(second, nullptr);
  std::string output;
  // The refusal comes with exit code 1 and a message on the copy's own output. The checks on the
  // log further down make sure it left nothing there.
  EXPECT_EQ(Finish(second.get(), &output, 10000), 1);
  EXPECT_NE(output.find("The program already is in the process of executing."), std::string::npos) << output;

  auto sender = Start({"--send-language", "2"});
  ASSERT_NE(sender, nullptr);
  std::string sent;
  EXPECT_EQ(Finish(sender.get(), &sent, 10000), 0) << sent;
  // The sender's exit code only tells how sending went. The log line shows that the running client
  // received the language, which may take a moment, hence the wait.
  EXPECT_TRUE(WaitForLog("WM_SET_LANGUAGE 2", 5000)) << Log();

  const std::string log = Log();
  EXPECT_EQ(log.find("already"), std::string::npos);
  // The first and last occurrence are the same, so exactly one copy got through its start-up.
  EXPECT_EQ(log.find("InitInstance OK()"), log.rfind("InitInstance OK()"));
  // Ends the first copy before its 20 seconds are up. Waiting for its exit matters, because the
  // sender below expects to find no listener.
  first->Kill();
  int code = 0;
  first->WaitForExit(5000, &code);

  // Nothing listens once the client is gone.
  auto late = Start({"--send-language", "2"});
  ASSERT_NE(late, nullptr);
  std::string late_output;
  // With no client to take the message, sending fails with exit code 1.
  EXPECT_EQ(Finish(late.get(), &late_output, 10000), 1);
}

TEST_F(CuepadProgramTest, WithoutOpenGlTheStartIsRefusedNamingIt) {
  // Names a video driver that does not exist, so SDL cannot open a screen. The run must not be
  // headless, or the screen would not be needed.
  auto client = Start({"-iFreshen", "-IP:127.0.0.2", "--exit-after", "2"}, {"SDL_VIDEODRIVER=none-such"});
  ASSERT_NE(client, nullptr);
  std::string output;
  const int code = Finish(client.get(), &output, 20000);
  // A client built without screen support also fails to start, but for another reason, so this is
  // sorted out before the exit code is judged.
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  EXPECT_EQ(code, 1);
  EXPECT_NE(output.find("This program requires OpenGL 3.3"), std::string::npos) << output;
  // The refusal must come before initialisation is reported as done.
  EXPECT_EQ(Log().find("InitInstance OK()"), std::string::npos);
}

// Without any display the refusal says so, and what to do, rather than
// blaming the graphics.
TEST_F(CuepadProgramTest, WithoutADisplayTheStartIsRefusedSayingSo) {
  auto client =
      Start({"-iFreshen", "-IP:127.0.0.2", "--exit-after", "2", "--answer", "no"}, {"DISPLAY=", "WAYLAND_DISPLAY="});
  ASSERT_NE(client, nullptr);
  std::string output;
  const int code = Finish(client.get(), &output, 20000);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  EXPECT_EQ(code, 1);
  EXPECT_NE(output.find("No display: set DISPLAY (or WAYLAND_DISPLAY) or run with --headless"), std::string::npos)
      << output;
  EXPECT_EQ(output.find("OpenGL 3.3"), std::string::npos) << output;
}

TEST_F(CuepadProgramTest, WindowedRunOnAPrivateDisplay) {
  test_support::XvfbDisplay display;
  // A missing Xvfb skips the test, while one that is installed but does not come up fails it on
  // the next line.
  if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(display.ok()) << display.error();
  auto client = Start({"-iFreshen", "-IP:127.0.0.2", "--exit-after", "3", "--size", "640x480"});
  ASSERT_NE(client, nullptr);
  std::string output;
  const int code = Finish(client.get(), &output, 30000);
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  EXPECT_EQ(code, 0) << output;
  const std::string log = Log();
  // Shows that the client really ran with a window and did not fall back to headless mode.
  EXPECT_EQ(log.find("Headless:"), std::string::npos);
  EXPECT_NE(log.find("InitInstance OK()"), std::string::npos) << log;
  EXPECT_NE(log.find("ExitInstance"), std::string::npos) << log;
}

TEST_F(CuepadProgramTest, TellsItsServiceManagerReadyThenKeepsItsWatchdogFedUntilItStops) {
  // The manager's end, as systemd gives it to a Type=notify unit with
  // WatchdogSec: the socket in NOTIFY_SOCKET, the interval in WATCHDOG_USEC
  // (here 400 ms: a keep-alive every 100 ms).
  const std::string socket_path = dir.Join("notify");
  test_support::NotifySocket manager(socket_path);
  ASSERT_TRUE(manager.bound());
  auto client = Start({"--headless", "--exit-after", "3", "-iFreshen", "-IP:127.0.0.1"},
                      {"NOTIFY_SOCKET=" + socket_path, "WATCHDOG_USEC=400000"});
  ASSERT_NE(client, nullptr);

  std::vector<std::string> states;
  for (std::string state = manager.Receive(20000); !state.empty(); state = manager.Receive(5000)) {
    states.push_back(state);
    if (state == "STOPPING=1") break;
  }
  std::string output;
  EXPECT_EQ(Finish(client.get(), &output, 30000), 0) << output;

  ASSERT_FALSE(states.empty()) << Log();
  EXPECT_EQ(states.front(), "READY=1");
  EXPECT_EQ(states.back(), "STOPPING=1");
  const auto keep_alives = std::count(states.begin(), states.end(), "WATCHDOG=1");
  // Three seconds at one every 100 ms make about 30; a loaded machine may
  // turn the loop late, never this late.
  EXPECT_GE(keep_alives, 5) << Log();
  EXPECT_EQ(keep_alives + 2, static_cast<long>(states.size()));
  const std::string log = Log();
  const std::size_t ready = log.find("Service manager: ready, keep-alive every 100 ms");
  ASSERT_NE(ready, std::string::npos) << log;
  EXPECT_LT(ready, log.find("InitInstance OK()"));
}

// A crash ends the run as a crash and leaves its signal and a backtrace in
// the log; the next start keeps that log as cuepad.log.1 and begins anew.
TEST_F(CuepadProgramTest, AFatalSignalLeavesItsNameAndABacktraceInTheLog) {
  // No core file of the crash this test asks for (the child inherits it).
  rlimit no_core{0, 0};
  rlimit before{};
  getrlimit(RLIMIT_CORE, &before);
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  auto client = Start({"--headless", "-iFreshen", "-IP:127.0.0.2", "--exit-after", "60"});
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(WaitForLog("InitInstance OK()", 20000)) << Log();
  ASSERT_EQ(::kill(client->pid(), SIGSEGV), 0);
  std::string output;
  const int code = Finish(client.get(), &output, 20000);
  setrlimit(RLIMIT_CORE, &before);
  EXPECT_EQ(code, 128 + SIGSEGV) << output;

  const std::string crashed = Log();
  const std::size_t at = crashed.find("Crash: SIGSEGV");
  ASSERT_NE(at, std::string::npos) << crashed;
  // backtrace_symbols_fd's lines: "program(function+offset) [address]", the
  // client's own among them.
  const std::string trail = crashed.substr(at);
  EXPECT_NE(trail.find("/cuepad("), std::string::npos) << trail;
  EXPECT_GE(std::count(trail.begin(), trail.end(), '['), 3) << trail;
  // Standard error has it too (the journal of a service).
  EXPECT_NE(output.find("Crash: SIGSEGV"), std::string::npos) << output;

  auto next = Start({"--headless", "-iFreshen", "-IP:127.0.0.2", "--exit-after", "1"});
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Finish(next.get(), &output, 20000), 0) << output;
  std::string previous;
  ASSERT_TRUE(platform::DefaultEnv()->ReadFile(dir.Join("data/cuepad.log.1"), &previous));
  EXPECT_EQ(previous, crashed);
  EXPECT_EQ(Log().find("Crash:"), std::string::npos);
  EXPECT_NE(Log().find("InitInstance OK()"), std::string::npos);
}

}  // namespace
