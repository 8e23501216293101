// The system's on-screen keyboard: which one is chosen, what showing and
// closing do to each (on the fake runner, window finder and bus), and the
// OskToggle program's command line and lines, run from the program folder.
#include "features/keyboard/system_keyboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/process_fake.h"
#include "platform/session_bus.h"
#include "platform/window_finder.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/temp_dir.h"

namespace {

class SystemKeyboardTest : public ::testing::Test {
 protected:
  SystemKeyboardTest() {
    platform::SetCurrentWindowFinder(&windows_);
    platform::SetCurrentSessionBus(&bus_);
    // An "onboard" on the PATH.
    const std::string bin = sandbox_.dir().Join("bin");
    platform::DefaultEnv()->CreateFolder(bin);
    onboard_ = bin + "/onboard";
    platform::DefaultEnv()->WriteFileAtomic(onboard_, "#!/bin/sh\n");
    chmod(onboard_.c_str(), 0755);
    sandbox_.env.vars["PATH"] = "/nonexistent:" + bin;
    runner_.AddProgram(onboard_, {});
  }
  ~SystemKeyboardTest() override {
    platform::SetCurrentWindowFinder(nullptr);
    platform::SetCurrentSessionBus(nullptr);
  }

  test_support::ShellSandbox sandbox_;
  platform::FakeProcessRunner runner_;
  platform::ScopedProcessRunner scoped_runner_{&runner_};
  platform::FakeWindowFinder windows_;
  platform::FakeSessionBus bus_;
  std::string onboard_;
};

TEST_F(SystemKeyboardTest, TheTouchKeyboardOnlyWhenAWaylandSessionOffersIt) {
  struct Case {
    bool wayland, owner;
    SystemKeyboardKind kind;
  };
  for (const Case& c :
       {Case{false, false, SystemKeyboardKind::kClassic}, Case{false, true, SystemKeyboardKind::kClassic},
        Case{true, false, SystemKeyboardKind::kClassic}, Case{true, true, SystemKeyboardKind::kTouch}}) {
    SCOPED_TRACE(std::to_string(c.wayland) + std::to_string(c.owner));
    if (c.wayland)
      sandbox_.env.vars["WAYLAND_DISPLAY"] = "wayland-0";
    else
      sandbox_.env.vars.erase("WAYLAND_DISPLAY");
    if (c.owner)
      bus_.SetOwner(kTouchKeyboardBusName, 900);
    else
      bus_.RemoveOwner(kTouchKeyboardBusName);
    const SystemKeyboardChoice choice = ChooseSystemKeyboard();
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.window_class, c.kind == SystemKeyboardKind::kTouch ? "sm.puri.OSK0" : "Onboard");
    EXPECT_EQ(choice.program, c.kind == SystemKeyboardKind::kTouch ? "" : onboard_);
  }
  sandbox_.env.vars["PATH"] = "/nonexistent";
  sandbox_.env.vars.erase("WAYLAND_DISPLAY");
  EXPECT_EQ(ChooseSystemKeyboard().program, "");  // not installed
}

TEST_F(SystemKeyboardTest, ClassicStartsItsProgramAndEndsTheWindowsOwner) {
  CSystemKeyboard keyboard(ChooseSystemKeyboard());
  EXPECT_EQ(keyboard.WindowHandle(), 0u);
  const int pid = keyboard.Start();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(runner_.started().back(), std::vector<std::string>{onboard_});
  windows_.SetWindow("onboard", pid, 0x2200007);
  EXPECT_EQ(keyboard.WindowHandle(), 0x2200007u);
  EXPECT_TRUE(keyboard.Dismiss());
  EXPECT_EQ(runner_.terminated(), std::vector<int>{pid});
  EXPECT_NE(sandbox_.LogText().find("Kill ProcessId"), std::string::npos);
  windows_.RemoveWindow("onboard");
  EXPECT_FALSE(keyboard.Dismiss());  // no window, nothing ended

  // Not installed: nothing starts.
  CSystemKeyboard missing(SystemKeyboardChoice{});
  EXPECT_EQ(missing.Start(), 0);
}

TEST_F(SystemKeyboardTest, TouchKeyboardIsShownAndHiddenOverTheBus) {
  sandbox_.env.vars["WAYLAND_DISPLAY"] = "wayland-0";
  bus_.SetOwner(kTouchKeyboardBusName, 900);
  bus_.SetBoolProperty(kTouchKeyboardBusName, "Visible", false);
  CSystemKeyboard keyboard(ChooseSystemKeyboard());
  ASSERT_TRUE(keyboard.touch());
  EXPECT_EQ(keyboard.TouchHandle(), 900u);
  EXPECT_EQ(keyboard.WindowHandle(), 0u);
  EXPECT_EQ(keyboard.Start(), 1);
  EXPECT_EQ(keyboard.WindowHandle(), 900u);
  EXPECT_TRUE(keyboard.Dismiss());
  EXPECT_EQ(keyboard.WindowHandle(), 0u);
  EXPECT_TRUE(runner_.started().empty());  // no program is started for it
  ASSERT_EQ(bus_.calls().size(), 2u);
  EXPECT_EQ(bus_.calls()[0].method, "SetVisible");
  EXPECT_TRUE(bus_.calls()[0].value);
  EXPECT_FALSE(bus_.calls()[1].value);
}

// --- the OskToggle program ------------------------------------------------------

// A copy of the program folder's OskToggle under a name of its own: a client
// that other tests run at the same time ends every "OskToggle" when it closes.
std::string OskToggleCopy(const test_support::TempDir& dir) {
  std::string bytes;
  const std::string copy = dir.Join("osk-toggle-under-test");
  if (!platform::DefaultEnv()->ReadFile(std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client/OskToggle", &bytes) ||
      !platform::DefaultEnv()->WriteFileAtomic(copy, bytes) || chmod(copy.c_str(), 0755) != 0) {
    return {};
  }
  return copy;
}

// Runs the copy with an empty PATH (no display, no session bus, no Onboard):
// its output and exit code.
int RunOskToggle(const std::vector<std::string>& args, std::string* output) {
  test_support::TempDir dir;
  std::vector<std::string> argv = {"/usr/bin/env", "-i", "PATH=/nonexistent", OskToggleCopy(dir)};
  argv.insert(argv.end(), args.begin(), args.end());
  auto child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) return -1;
  char buf[512];
  for (std::int64_t n; (n = child->ReadOutput(buf, sizeof buf, 10000)) > 0;) output->append(buf, std::size_t(n));
  int code = -1;
  if (!child->WaitForExit(10000, &code)) return -1;
  return code;
}

TEST(OskToggleTest, OnlyShowOrHideExactlyAsWrittenActs) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"-SHOW"}, {"-Hide"}, {"show"}, {"-show", "-hide"}, {"--show"}}) {
    std::string output;
    EXPECT_EQ(RunOskToggle(args, &output), 0);
    EXPECT_EQ(output, "") << (args.empty() ? "(none)" : args[0]);
  }
}

TEST(OskToggleTest, HideWithoutAKeyboardWindowPrintsHandleZero) {
  std::string output;
  EXPECT_EQ(RunOskToggle({"-hide"}, &output), 0);
  EXPECT_EQ(output, "HideKeyborad(OSK) Is64BitOS " + std::string(platform::Is64BitSystem() ? "1" : "0") + ", hWnd 0\n");
  output.clear();
  // Without Onboard showing prints what it found and does nothing more.
  EXPECT_EQ(RunOskToggle({"-show"}, &output), 0);
  EXPECT_EQ(output, "ShowKeyborad = 0\n");
}

}  // namespace
