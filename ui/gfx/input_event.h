// Input as the dialogs receive it: mouse (touch arrives as mouse), keys, typed
// text and the input method's composition, plus the window's own events.
// Key codes are the classic virtual-key numbers, so that the in-interface
// keyboard and stored key tables can name them.
#pragma once

#include <cstdint>
#include <string>

namespace gfx {

enum class InputType {
  kMouseDown,
  kMouseUp,
  kMouseMove,
  kMouseWheel,
  kKeyDown,
  kKeyUp,
  kText,         // committed text (one or more characters)
  kTextEditing,  // the input method's composition string; empty ends it
  kResize,       // the window's drawable size changed
  kContextLost,  // the device's objects are gone
  kQuit,
  // The window's own events. A show-state event comes only when the state
  // changed; kWindowClose is the window manager's close button (kQuit follows
  // it, the window being the last).
  kWindowMinimized,
  kWindowMaximized,
  kWindowRestored,  // back to normal from minimised or maximised
  kWindowClose,
  kFocusGained,
  kFocusLost,
  kWindowSized,    // the window's size in points changed (width, height)
  kWindowExposed,  // the window's contents were lost: the next frame is shown in full
};

enum class MouseButton { kNone, kLeft, kRight, kMiddle };

// Virtual-key codes.
enum Key : int {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  // '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A, as their characters.
  VK_F1 = 0x70,
};

inline constexpr unsigned kModShift = 1, kModCtrl = 2, kModAlt = 4;

struct InputEvent {
  InputType type = InputType::kMouseMove;
  std::uint32_t time_ms = 0;  // the system's millisecond clock

  // Mouse: position in back-buffer pixels.
  MouseButton button = MouseButton::kNone;
  int x = 0, y = 0;
  int wheel = 0;            // notches, positive away from the user
  bool from_touch = false;  // a touch screen's finger, delivered as the left button
  // A release that ends a press without acting on it (a press-and-hold that
  // turned into a right-button press).
  bool cancelled = false;

  // Keys.
  int key = 0;
  unsigned mods = 0;
  bool repeat = false;

  // Text and composition (UTF-16). For kTextEditing: the caret within the
  // composition and the length of the part the input method has selected.
  std::u16string text;
  int cursor = 0;
  int selection_length = 0;

  // kResize: the drawable's size in pixels; kWindowSized: the window's in points.
  int width = 0, height = 0;
};

inline InputEvent MouseEvent(InputType type, MouseButton button, int x, int y) {
  InputEvent e;
  e.type = type;
  e.button = button;
  e.x = x;
  e.y = y;
  return e;
}

inline InputEvent KeyEvent(int key, bool down = true, unsigned mods = 0) {
  InputEvent e;
  e.type = down ? InputType::kKeyDown : InputType::kKeyUp;
  e.key = key;
  e.mods = mods;
  return e;
}

inline InputEvent TextEvent(std::u16string text) {
  InputEvent e;
  e.type = InputType::kText;
  e.text = std::move(text);
  return e;
}

}  // namespace gfx
