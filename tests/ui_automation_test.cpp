// Automation scripts: the parser's commands and refusals, the runner's timing
// against a fake target, and a script played against the touch view on the
// null device that taps, types and dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/env.h"
#include "shell/frame_messages.h"
#include "shell/songpick_app.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/temp_dir.h"
#include "ui/automation.h"
#include "ui/control_ids.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/dialog.h"
#include "ui/view_automation.h"

namespace {

TEST(AutomationParseTest, EveryCommand) {
  const std::string script =
      "# a tour\n"
      "\n"
      "tap tab-bar 4\r\n"
      "hold list-panel 60\n"
      "press 10 20\n"
      "type Hello world\n"
      "compose ㄅㄚ\n"
      "compose\n"
      "key Alt+Enter\n"
      "key f5\n"
      "wait 250\n"
      "wait-log Build done 5000\n"
      "wait-log \"Index 42\"\n"
      "dump /tmp/a.json\n"
      "screenshot out/home.png\n"
      "wait-file /tmp/go 60000\n"
      "wait-file /tmp/go\n";
  std::vector<AutomationStep> steps;
  std::string error;
  ASSERT_TRUE(ParseAutomationScript(script, &steps, &error)) << error;
  ASSERT_EQ(steps.size(), 15u);
  EXPECT_EQ(steps[0].command, AutomationCommand::kTap);
  EXPECT_EQ(steps[0].dialog, "tab-bar");
  EXPECT_EQ(steps[0].id, 4);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[1].command, AutomationCommand::kHold);
  EXPECT_EQ(steps[2].x, 10);
  EXPECT_EQ(steps[2].y, 20);
  EXPECT_EQ(steps[3].text, u"Hello world");
  EXPECT_EQ(steps[4].text, u"ㄅㄚ");
  EXPECT_EQ(steps[5].command, AutomationCommand::kCompose);
  EXPECT_EQ(steps[5].text, u"");
  EXPECT_EQ(steps[6].key, gfx::VK_RETURN);
  EXPECT_EQ(steps[6].mods, gfx::kModAlt);
  EXPECT_EQ(steps[7].key, gfx::VK_F1 + 4);
  EXPECT_EQ(steps[8].ms, 250u);
  EXPECT_EQ(steps[9].text, u"Build done");
  EXPECT_EQ(steps[9].ms, 5000u);
  EXPECT_EQ(steps[10].text, u"Index 42");
  EXPECT_EQ(steps[10].ms, kWaitLogDefaultMs);
  EXPECT_EQ(steps[11].path, "/tmp/a.json");
  EXPECT_EQ(steps[12].command, AutomationCommand::kScreenshot);
  EXPECT_EQ(steps[13].command, AutomationCommand::kWaitFile);
  EXPECT_EQ(steps[13].path, "/tmp/go");
  EXPECT_EQ(steps[13].ms, 60000u);
  EXPECT_EQ(steps[14].path, "/tmp/go");
  EXPECT_EQ(steps[14].ms, kWaitFileDefaultMs);
}

TEST(AutomationParseTest, MalformedLinesNameTheirLine) {
  const char* bad[] = {"tap tab-bar",   "tap tab-bar x", "press 1",   "type",         "key Hyper+Q",
                       "key NoSuchKey", "wait",          "wait -5",   "wait-log",     "wait-log \"open",
                       "dump",          "fly away",      "wait-file", "wait-log-new", "wait-log-new \"open 5"};
  for (const char* line : bad) {
    std::vector<AutomationStep> steps;
    std::string error;
    EXPECT_FALSE(ParseAutomationScript(std::string("wait 1\n") + line + "\n", &steps, &error)) << line;
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
  }
}

// Stands in for the screen: it records input and dumps, refuses screenshots, and lets the test
// write the log the runner reads.
class FakeTarget : public IAutomationTarget {
 public:
  bool ControlCentre(const std::string& dialog, int id, gfx::Point* c, std::string* why) override {
    if (dialog != "tab-bar") {
      *why = "no dialog";
      return false;
    }
    *c = gfx::Point{id * 10, 5};
    return true;
  }
  void Inject(const gfx::InputEvent& e) override { events.push_back(e); }
  bool Dump(const std::string& path, std::string*) override {
    dumps.push_back(path);
    return true;
  }
  bool Screenshot(const std::string&, std::string* why) override {
    *why = "no read-back";
    return false;
  }
  std::string LogText() override { return log; }
  std::vector<gfx::InputEvent> events;
  std::vector<std::string> dumps;
  std::string log;
};

