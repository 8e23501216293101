/*
 * Starts real programs through the default process runner and checks their output, input, exit
 * codes, descriptors and session, then feeds fixed text to the parsers for X windows, routes, host
 * and port, and numbers. A case that starts a child talks to it through the returned ChildProcess,
 * whose destruction ends a program that still runs. StartDetached gives back just a pid, so its
 * case has to end the program itself. Cases that depend on PATH or DISPLAY put a VarEnv in place
 * of the real environment through ScopedEnv.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/internet_state.h"
#include "platform/process_fake.h"
#include "platform/tcp_probe.h"
#include "platform/window_finder.h"
#include "tests/support/child_ready.h"
#include "tests/support/temp_dir.h"
#include "tests/support/var_env.h"

namespace {

using platform::ChildProcess;
using platform::ProcessInfo;

platform::ProcessRunner* Runner() { return platform::DefaultProcessRunner(); }

// Collects output until a read gives zero or less. A failed read therefore looks the same as the
// end of the output, and the caller gets what had arrived by then. The 10 seconds bound one read,
// not the whole loop.
std::string ReadAll(ChildProcess* child) {
  std::string out;
  char buf[256];
  for (;;) {
    std::int64_t got = child->ReadOutput(buf, sizeof buf, 10000);
    if (got <= 0) break;
    out.append(buf, static_cast<std::size_t>(got));
  }
  return out;
}

// A process that has ended but has not been waited for keeps its /proc entry, so false means both
// ended and collected.
bool ProcessExists(int pid) { return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) == 0; }

TEST(ProcessRunnerTest, RunsArgvWithOutputAndExitCode) {
  // The arguments reach the program without a shell in between: a shell would split "a b" at the
  // blank, expand $HOME and cut the command at the semicolon.
  auto child = Runner()->Start({"/usr/bin/printf", "%s|%s", "a b", "$HOME;x"});
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(ReadAll(child.get()), "a b|$HOME;x");
  int code = -1;
  ASSERT_TRUE(child->WaitForExit(10000, &code));
  EXPECT_EQ(code, 0);

  // A program that runs and fails is not a failed start: Start gives a child, and the 1 comes from
  // WaitForExit.
  auto failing = Runner()->Start({"/usr/bin/false"});
  ASSERT_NE(failing, nullptr);
  ASSERT_TRUE(failing->WaitForExit(10000, &code));
  EXPECT_EQ(code, 1);
}

TEST(ProcessRunnerTest, InputReachesAProgramStartedWithItAndFailsOnceItEnded) {
  // head reads two lines, prints them and ends: what follows has no reader.
  auto child = Runner()->StartWithInput({"/usr/bin/head", "-n", "2"});
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->WriteInput("show\n"));
  EXPECT_TRUE(child->WriteInput("place 1 2 3 4\n"));
  // The read ends because head exits after its second line and so closes its output. With one line
  // fewer it would keep waiting for input.
  EXPECT_EQ(ReadAll(child.get()), "show\nplace 1 2 3 4\n");
  // The wait makes sure that the reading end of the pipe is gone before the next write. Without it
  // that write could still succeed.
  ASSERT_TRUE(child->WaitForExit(10000, nullptr));
  // No SIGPIPE ends this test here.
  EXPECT_FALSE(child->WriteInput("hide\n"));

  auto plain = Runner()->Start({"/usr/bin/cat"});
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->WriteInput("x\n"));  // its input is /dev/null
  EXPECT_EQ(ReadAll(plain.get()), "");
}

TEST(ProcessRunnerTest, ProgramsThatCannotStartGiveNull) {
  test_support::TempDir dir;
  std::string plain = dir.Join("not-executable");
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(plain, "#!/bin/true\n"));
  // A failure to execute has to be known by the time Start returns. It shows as null here, not as
  // a child with some exit code.
  EXPECT_EQ(Runner()->Start({}), nullptr);
  EXPECT_EQ(Runner()->Start({""}), nullptr);
  EXPECT_EQ(Runner()->Start({"/nonexistent/program"}), nullptr);
  EXPECT_EQ(Runner()->Start({plain}), nullptr);
  EXPECT_EQ(Runner()->Start({"printf", "x"}), nullptr);  // no PATH search
}

TEST(ProcessRunnerTest, ChildHasNoInputNoTerminalAndOnlyTheThreeDescriptors) {
  // A descriptor of ours without close-on-exec must not reach the child.
  int leaked = open("/dev/null", O_RDONLY);
  ASSERT_GE(leaked, 0);
  auto child = Runner()->Start({"/usr/bin/sleep", "30"});
  // Closed only after Start, since the descriptor has to be open while the child is created for
  // the check below to prove something.
  close(leaked);
  ASSERT_NE(child, nullptr);
  // The /proc entries read below describe whatever the pid is running at that moment, so the
  // program itself must be running first.
  ASSERT_TRUE(test_support::WaitUntilStarted(child->pid()));

  // The program may hold a file of its own open for a moment while it starts
  // (a file it reads while starting); a descriptor of ours would stay.
  std::vector<std::string> names;
  // Up to 500 looks, 2 ms apart, give the program about a second to close its own files. The last
  // list is what gets compared, so a descriptor that stays open still fails the test.
  for (int tries = 0; tries < 500; ++tries) {
    std::vector<platform::DirEntry> fds;
    ASSERT_TRUE(platform::DefaultEnv()->ListFolder("/proc/" + std::to_string(child->pid()) + "/fd", &fds));
    names.clear();
    for (const auto& e : fds) names.push_back(e.name);
    if (names.size() <= 3) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2"}));
  // readlink writes no terminating zero. The zeroed buffer and the size reduced by one leave one
  // in place for EXPECT_STREQ.
  char target[256] = {};
  ASSERT_GT(readlink(("/proc/" + std::to_string(child->pid()) + "/fd/0").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "/dev/null");

  // Own session and process group, no controlling terminal: fields 6, 7 and 5
  // of /proc/<pid>/stat after the name.
  std::string stat;
  ASSERT_TRUE(platform::DefaultEnv()->ReadFile("/proc/" + std::to_string(child->pid()) + "/stat", &stat));
  // The name stands in parentheses and may itself hold blanks or a ")", so the search is for the
  // last one. Adding 2 steps over it and the blank, which makes f[0] field 3, the state, and f[2]
  // to f[4] fields 5 to 7.
  std::string rest = stat.substr(stat.rfind(')') + 2);
  std::vector<std::string> f;
  // For the last field end becomes rest.size(), so pos moves one past the end and the loop stops.
  for (std::size_t pos = 0; pos < rest.size();) {
    std::size_t end = rest.find(' ', pos);
    if (end == std::string::npos) end = rest.size();
    f.push_back(rest.substr(pos, end - pos));
    pos = end + 1;
  }
  ASSERT_GT(f.size(), 4u);
  // The leader of a session and of a process group has its own pid as the id of both.
  EXPECT_EQ(f[2], std::to_string(child->pid()));  // process group
  EXPECT_EQ(f[3], std::to_string(child->pid()));  // session
  EXPECT_EQ(f[4], "0");                           // tty

  auto cat = Runner()->Start({"/usr/bin/cat"});  // reads standard input: ends at once
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(ReadAll(cat.get()), "");
  EXPECT_TRUE(cat->WaitForExit(10000, nullptr));
}

TEST(ProcessRunnerTest, ReadTimesOutCancelsAndKillEndsTheProgram) {
  auto child = Runner()->Start({"/usr/bin/sleep", "30"});
  ASSERT_NE(child, nullptr);
  char buf[16];
  // sleep prints nothing and keeps its output open, so the 50 ms run out. That result has to
  // differ from the end of the output.
  EXPECT_EQ(child->ReadOutput(buf, sizeof buf, 50), platform::kReadTimedOut);
  // A wait that times out leaves the program running and the child usable, which the steps below
  // depend on.
  EXPECT_FALSE(child->WaitForExit(50, nullptr));

  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    child->CancelRead();
  });
  // With no time limit, the cancel from the other thread is what ends this read before sleep does.
  // The 50 ms pause there gives the read time to begin waiting.
  EXPECT_EQ(child->ReadOutput(buf, sizeof buf, platform::kWaitForever), platform::kReadCancelled);
  canceller.join();

  child->Kill();
  int code = -1;
  ASSERT_TRUE(child->WaitForExit(10000, &code));
  // Death by a signal is reported as a shell does it, 128 plus the signal number: 128 + 9 = 137
  // here.
  EXPECT_EQ(code, 128 + SIGKILL);
}

// The pid is copied out because the child object is gone after the block. The final check also
// needs the destructor to have collected the process, since a zombie would still have its /proc
// entry.
TEST(ProcessRunnerTest, DestroyingAChildEndsIt) {
  int pid;
  {
    auto child = Runner()->Start({"/usr/bin/sleep", "30"});
    ASSERT_NE(child, nullptr);
    pid = child->pid();
    EXPECT_TRUE(ProcessExists(pid));
  }
  EXPECT_FALSE(ProcessExists(pid));
}

TEST(ProcessRunnerTest, ListsProcessesWithNameAndArguments) {
  auto child = Runner()->Start({"/usr/bin/sleep", "29.5"});
  ASSERT_NE(child, nullptr);
  // Until the child has executed sleep, it would be listed with the name and arguments of this
  // test.
  ASSERT_TRUE(test_support::WaitUntilStarted(child->pid()));
  std::vector<ProcessInfo> processes;
  ASSERT_TRUE(Runner()->ListProcesses(&processes));
  // These point into the vector, so the list must not change while they are in use.
  const ProcessInfo* self = nullptr;
  const ProcessInfo* sleeper = nullptr;
  for (const ProcessInfo& p : processes) {
    if (p.pid == getpid()) self = &p;
    if (p.pid == child->pid()) sleeper = &p;
  }
  ASSERT_NE(self, nullptr);
  // This is the file name of the test's own executable, so renaming the build target breaks the
  // check.
  EXPECT_EQ(self->name, "process_test");
  ASSERT_NE(sleeper, nullptr);
  EXPECT_EQ(sleeper->name, "sleep");
  EXPECT_EQ(sleeper->cmdline, (std::vector<std::string>{"/usr/bin/sleep", "29.5"}));
  EXPECT_EQ(self->uid, static_cast<int>(getuid()));
  EXPECT_EQ(sleeper->uid, Runner()->RealUid());
}

TEST(ProcessRunnerTest, TerminateEndsAProcessByPid) {
  auto child = Runner()->Start({"/usr/bin/sleep", "30"});
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(Runner()->CanTerminate(child->pid()));
  EXPECT_TRUE(Runner()->TerminateProcess(child->pid()));
  int code = -1;
  // The signal went out by pid, yet the process is still this object's child, so the exit code is
  // collected here: 128 + 15 = 143.
  ASSERT_TRUE(child->WaitForExit(10000, &code));
  EXPECT_EQ(code, 128 + SIGTERM);

  // The number is also positive, 1073741808. kill() takes zero and negative values as process
  // groups, which would test something else.
  const int no_such_pid = 0x3ffffff0;  // above any pid_max
  EXPECT_FALSE(Runner()->CanTerminate(no_such_pid));
  EXPECT_FALSE(Runner()->TerminateProcess(no_such_pid));
  // The runner refuses its own process. Otherwise this call would end the test run.
  EXPECT_FALSE(Runner()->TerminateProcess(getpid()));
}

TEST(FindProgramOnPathTest, SearchesAbsolutePathFolders) {
  test_support::VarEnv env;
  // Declared after env and so destroyed before it, while the environment it points to still
  // exists.
  platform::ScopedEnv scoped(&env);
  // Four entries: a missing folder, a relative one, an empty one, which a shell takes as the
  // working folder, and /usr/bin. The printf found below comes from the fourth.
  env.vars["PATH"] = "/nonexistent:relative/bin::/usr/bin";
  EXPECT_EQ(platform::FindProgramOnPath("printf"), "/usr/bin/printf");
  EXPECT_EQ(platform::FindProgramOnPath("no-such-program-here"), "");
  EXPECT_EQ(platform::FindProgramOnPath("bin/printf"), "");
  // With PATH unset the result is empty, so no built-in list of folders takes its place.
  env.vars.erase("PATH");
  EXPECT_EQ(platform::FindProgramOnPath("printf"), "");
}

// The first look has a usable PATH but no DISPLAY, the second a DISPLAY but no xprop to run. Both
// give nullopt, not an error.
TEST(WindowFinderTest, PosixFinderFindsNothingWithoutADisplay) {
  test_support::VarEnv env;
  platform::ScopedEnv scoped(&env);
  env.vars["PATH"] = "/usr/bin:/bin";
  EXPECT_EQ(platform::DefaultWindowFinder()->FindWindowPid("Onboard"), std::nullopt);
  env.vars["DISPLAY"] = ":99";
  env.vars["PATH"] = "/nonexistent";  // no xprop
  EXPECT_EQ(platform::DefaultWindowFinder()->FindWindowPid("Onboard"), std::nullopt);
}

// A keyboard the client or OskToggle starts must outlive nothing of ours:
// it keeps running without a ChildProcess to end it, and once ended it is
// collected (no zombie stays in the process list).
TEST(ProcessTest, DetachedProgramRunsOnItsOwnAndIsCollectedWhenEnded) {
  const int pid = Runner()->StartDetached({"/bin/sleep", "30"});
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(ProcessExists(pid));
  EXPECT_TRUE(Runner()->TerminateProcess(pid));
  bool gone = false;
  // Collecting the ended program happens some time after the signal, so this polls for about two
  // seconds, 200 times 10 ms, before it calls the process left behind.
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = !ProcessExists(pid);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone) << "pid " << pid << " left behind";
  // A failed detached start gives 0 where Start gives null, so callers have to test for a pid
  // above 0.
  EXPECT_EQ(Runner()->StartDetached({"/nonexistent/onboard"}), 0);
  EXPECT_EQ(Runner()->StartDetached({}), 0);
}

TEST(ProcessTest, FakeDetachedProgramJoinsTheProcessList) {
  platform::FakeProcessRunner fake;
  fake.AddProgram("/usr/bin/onboard", {});
  const int pid = fake.StartDetached({"/usr/bin/onboard"});
  ASSERT_GT(pid, 0);
  std::vector<ProcessInfo> list;
  ASSERT_TRUE(fake.ListProcesses(&list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].pid, pid);
  // The fake takes the last part of the program's path as the process name.
  EXPECT_EQ(list[0].name, "onboard");
  EXPECT_EQ(fake.StartDetached({"/usr/bin/florence"}), 0);
  // The start that failed is recorded too, so started() counts attempts, not running programs.
  EXPECT_EQ(fake.started().size(), 2u);
}

TEST(WindowFinderTest, FakeMatchesClassWithoutCase) {
  platform::FakeWindowFinder finder;
  finder.SetWindow("Onboard", 321);
  EXPECT_EQ(finder.FindWindowPid("onboard"), 321);
  // Setting the same class again updates its entry, now with a window id for FindWindow to return.
  finder.SetWindow("Onboard", 321, 0x2200007);
  ASSERT_TRUE(finder.FindWindow("Onboard").has_value());
  EXPECT_EQ(finder.FindWindow("Onboard")->id, 0x2200007ul);
  EXPECT_EQ(finder.FindWindowPid("Florence"), std::nullopt);
  finder.RemoveWindow("Onboard");
  EXPECT_EQ(finder.FindWindowPid("Onboard"), std::nullopt);
}

TEST(WindowFinderTest, ReadsTheXUtilitiesOutput) {
  using namespace platform::xprop;
  EXPECT_EQ(ParseClientList("_NET_CLIENT_LIST(WINDOW): window id # 0x1c00003, 0x2200007\n"),
            (std::vector<std::string>{"0x1c00003", "0x2200007"}));
  // xprop prints this form when the property is missing. It has to give an empty list, not words
  // taken for ids.
  EXPECT_TRUE(ParseClientList("_NET_CLIENT_LIST:  not found.\n").empty());

  // Both properties stand in one text, and each parser has to pick out its own.
  std::string props = "WM_CLASS(STRING) = \"onboard\", \"Onboard\"\n_NET_WM_PID(CARDINAL) = 4242\n";
  EXPECT_EQ(ParseWmClass(props), (std::vector<std::string>{"onboard", "Onboard"}));
  EXPECT_EQ(ParseWmPid(props), 4242);
  EXPECT_EQ(ParseWmPid("_NET_WM_PID:  not found.\n"), std::nullopt);
  // 99999999999 is above 2147483647, the largest 32-bit int. It must be refused, since a shortened
  // value could name some other process.
  EXPECT_EQ(ParseWmPid("_NET_WM_PID(CARDINAL) = 99999999999\n"), std::nullopt);
  EXPECT_TRUE(ParseWmClass("WM_CLASS:  not found.\n").empty());
  // Without the C++ escapes the first string reads "a \"b\"". A quote after a backslash does not
  // end it, and the backslash is dropped from the result.
  EXPECT_EQ(ParseWmClass("WM_CLASS(STRING) = \"a \\\"b\\\"\", \"C\"\n"), (std::vector<std::string>{"a \"b\"", "C"}));

  // The title holds a colon of its own, so the names cannot be found by cutting at the first one.
  // The root window's id appears twice but is not among the results, while the nested child is
  // listed on the same level as its parent.
  std::string tree =
      "xwininfo: Window id: 0x1e8 (the root window) (has no name)\n\n"
      "  Root window id: 0x1e8 (the root window) (has no name)\n"
      "  2 children:\n"
      "     0x1c00003 \"Onboard: keys\": (\"onboard\" \"Onboard\")  800x300+0+500  +0+500\n"
      "        1 child:\n"
      "        0x1c00004 (has no name): ()  1x1+-1+-1  +-1+499\n";
  std::vector<TreeWindow> windows = ParseXwininfoTree(tree);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].id, "0x1c00003");
  EXPECT_EQ(windows[0].names, (std::vector<std::string>{"onboard", "Onboard"}));
  EXPECT_EQ(windows[1].id, "0x1c00004");
  // Empty parentheses mean no class names. The window is still returned, with an empty list.
  EXPECT_TRUE(windows[1].names.empty());
}

TEST(InternetStateTest, NeedsADefaultRouteOffLoopback) {
  const std::string heading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  const std::string v4_default = heading + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
  const std::string v4_subnet_only = heading + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  // Differs from v4_default only in its flags: 0002 lacks the lowest bit, which marks a route as
  // up.
  const std::string v4_down = heading + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
  const std::string v6_default =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";
  // Has the same zero destination and prefix length as v6_default, so a check of those alone would
  // take it for a way out. The device lo and the flags are what set it apart.
  const std::string v6_loopback_unreachable =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
  EXPECT_TRUE(platform::HasDefaultRoute(v4_default, ""));
  EXPECT_TRUE(platform::HasDefaultRoute(heading, v6_default));
  EXPECT_FALSE(platform::HasDefaultRoute(v4_subnet_only, v6_loopback_unreachable));
  EXPECT_FALSE(platform::HasDefaultRoute(v4_down, ""));
  EXPECT_FALSE(platform::HasDefaultRoute("", ""));
}

TEST(TcpProbeTest, SplitsHostAndPort) {
  struct Case {
    std::string text;
    bool ok;
    std::string host;
    std::uint16_t port;
  };
  const Case cases[] = {
      {"update.example", true, "update.example", 443},
      {"127.0.0.1:8081", true, "127.0.0.1", 8081},
      {"::1", true, "::1", 443},
      {"[::1]:80", true, "::1", 80},
      {"[::1]", true, "::1", 443},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:8x", false, "", 0},
      {":80", false, "", 0},
      {"[::1", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string host;
    // The caller puts the default port in first. Text without a port leaves it alone, which is why
    // "update.example", "::1" and "[::1]" expect 443.
    std::uint16_t port = 443;
    EXPECT_EQ(platform::SplitHostPort(c.text, &host, &port), c.ok) << c.text;
    // After a refusal host and port are not checked, so callers should not rely on what they hold.
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

TEST(TcpProbeTest, OptionNumbersAreWholeDecimalsInTheirRange) {
  struct Case {
    std::string text;
    bool ok;
    long value;
  };
  const Case cases[] = {
      {"1", true, 1}, {"65535", true, 65535}, {"0", false, 0},  {"65536", false, 0},
      {"", false, 0}, {"8x", false, 0},       {"-3", false, 0}, {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // 7 is a marker: refused text must leave the caller's value as it was. The long row of nines
    // overflows a 64-bit long and has to be refused, not wrapped or cut to the limit.
    long value = 7;
    EXPECT_EQ(platform::ParseBoundedNumber(c.text, 1, 65535, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 7) << c.text;
  }
}

}  // namespace
