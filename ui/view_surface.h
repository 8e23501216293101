// Where the view draws and where its input comes from: a window of the device
// layer (on a display, or hidden for headless runs under a display server) or
// the null device (tests, and headless runs without any display, where
// nothing can be read back). The view does not own the surface.
//
// Window thread only.
#pragma once

#include <memory>

#include "ui/gfx/device.h"
#include "ui/gfx/input_event.h"
#include "ui/gfx/null_device.h"

namespace gfx {
class Window;
}

class IViewSurface {
 public:
  virtual ~IViewSurface() = default;
  virtual gfx::Device* Device() = 0;
  // The next input event of the window; false when none is waiting.
  virtual bool PollInput(gfx::InputEvent* e) = 0;
  // The view's client area; 0 × 0 while the window has none.
  virtual void ClientSize(int* width, int* height) = 0;
  // The screen the window is on; 0 × 0 when unknown.
  virtual void ScreenSize(int* width, int* height) = 0;
  // The display's refresh rate in Hz; 0 when unknown.
  virtual int RefreshHz() { return 0; }
};

// Over a window of the device layer (not owned).
class CWindowSurface : public IViewSurface {
 public:
  explicit CWindowSurface(gfx::Window* window) : m_window(window) {}
  gfx::Device* Device() override;
  bool PollInput(gfx::InputEvent* e) override;
  void ClientSize(int* width, int* height) override;
  void ScreenSize(int* width, int* height) override;
  int RefreshHz() override;

 private:
  gfx::Window* m_window;
};

// A hidden window of its own, of a fixed back-buffer size, for headless
// automation: renders off screen so that screenshots work. Null when no
// display server can be reached.
std::unique_ptr<gfx::Window> MakeOffscreenWindow(int width, int height, std::string* error);

// The null device of a given size; no input of its own.
class CNullSurface : public IViewSurface {
 public:
  CNullSurface(int width, int height, int screen_width = 0, int screen_height = 0)
      : m_device(width, height), m_screenWidth(screen_width), m_screenHeight(screen_height) {}
  gfx::Device* Device() override { return &m_device; }
  bool PollInput(gfx::InputEvent*) override { return false; }
  void ClientSize(int* width, int* height) override {
    *width = m_clientWidth;
    *height = m_clientHeight;
  }
  void ScreenSize(int* width, int* height) override {
    *width = m_screenWidth;
    *height = m_screenHeight;
  }
  // The client area the view is told (0 × 0 by default: the view then sizes
  // the back buffer to half the screen).
  void SetClientSize(int width, int height) {
    m_clientWidth = width;
    m_clientHeight = height;
  }
  gfx::NullDevice& device() { return m_device; }

 private:
  gfx::NullDevice m_device;
  int m_screenWidth, m_screenHeight;
  int m_clientWidth = 0, m_clientHeight = 0;
};