TEST(AutomationRunnerTest, InputSettlesWaitsTakeTheirTimeAndFailuresGoOn) {
  std::vector<AutomationStep> steps;
  std::string error;
  ASSERT_TRUE(
      ParseAutomationScript("tap tab-bar 4\ntap nowhere 1\nwait 100\nwait-log ready 50\n"
                            "wait-log gone 30\nscreenshot x.png\ndump d.json\nhold tab-bar 2\n",
                            &steps, &error));
  FakeTarget target;
  CAutomationRunner runner(std::move(steps), &target);
  // The clock is passed in by hand, so every limit can be tested one millisecond either side
  // without sleeping.
  std::uint32_t now = 1000;
  EXPECT_TRUE(runner.Advance(now));
  // The tap: move, press, release at the centre, as a touch.
  ASSERT_EQ(target.events.size(), 3u);
  EXPECT_EQ(target.events[1].type, gfx::InputType::kMouseDown);
  EXPECT_EQ(target.events[1].x, 40);
  EXPECT_TRUE(target.events[1].from_touch);
  EXPECT_EQ(target.events[2].type, gfx::InputType::kMouseUp);
  // The time stays the same here: settling after input is counted in frames, not milliseconds.
  for (int i = 0; i < kInputSettleFrames; ++i) EXPECT_TRUE(runner.Advance(now));
  // The unknown dialog fails, the wait begins.
  EXPECT_TRUE(runner.Advance(now));
  EXPECT_EQ(runner.Failures(), 1);
  EXPECT_TRUE(runner.Advance(now + 99));
  // Steps are counted when they start: the wait is still running at 99 ms, yet it is already the
  // third.
  EXPECT_EQ(runner.StepsRun(), 3);
  EXPECT_TRUE(runner.Advance(now + 100));  // wait done; wait-log ready starts
  // The runner's own lines quote the text: they are not what is waited for.
  target.log = "12:00 Automation: line 4: wait-log ready 50\n12:00 Automation: line 9 failed: ready\n";
  EXPECT_TRUE(runner.Advance(now + 110));
  // Still 4: had the quoted text counted as a match, the fifth step would have started.
  EXPECT_EQ(runner.StepsRun(), 4);
  target.log += "... ready ...";
  // The 30 ms limit for "gone" runs from this call, at 120, so it expires at 150 and not at 149.
  EXPECT_TRUE(runner.Advance(now + 120));  // found; "gone" starts
  EXPECT_TRUE(runner.Advance(now + 149));
  EXPECT_EQ(runner.Failures(), 1);
  EXPECT_TRUE(runner.Advance(now + 150));  // timed out, screenshot fails, dump, hold presses
  // The three failures are the unknown dialog, the timed-out wait and the screenshot; none stops
  // the steps that follow.
  EXPECT_EQ(runner.Failures(), 3);
  EXPECT_EQ(target.dumps, std::vector<std::string>{"d.json"});
  ASSERT_EQ(target.events.back().type, gfx::InputType::kMouseDown);
  const std::size_t held = target.events.size();
  EXPECT_TRUE(runner.Advance(now + 150 + 1000));
  EXPECT_EQ(target.events.size(), held);  // still held
  // The release ends the last step and the script.
  EXPECT_FALSE(runner.Advance(now + 150 + gfx::PressHoldDetector::kHoldMs + kHoldExtraMs));
  EXPECT_EQ(target.events.back().type, gfx::InputType::kMouseUp);
  EXPECT_TRUE(runner.Finished());
}

