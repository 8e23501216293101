#include "features/keyboard/system_keyboard.h"

#include <optional>
#include <vector>

#include "base/log.h"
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
  if (!platform::CurrentEnv()->GetEnvVar("WAYLAND_DISPLAY").empty() &&
      platform::CurrentSessionBus()->NameOwnerPid(kTouchKeyboardBusName).has_value()) {
    choice.kind = SystemKeyboardKind::kTouch;
    choice.window_class = kTouchKeyboardBusName;
    return choice;
  }
  platform::Env* env = platform::CurrentEnv();
  choice.program = platform::FindProgramOnPath(kClassicKeyboardProgram);
  choice.settings_program = platform::FindProgramOnPath(kKeyboardSettingsProgram);
  const std::string runtime = env->GetEnvVar("XDG_RUNTIME_DIR");
  choice.unavailable = ClassicKeyboardProblem(choice.program, env->GetEnvVar("DBUS_SESSION_BUS_ADDRESS"),
                                              !runtime.empty() && env->Exists(runtime + "/bus"));
  return choice;
}

std::string ClassicKeyboardProblem(const std::string& program, const std::string& bus_address,
                                   bool runtime_bus_exists) {
  if (program.empty()) return std::string(kClassicKeyboardProgram) + " is not installed";
  if (bus_address.empty() && !runtime_bus_exists) {
    return "no session bus (DBUS_SESSION_BUS_ADDRESS is not set and there is no $XDG_RUNTIME_DIR/bus)";
  }
  return {};
}

unsigned long CSystemKeyboard::WindowHandle() {
  if (touch()) {
    std::optional<bool> visible = platform::CurrentSessionBus()->GetBoolProperty(TouchKeyboardObject(), "Visible");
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
  if (touch()) return platform::CurrentSessionBus()->CallWithBool(TouchKeyboardObject(), "SetVisible", true) ? 1 : 0;
  if (m_choice.program.empty()) return 0;
  if (!m_choice.settings_program.empty()) {
    for (const KeyboardSetting& s : kDockedKeyboardSettings) {
      auto child =
          platform::CurrentProcessRunner()->Start({m_choice.settings_program, "set", s.schema, s.key, s.value});
      int code = -1;
      if (child && !child->WaitForExit(kKeyboardSettingsTimeoutMs, &code)) {
        child->Kill();
        child->WaitForExit(kKeyboardSettingsTimeoutMs, &code);
      }
      if (code != 0)
        Log("System keyboard: %s set %s %s failed (%d)\n", kKeyboardSettingsProgram, s.schema, s.key, code);
    }
  }
  return platform::CurrentProcessRunner()->StartDetached({m_choice.program});
}

bool CSystemKeyboard::Dismiss() {
  if (touch()) return platform::CurrentSessionBus()->CallWithBool(TouchKeyboardObject(), "SetVisible", false);
  return TerminateWindowProcess(m_choice.window_class);
}
