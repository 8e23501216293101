/*
 * Checks how programs are found by name or by window, and ended, against a fake process list and a
 * fake window finder. The fixture installs both fakes as the current ones, so the functions under
 * test reach them without being passed them. Results are read back from the runner's list of
 * terminated pids and from the sandbox's log. One last case looks for real processes.
 */
#include "shell/process_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/process_fake.h"
#include "platform/window_finder.h"
#include "tests/support/child_ready.h"
#include "tests/support/shell_sandbox.h"

namespace {

using platform::ProcessInfo;

class ProcessToolsTest : public ::testing::Test {
 protected:
  // 200 and 400 share a name so that the order of ending shows. 300 is a script, known by its
  // first argument and not by its process name.
  void SetUp() override {
    runner_.SetProcesses({
        {1, "systemd", {"/sbin/init"}},
        {200, "OskToggle", {"/opt/cuepad/OskToggle", "show"}},
        {300, "python3", {"/usr/lib/cuepad-client/mixerview", "--url"}},
        {400, "OskToggle", {"OskToggle"}},
        {500, "onboard", {"/usr/bin/onboard"}},
    });
  }

  test_support::ShellSandbox sandbox_;
  platform::FakeProcessRunner runner_;
  platform::ScopedProcessRunner scoped_runner_{&runner_};
  platform::FakeWindowFinder windows_;
  // Members are destroyed in reverse order, so the current finder is reset while windows_ still
  // exists. scoped_runner_ likewise stands after runner_.
  struct FinderScope {
    explicit FinderScope(platform::WindowFinder* f) { platform::SetCurrentWindowFinder(f); }
    ~FinderScope() { platform::SetCurrentWindowFinder(nullptr); }
  } finder_scope_{&windows_};
};

TEST_F(ProcessToolsTest, IsProgramRunningMatchesNamesWithoutCase) {
  // Case and the .exe ending are ignored, and the log has the name as the process list spells it,
  // not as the caller asked for it.
  EXPECT_TRUE(IsProgramRunning("OSKTOGGLE.EXE"));
  EXPECT_NE(sandbox_.LogText().find("ProcessName = OskToggle\n"), std::string::npos);
  EXPECT_TRUE(IsProgramRunning("osktoggle"));
  EXPECT_TRUE(IsProgramRunning("mixerview"));  // by its first argument
  EXPECT_FALSE(IsProgramRunning("curl.exe"));
  // Without its ending this name is empty, and an empty name must match nothing.
  EXPECT_FALSE(IsProgramRunning(".exe"));
  EXPECT_FALSE(IsProgramRunning(""));
}

TEST_F(ProcessToolsTest, TerminateOskToggleEndsTheFirstOne) {
  EXPECT_TRUE(TerminateOskToggle());
  EXPECT_EQ(runner_.terminated(), (std::vector<int>{200}));
  // An ended process leaves the fake's list, so the second call finds 400 and the third finds
  // none.
  EXPECT_TRUE(TerminateOskToggle());
  EXPECT_FALSE(TerminateOskToggle());
  EXPECT_EQ(runner_.terminated(), (std::vector<int>{200, 400}));
}

TEST_F(ProcessToolsTest, TerminateWindowProcessEndsTheWindowsOwner) {
  EXPECT_FALSE(TerminateWindowProcess("Onboard"));  // no such window
  windows_.SetWindow("Onboard", 500);
  EXPECT_TRUE(TerminateWindowProcess("onboard"));
  EXPECT_EQ(runner_.terminated(), (std::vector<int>{500}));
  // The pid is logged in hexadecimal, 500 = 0x1f4, followed by the result as 1 or 0.
  EXPECT_NE(sandbox_.LogText().find("Kill ProcessId 1f4, 1\n"), std::string::npos);
  // The window is still listed but its owner is gone: it cannot be ended.
  EXPECT_FALSE(TerminateWindowProcess("Onboard"));
  EXPECT_NE(sandbox_.LogText().find("Kill ProcessId 1f4, 0\n"), std::string::npos);
}

// Another session on the machine (another user) runs its own companion and
// keyboard: those are left alone, whether found by name or by window.
TEST_F(ProcessToolsTest, AnotherUsersProgramsAreLeftAlone) {
  // Entries that give no uid count as the user's own, so 150 and 450 are the foreign ones here.
  const int other = platform::kFakeOwnUid + 1;
  runner_.SetProcesses({
      {150, "OskToggle", {"/opt/cuepad/OskToggle"}, other},
      {200, "OskToggle", {"/opt/cuepad/OskToggle"}},
      {450, "onboard", {"/usr/bin/onboard"}, other},
      {500, "onboard", {"/usr/bin/onboard"}},
  });
  EXPECT_TRUE(TerminateOskToggle());
  EXPECT_FALSE(TerminateOskToggle());
  // 150 is still in the list, but a program of another user does not count as running.
  EXPECT_FALSE(IsProgramRunning("OskToggle"));
  EXPECT_EQ(runner_.terminated(), (std::vector<int>{200}));

  windows_.SetWindow("Onboard", 450);
  EXPECT_FALSE(TerminateWindowProcess("Onboard"));
  // 450 = 0x1c2: the window's owner was found, but ending it was refused.
  EXPECT_NE(sandbox_.LogText().find("Kill ProcessId 1c2, 0\n"), std::string::npos);
  windows_.SetWindow("Onboard", 500);
  EXPECT_TRUE(TerminateWindowProcess("Onboard"));
  EXPECT_EQ(runner_.terminated(), (std::vector<int>{200, 500}));
  // Even asked directly, the runner does not end another user's process.
  EXPECT_FALSE(runner_.TerminateProcess(150));
  EXPECT_EQ(runner_.terminated(), (std::vector<int>{200, 500}));
}

TEST(ProcessToolsRealTest, FindsARunningProgramByItsFileName) {
  test_support::ShellSandbox sandbox;
  auto child = platform::DefaultProcessRunner()->Start({"/usr/bin/sleep", "30"});
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(test_support::WaitUntilStarted(child->pid()));
  EXPECT_TRUE(IsProgramRunning("SLEEP"));
  // This name has 18 characters, more than the 15 Linux keeps in a process's comm field, so
  // comparing that field alone would not find it.
  EXPECT_TRUE(IsProgramRunning("process_tools_test"));
  EXPECT_FALSE(IsProgramRunning("no-such-program-running"));
}

}  // namespace