// A screenshot can take most of a second of the turn it runs in: the hold
// after it is timed from when its press really goes down, so it is held the
// whole hold, not what the screenshot left of it.
TEST(AutomationRunnerTest, AStepAfterASlowOneIsTimedFromItsRealStart) {
  struct SlowShots : FakeTarget {
    bool Screenshot(const std::string&, std::string*) override {
      clock += 700;
      return true;
    }
    void Clock(std::uint32_t* now) override { *now = clock; }
    std::uint32_t clock = 1000;
  } target;
  std::vector<AutomationStep> steps;
  std::string error;
  ASSERT_TRUE(ParseAutomationScript("screenshot x.png\nhold tab-bar 4\n", &steps, &error)) << error;
  CAutomationRunner runner(std::move(steps), &target);
  EXPECT_TRUE(runner.Advance(1000));  // the shot, then the press, 700 ms later
  ASSERT_FALSE(target.events.empty());
  EXPECT_EQ(target.events.back().type, gfx::InputType::kMouseDown);
  const std::uint32_t pressed = 1700;
  target.clock = pressed + gfx::PressHoldDetector::kHoldMs + kHoldExtraMs - 1;
  EXPECT_TRUE(runner.Advance(target.clock));
  EXPECT_EQ(target.events.back().type, gfx::InputType::kMouseDown) << "released before the whole hold";
  target.clock = pressed + gfx::PressHoldDetector::kHoldMs + kHoldExtraMs;
  EXPECT_FALSE(runner.Advance(target.clock));
  EXPECT_EQ(target.events.back().type, gfx::InputType::kMouseUp);
}

// Another program's go-ahead: the step waits for the file, then leaves the
// window's input its frames before the next step looks; a file that never
// comes fails the step and the script goes on.
TEST(AutomationRunnerTest, WaitLogNewLooksOnlyAtLinesSinceTheLastInput) {
  std::vector<AutomationStep> steps;
  std::string error;
  ASSERT_TRUE(
      ParseAutomationScript("wait-log-new Popup open 500\ntap tab-bar 4\nwait-log-new \"Popup open\" 500\n"
                            "wait 10\nwait-log-new Popup open 100\n",
                            &steps, &error));
  ASSERT_EQ(steps[2].command, AutomationCommand::kWaitLogNew);
  EXPECT_EQ(steps[2].text, u"Popup open");
  EXPECT_EQ(steps[2].ms, 500u);
  FakeTarget target;
  // Before any input the whole log counts.
  target.log = "12:00 Popup open\n";
  CAutomationRunner runner(std::move(steps), &target);
  std::uint32_t now = 1000;
  EXPECT_TRUE(runner.Advance(now));  // found, the tap given
  EXPECT_EQ(target.events.size(), 3u);
  for (int i = 0; i < kInputSettleFrames; ++i) EXPECT_TRUE(runner.Advance(now));
  // The earlier line does not answer the tap; nor the runner's own line.
  target.log += "12:01 Automation: line 3: wait-log-new \"Popup open\" 500\n";
  EXPECT_TRUE(runner.Advance(now + 10));
  EXPECT_TRUE(runner.Advance(now + 200));
  EXPECT_EQ(runner.StepsRun(), 3);
  target.log += "12:02 Popup open\n";
  EXPECT_TRUE(runner.Advance(now + 210));  // found; the wait starts
  EXPECT_EQ(runner.StepsRun(), 4);
  EXPECT_EQ(runner.Failures(), 0);
  // With no input since, the line after the tap still counts.
  EXPECT_FALSE(runner.Advance(now + 220));
  EXPECT_EQ(runner.Failures(), 0);

  // A log started anew (shorter than the mark) counts from its start.
  ASSERT_TRUE(ParseAutomationScript("tap tab-bar 4\nwait-log-new ready 100\n", &steps, &error));
  target.log = std::string(200, '.') + "\n";
  CAutomationRunner again(std::move(steps), &target);
  EXPECT_TRUE(again.Advance(now));
  for (int i = 0; i < kInputSettleFrames; ++i) EXPECT_TRUE(again.Advance(now));
  target.log = "12:03 ready\n";
  EXPECT_FALSE(again.Advance(now + 1));
  EXPECT_EQ(again.Failures(), 0);
}

