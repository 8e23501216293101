// The one window of the client and its input, over SDL2 with an OpenGL 3.3
// core context: it makes the Device (device.h) and delivers input as
// InputEvent (touch as mouse, press-and-hold as a right-button press, keys,
// text and the input method's composition).
//
// Implements: windowed and full-screen windows, the X11 window class, hidden
// windows for screenshots, back-buffer resize as a device reset, the text-input
// area for the input method. Does not implement: several windows, or touch
// gestures beyond press-and-hold.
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
  int width = 0, height = 0;  // 0: half the screen in each direction
  bool fullscreen = false;
  bool hidden = false;        // never shown (screenshots, benchmarks)
  bool vsync = true;
  // A change of the window's size resizes the back buffer; off, the back
  // buffer keeps width × height and is shown stretched.
  bool follow_window_size = true;
};

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window() = default;

  // Opens the window and its device. Null and *error on failure (no display,
  // no OpenGL 3.3).
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);

  // Size of the primary display in pixels. False without a display.
  static bool DisplaySize(int* width, int* height);

  virtual Device* GetDevice() = 0;

  // The next input event, false when none is waiting. A change of the
  // drawable's size resizes the device (lost, reset) before kResize is given.
  virtual bool PollEvent(InputEvent* event) = 0;
  // Waits up to timeout_ms for an event to arrive.
  virtual void WaitEvent(int timeout_ms) = 0;

  virtual void SetTitle(const std::string& title) = 0;
  virtual void Show(bool shown) = 0;
  virtual void SetFullscreen(bool on) = 0;
  virtual void GetSize(int* width, int* height) const = 0;
};

}  // namespace gfx
