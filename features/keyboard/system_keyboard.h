// The system's on-screen keyboard, shown and closed for the kiosk's edit
// boxes (keyboard mode 2) and by the OskToggle program.
//
// Two keyboards can serve:
//   - the classic one, Onboard: a program found on the PATH ("onboard"), its
//     windows known by their X11 class "Onboard". Showing starts the program;
//     closing ends the process that owns its window.
//   - the touch keyboard of a Wayland session, offered on the session bus as
//     "sm.puri.OSK0" (squeekboard): showing and closing ask it for
//     SetVisible(true/false); it counts as shown while its Visible property is
//     true.
// ChooseSystemKeyboard picks once: the touch keyboard when the session is a
// Wayland one ($WAYLAND_DISPLAY is set) and a program owns "sm.puri.OSK0" on
// the session bus; the classic one otherwise (an X11 session, or XWayland
// without the touch keyboard).
//
// Only the keyboard's own program, found by its name on the PATH, is ever
// started (from an argv array, never through a shell), and only the owner of a
// window of its class is ever ended. Everything goes through platform/ (the
// process runner, the window finder, the session bus); the calls may wait on
// other programs (the X utilities, the bus, a terminated process's end), so
// the client makes them off its window thread.
#pragma once

#include <string>

enum class SystemKeyboardKind { kClassic, kTouch };

inline constexpr char kClassicKeyboardClass[] = "Onboard";
inline constexpr char kClassicKeyboardProgram[] = "onboard";
inline constexpr char kTouchKeyboardBusName[] = "sm.puri.OSK0";
inline constexpr char kTouchKeyboardPath[] = "/sm/puri/OSK0";
inline constexpr char kTouchKeyboardInterface[] = "sm.puri.OSK0";

struct SystemKeyboardChoice {
  SystemKeyboardKind kind = SystemKeyboardKind::kClassic;
  // The classic keyboard's window class, or the touch keyboard's bus name.
  std::string window_class = kClassicKeyboardClass;
  // The classic keyboard's program by its full path; empty when it is not
  // installed (then showing does nothing). Empty for the touch keyboard.
  std::string program;
};

SystemKeyboardChoice ChooseSystemKeyboard();

class CSystemKeyboard {
 public:
  explicit CSystemKeyboard(SystemKeyboardChoice choice) : m_choice(std::move(choice)) {}

  const SystemKeyboardChoice& choice() const { return m_choice; }
  bool touch() const { return m_choice.kind == SystemKeyboardKind::kTouch; }

  // The keyboard's window: the X window id of a window of the classic
  // keyboard's class, or the touch keyboard's owner pid while it says it is
  // visible; 0 when there is none.
  unsigned long WindowHandle();

  // The touch keyboard's own handle, whether shown or not (its owner's pid);
  // 0 for the classic keyboard or when the bus has none.
  unsigned long TouchHandle();

  // Classic: starts the program when it is installed (its pid, or 0). Touch:
  // asks it to show itself (1 when it answered, else 0).
  int Start();

  // Classic: ends the process that owns the keyboard's window (true when one
  // was ended, logging "Kill ProcessId ..."). Touch: asks it to hide itself.
  bool Dismiss();

 private:
  SystemKeyboardChoice m_choice;
};
