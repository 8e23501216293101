// Automation for kiosk QA: `cuepad --automation FILE` plays a script of
// touches, typing and checks against the running screen, one command a line
// ('#' starts a comment line; blank lines are skipped):
//
//   tap DIALOG ID          a finger's tap on the centre of control ID
//   hold DIALOG ID         a press held still until it turns into a right
//                          press (press-and-hold), then released
//   press X Y              a tap at back-buffer pixel (X, Y)
//   type TEXT              TEXT (the rest of the line) typed into the focus
//   compose TEXT           TEXT as the input method's composition string
//                          (nothing after "compose" ends the composition)
//   key NAME               a key pressed and released: Enter, Escape, Tab,
//                          Backspace, Delete, Space, Left, Right, Up, Down,
//                          Home, End, PageUp, PageDown, Pause, F1 to F12, a
//                          letter or digit; modifiers before it with "+"
//                          (Shift+Tab, Ctrl+A, Alt+Enter)
//   wait MS                let the client run for MS milliseconds
//   wait-log TEXT [MS]     wait until the log holds TEXT (at most MS, 10000
//                          by default; TEXT in double quotes may end in a
//                          number or hold one)
//   wait-log-new TEXT [MS] as wait-log, but only lines logged since the last
//                          tap, hold, press, type, compose or key count: the
//                          answer to that input, where the same line comes
//                          again and again (a reply, a popup opening)
//   wait-file FILE [MS]    wait until FILE exists (at most MS, 10000 by
//                          default): another program's go-ahead, given once
//                          it has sent the window its own input (a test
//                          driving the X server), which is then routed
//                          before the next step
//   dump FILE              the screen as JSON (screen_dump.h)
//   screenshot FILE        the back buffer as a PNG
//
// DIALOG is a dialog's name: tab-bar, language-bar, transport-bar,
// list-panel, mixer-panel, reserve-popup, lock-popup, settings-popup,
// queue-item-popup, keyboard. Taps and keys are given to the view as the
// window's input is, so they take the same way as a finger's: press-and-hold,
// routing, focus. Every step is logged ("Automation: line N: ..."); a step
// that cannot be done (an unknown control, a hidden dialog, a wait-log that
// or wait-file that timed out, a file that could not be written) is logged as failed and the
// script goes on.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/gfx/input_event.h"
#include "ui/gfx/types.h"

enum class AutomationCommand {
  kTap,
  kHold,
  kPress,
  kType,
  kCompose,
  kKey,
  kWait,
  kWaitLog,
  kWaitLogNew,
  kWaitFile,
  kDump,
  kScreenshot
};

struct AutomationStep {
  AutomationCommand command = AutomationCommand::kWait;
  int line = 0;          // in the script, from 1
  std::string source;    // the line as written
  std::string dialog;    // tap, hold
  int id = 0;            // tap, hold
  int x = 0, y = 0;      // press
  std::u16string text;   // type, compose, wait-log, wait-log-new
  std::string path;      // dump, screenshot, wait-file
  int key = 0;           // key
  unsigned mods = 0;     // key
  std::uint32_t ms = 0;  // wait, wait-log, wait-log-new, wait-file
};

inline constexpr std::uint32_t kWaitLogDefaultMs = 10000;
inline constexpr std::uint32_t kWaitFileDefaultMs = 10000;
// Frames a step that gave input leaves before the next one, so the input is
// routed and drawn before a dump or screenshot looks.
inline constexpr int kInputSettleFrames = 2;
// How much longer than the press-and-hold time a hold is kept: the view takes
// the press at its next turn, which on a loaded machine can come a good while
// after the script gave it, and must still see the full hold.
inline constexpr std::uint32_t kHoldExtraMs = 500;

// False with *error ("line N: ...") at the first malformed line.
bool ParseAutomationScript(std::string_view script, std::vector<AutomationStep>* steps, std::string* error);
// A key name as above; false when unknown.
bool ParseAutomationKey(std::string_view name, int* key, unsigned* mods);

// What a script acts on.
class IAutomationTarget {
 public:
  virtual ~IAutomationTarget() = default;
  // The centre of the visible control ID of the dialog, in back-buffer pixels.
  // False with *why when the dialog or control is unknown or hidden.
  virtual bool ControlCentre(const std::string& dialog, int id, gfx::Point* centre, std::string* why) = 0;
  virtual void Inject(const gfx::InputEvent& e) = 0;
  virtual bool Dump(const std::string& path, std::string* why) = 0;
  virtual bool Screenshot(const std::string& path, std::string* why) = 0;
  // The log as written so far.
  virtual std::string LogText() = 0;
  // Sets *now to the clock as it is at the call, for a target whose clock
  // goes on while a step runs; leaves it as given otherwise.
  virtual void Clock(std::uint32_t* now) { (void)now; }
};

class CAutomationRunner {
 public:
  CAutomationRunner(std::vector<AutomationStep> steps, IAutomationTarget* target);

  // Called once a frame with the clock: runs every step that is due. False
  // once the script has ended.
  bool Advance(std::uint32_t now);
  bool Finished() const { return m_next >= m_steps.size(); }
  int Failures() const { return m_failures; }
  int StepsRun() const { return m_stepsRun; }

 private:
  // True when the step is over (done or failed).
  bool Run(const AutomationStep& step, std::uint32_t now);
  void Fail(const AutomationStep& step, const std::string& why);

  std::vector<AutomationStep> m_steps;
  IAutomationTarget* m_target;
  std::size_t m_next = 0;
  bool m_started = false;  // the current step has begun
  bool m_holding = false;  // a hold's press is down
  std::uint32_t m_stepStart = 0;
  // Where the log stood when the last input step began (wait-log-new).
  std::size_t m_inputLogMark = 0;
  int m_settleFrames = 0;
  int m_failures = 0;
  int m_stepsRun = 0;
};