TEST(AutomationRunnerTest, WaitFileWaitsForTheGoAheadThenLetsTheInputSettle) {
  test_support::TempDir dir;
  const std::string go = dir.Join("go");
  std::vector<AutomationStep> steps;
  std::string error;
  ASSERT_TRUE(ParseAutomationScript(
      "wait-file " + go + " 500\ndump d.json\nwait-file " + dir.Join("never") + " 50\ndump e.json\n", &steps, &error))
      << error;
  FakeTarget target;
  CAutomationRunner runner(std::move(steps), &target);
  const std::uint32_t now = 1000;
  EXPECT_TRUE(runner.Advance(now));
  EXPECT_TRUE(runner.Advance(now + 400));
  EXPECT_TRUE(target.dumps.empty());
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(go, ""));
  EXPECT_TRUE(runner.Advance(now + 410));
  for (int i = 0; i < kInputSettleFrames; ++i) {
    EXPECT_TRUE(target.dumps.empty()) << "frame " << i;
    EXPECT_TRUE(runner.Advance(now + 410));
  }
  EXPECT_EQ(target.dumps, std::vector<std::string>{"d.json"});
  EXPECT_EQ(runner.Failures(), 0);
  EXPECT_TRUE(runner.Advance(now + 459));
  EXPECT_EQ(runner.Failures(), 0);
  EXPECT_FALSE(runner.Advance(now + 460));  // timed out; the last dump ends the script
  EXPECT_EQ(runner.Failures(), 1);
  EXPECT_EQ(target.dumps, (std::vector<std::string>{"d.json", "e.json"}));
}

TEST(AutomationViewTest, TapsTypesAndDumpsOnTheNullDevice) {
  test_support::ShellSandbox sandbox;
  platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("data"));
  platform::DefaultEnv()->CreateFolder(sandbox.dir().Join("run"));
  const std::string dump = sandbox.dir().Join("screen.json");
  const std::string script_path = sandbox.dir().Join("tour.txt");
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(
      script_path, "tap tab-bar 4\ntap list-panel 18\ntype abc\ndump " + dump + "\n"));

  // Filled in by the factory below, so it is null until InitInstance has made the view. Declared
  // before the app because the factory captures it by reference.
  CSonglistView* view = nullptr;
  AppServices s = sandbox.OfflineServices();
  s.make_view = [&](CMainFrame* frame, int cjk) -> std::unique_ptr<IClientView> {
    auto surface = std::make_unique<CNullSurface>(1024, 768);
    surface->SetClientSize(1024, 768);
    auto v = std::make_unique<CSonglistView>(frame, surface.get(), cjk != 0);
    // The view was built with the raw pointer; moving the owner into it leaves the surface at the
    // same address.
    v->AdoptSurface(std::move(surface));
    view = v.get();
    // The script is read here, so it must be on disk before InitInstance runs.
    EXPECT_TRUE(StartViewAutomation(view, script_path));
    return v;
  };
  ProgramOptions options;
  options.headless = true;
  CSongpickApp app(CmdLineParser({u"-IP:127.0.0.2"}), options, std::move(s));
  ASSERT_TRUE(app.InitInstance());
  // A hidden dialog takes no touches, so the second step needs the list panel shown first.
  view->m_screen.listPanel.SetVisible(true);
  // The frame limit makes a stalled script fail the next check instead of hanging the test.
  for (int i = 0; i < 50 && !view->automation()->Finished(); ++i) view->FrameRender();
  ASSERT_TRUE(view->automation()->Finished());
  EXPECT_EQ(view->automation()->Failures(), 0);
  // A finished script asks the program to close by posting the message; the loop is not run here,
  // so it is still pending.
  EXPECT_TRUE(app.loop().MessagePending(WM_CLOSE));

  std::string json;
  ASSERT_TRUE(platform::DefaultEnv()->ReadFile(dump, &json));
  EXPECT_NE(json.find("\"size\":[1024,768]"), std::string::npos);
  // The typed text can only land here if the tap before it gave the edit box the focus.
  EXPECT_NE(json.find("\"value\":\"abc\""), std::string::npos) << json.substr(0, 400);
  const std::string log = sandbox.LogText();
  EXPECT_NE(log.find("Automation: line 1: tap tab-bar 4"), std::string::npos);
  // Shows that the tap reached the dialog callback as an event from control 4, beyond the runner
  // having logged the step.
  EXPECT_NE(log.find("OnGuiEvent(0x0101, 4)"), std::string::npos);
  EXPECT_NE(log.find("Automation: done, 4 steps, 0 failed"), std::string::npos);
  // The focus is shared by all dialogs and the script left it on an edit box; it is dropped before
  // shutdown so that later tests start without it.
  CDXUTDialog::ClearFocus();
  app.ExitInstance();
}

}  // namespace
