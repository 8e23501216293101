// The client on a screen, over the device layer (ui/gfx): the frame's window
// as a gfx::Window, the OpenGL 3.3 check of start-up, the private fonts and
// the message boxes. Built only with the screen library (CUEPAD_HAVE_UI).
// The touch view on the window is ui/program_view.h's.
#pragma once

#ifdef CUEPAD_HAVE_UI

#include <memory>
#include <string>

#include "shell/cmd_line_parser.h"
#include "shell/frame_window.h"
#include "shell/headless_view.h"

namespace gfx {
class Window;
}

// Empty when an OpenGL 3.3 core context can be made; else the refusal: that
// there is no display to open a window on, or that OpenGL 3.3 is missing.
std::u16string CheckOpenGl33();

// True when the machine has a display to show windows on.
bool ScreenDisplayPresent();

// Routes message boxes to SDL's.
void InstallScreenMessageBoxes();

bool RegisterScreenFont(const std::string& path);

class CScreenWindow : public IFrameWindow {
 public:
  static std::unique_ptr<CScreenWindow> Create(const ProgramOptions& options, std::string* error);
  ~CScreenWindow() override;

  void SetTitle(const std::u16string& title) override;
  std::u16string Title() const override { return m_title; }
  std::uint32_t Style() const override { return m_style; }
  void SetStyle(std::uint32_t style) override;
  FrameRect WindowRect() const override;
  void SetSize(int width, int height) override;
  void SetFocus() override;
  void Show(FrameShow state) override;
  void ScreenSize(int* width, int* height) const override;
  void FullScreenSize(int* width, int* height) const override;
  void MinTrackSize(int* width, int* height) const override;
  void WorkArea(int* width, int* height) const override;

  gfx::Window* window() { return m_window.get(); }

 private:
  std::unique_ptr<gfx::Window> m_window;
  std::u16string m_title;
  std::uint32_t m_style = WS_OVERLAPPEDWINDOW;
};

#endif
