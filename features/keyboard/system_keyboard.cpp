/*
 * Chooses between the classic and the touch keyboard and drives the chosen one, over the session
 * bus for the touch keyboard and through programs and windows for the classic one. The choice is
 * the only state kept: each query asks the system again, so its answer follows the keyboard as it
 * is at that moment.
 */
#include "features/keyboard/system_keyboard.h"

#include <optional>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "platform/session_bus.h"
#include "platform/window_finder.h"
#include "shell/process_tools.h"

namespace {

platform::BusObject TouchKeyboardObject() {
  return platform::BusObject{kTouchKeyboardBusName, kTouchKeyboardPath, kTouchKeyboardInterface};
}

}  // namespace

SystemKeyboardChoice ChooseSystemKeyboard() {
  SystemKeyboardChoice choice;
  // The bus is asked only when the variable is set, since && stops at an empty one.
  if (!platform::CurrentEnv()->GetEnvVar("WAYLAND_DISPLAY").empty() &&
      platform::CurrentSessionBus()->NameOwnerPid(kTouchKeyboardBusName).has_value()) {
    choice.kind = SystemKeyboardKind::kTouch;
    choice.window_class = kTouchKeyboardBusName;
    return choice;
  }
  choice.program = platform::FindProgramOnPath(kClassicKeyboardProgram);
  return choice;
}

unsigned long CSystemKeyboard::WindowHandle() {
  if (touch()) {
    std::optional<bool> visible = platform::CurrentSessionBus()->GetBoolProperty(TouchKeyboardObject(), "Visible");
    // A property that gives no value counts as hidden, and a visible keyboard whose owner is not
    // found still gives 0.
    return visible.value_or(false) ? TouchHandle() : 0;
  }
  std::optional<platform::FoundWindow> w = platform::CurrentWindowFinder()->FindWindow(m_choice.window_class);
  return w ? w->id : 0;
}

unsigned long CSystemKeyboard::TouchHandle() {
  if (!touch()) return 0;
  std::optional<int> pid = platform::CurrentSessionBus()->NameOwnerPid(kTouchKeyboardBusName);
  return pid ? static_cast<unsigned long>(*pid) : 0;
}

int CSystemKeyboard::Start() {
  // The 1 only means success; callers must not take it for a pid.
  if (touch()) return platform::CurrentSessionBus()->CallWithBool(TouchKeyboardObject(), "SetVisible", true) ? 1 : 0;
  if (m_choice.program.empty()) return 0;
  return platform::CurrentProcessRunner()->StartDetached({m_choice.program});
}

bool CSystemKeyboard::Dismiss() {
  if (touch()) return platform::CurrentSessionBus()->CallWithBool(TouchKeyboardObject(), "SetVisible", false);
  return TerminateWindowProcess(m_choice.window_class);
}
