/*
 * Passes the view's requests for device, input and sizes to a gfx::Window, and creates the hidden
 * window for headless runs.
 */
#include "ui/view_surface.h"

#include <string>

#include "ui/gfx/window.h"

gfx::Device* CWindowSurface::Device() { return m_window->GetDevice(); }

bool CWindowSurface::PollInput(gfx::InputEvent* e) { return m_window->PollEvent(e); }

// The size is the back buffer's, and 0 × 0 while the window has no device.
void CWindowSurface::ClientSize(int* width, int* height) {
  gfx::Device* d = m_window->GetDevice();
  *width = d ? d->BackBufferWidth() : 0;
  *height = d ? d->BackBufferHeight() : 0;
}

void CWindowSurface::ScreenSize(int* width, int* height) {
  // Both sizes are zeroed on failure, so callers see 0 × 0 for an unknown screen.
  if (!gfx::Window::DisplaySize(width, height)) *width = *height = 0;
}

int CWindowSurface::RefreshHz() { return m_window->RefreshHz(); }

std::unique_ptr<gfx::Window> MakeOffscreenWindow(int width, int height, std::string* error) {
  gfx::WindowOptions o;
  o.title = "Cuepad";
  o.window_class = "CuepadClass";
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.vsync = false;
  o.follow_window_size = false;
  return gfx::Window::Create(o, error);
}
