// The one window of the client and its input, over SDL2 with an OpenGL 3.3
// core context: it makes the Device (device.h) and delivers input as
// InputEvent (a touch screen's finger as the left button, press-and-hold as a
// right-button press, keys, text and the input method's composition).
//
// Implements: windowed and full-screen windows, the caption and border switched
// at run time, resizing, minimise / maximise / restore, the X11 window class,
// hidden windows for screenshots, back-buffer resize as a device reset, the
// window's own events (input_event.h), the screen and its work area, the
// text-input area for the input method. A touch is heard once: from SDL's
// finger events, one finger at a time, never again as SDL's mouse copy of it.
// Does not implement: several windows of different classes at once, or touch
// gestures beyond press-and-hold (other fingers while one is down are not
// heard).
//
// Without a display server Create and the screen queries fail, unless the
// caller asks for SDL's offscreen driver (allow_offscreen): SDL would otherwise
// fall back to it silently and "open" a window nobody can see.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/gfx/device.h"
#include "ui/gfx/input_event.h"

namespace gfx {

struct WindowOptions {
  std::string title = "Cuepad";
  std::string window_class = "CuepadClass";  // X11 WM_CLASS
  int width = 0, height = 0;                 // 0: half the screen in each direction
  bool fullscreen = false;
  bool hidden = false;  // never shown (screenshots, benchmarks)
  bool vsync = true;
  // A change of the window's size resizes the back buffer; off, the back
  // buffer keeps width × height and is shown stretched.
  bool follow_window_size = true;
  bool borderless = false;  // no caption and border from the start
  // Without a display server, draw on SDL's offscreen driver (EGL, nothing is
  // shown, no window manager) instead of failing. Also lets SDL_VIDEODRIVER
  // name "offscreen" or "dummy". For automation that only reads pixels back.
  bool allow_offscreen = false;
};

// How the window stands on the desktop.
enum class ShowState { kNormal, kMinimized, kMaximized };

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window() = default;

  // Opens the window and its device. Null and *error on failure (no display,
  // no OpenGL 3.3).
  //
  // The X11 window class (WM_CLASS, also the Wayland app id) is taken when the
  // video system starts, which the first window or screen query does: a later
  // window of another class gets it only while no other window is open.
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);

  // Size of the primary display in pixels. False without a display.
  static bool DisplaySize(int* width, int* height);
  // The primary display's work area: the desktop less the panels and docks
  // the desktop reserves (the whole display where it reserves none). False
  // without a display.
  static bool WorkArea(int* width, int* height);

  virtual Device* GetDevice() = 0;
  // The display's refresh rate in Hz; 0 when unknown.
  virtual int RefreshHz() const { return 0; }
  // True when presenting waits for the display's refresh (swap interval 1).
  virtual bool SwapWaitsForRefresh() const { return false; }

  // The next input event, false when none is waiting. A change of the
  // drawable's size resizes the device (lost, reset) before kResize is given.
  virtual bool PollEvent(InputEvent* event) = 0;
  // Waits up to timeout_ms for an event to arrive.
  virtual void WaitEvent(int timeout_ms) = 0;

  virtual void SetTitle(const std::string& title) = 0;
  virtual void Show(bool shown) = 0;
  // Desktop full screen: the window covers the display, without a mode change.
  // Independent of the border: leaving full screen gives back the window as it
  // was, bordered or not. On an X server without a window manager (a kiosk
  // often runs none) nobody answers the full-screen request: the window is
  // then moved and sized to the display's bounds itself.
  virtual void SetFullscreen(bool on) = 0;
  virtual bool IsFullscreen() const = 0;
  // Drawable size in pixels.
  virtual void GetSize(int* width, int* height) const = 0;

  // The caption and border (the window manager's decoration), on or off.
  virtual void SetBordered(bool bordered) = 0;
  virtual bool IsBordered() const = 0;

  // Resizes the window to width × height points without moving it. The
  // window's events report it (kWindowSized), and with follow_window_size the
  // back buffer takes the new drawable size at the next PollEvent: "lost",
  // then "reset", then kResize. In full screen only the size to come back to
  // changes. The window manager may give another size; the events tell.
  virtual void SetSize(int width, int height) = 0;
  // Position of the client area on the desktop and its size, in points.
  virtual void GetWindowRect(int* x, int* y, int* width, int* height) const = 0;

  // Asks the window manager; the window's events report what it did
  // (kWindowMinimized, kWindowMaximized, kWindowRestored).
  virtual void Minimize() = 0;
  virtual void Maximize() = 0;
  virtual void Restore() = 0;
  virtual ShowState GetShowState() const = 0;
  // To the front, with the input focus.
  virtual void Raise() = 0;
  // The mouse pointer over the window, shown or not (a touch kiosk hides it).
  virtual void ShowCursor(bool shown) = 0;
  virtual bool CursorShown() const = 0;
};

}  // namespace gfx
