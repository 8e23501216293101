#include "tools/cuepad/screen_frame.h"

#ifdef CUEPAD_HAVE_UI

#include "platform/code_page.h"
#include "shell/frame_messages.h"
#include "shell/mainframe.h"
#include "shell/message_box.h"
#include "ui/gfx/font_resolver.h"
#include "ui/gfx/message_box.h"
#include "ui/gfx/window.h"

namespace {
constexpr int kProbeSize = 16;
constexpr int kMinTrackWidth = 136;
constexpr int kMinTrackHeight = 39;
}  // namespace

std::u16string CheckOpenGl33() {
  gfx::WindowOptions probe;
  probe.hidden = true;
  probe.width = kProbeSize;
  probe.height = kProbeSize;
  probe.window_class = kWindowClassName;
  std::string error;
  std::unique_ptr<gfx::Window> window = gfx::Window::Create(probe, &error);
  if (window) return {};
  // Without a display the graphics were never asked: say what is missing.
  if (error.rfind("no display", 0) == 0) {
    return platform::Utf8ToUtf16("No display: set DISPLAY (or WAYLAND_DISPLAY) or run with --headless (" + error + ")");
  }
  return platform::Utf8ToUtf16("This program requires OpenGL 3.3 (" + error + ")");
}

bool ScreenDisplayPresent() {
  int w = 0, h = 0;
  return gfx::Window::DisplaySize(&w, &h);
}

void InstallScreenMessageBoxes() {
  SetMessageBoxShower([](const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                         int default_button, MessageBoxIcon icon) {
    const gfx::MessageBoxKind kind = icon == MessageBoxIcon::kError     ? gfx::MessageBoxKind::kError
                                     : icon == MessageBoxIcon::kWarning ? gfx::MessageBoxKind::kWarning
                                                                        : gfx::MessageBoxKind::kInformation;
    return gfx::ShowMessageBox(title, text, buttons, default_button, kind);
  });
}

bool RegisterScreenFont(const std::string& path) { return gfx::AddPrivateFontFile(path); }

std::unique_ptr<CScreenWindow> CScreenWindow::Create(const ProgramOptions& options, std::string* error) {
  gfx::WindowOptions o;
  o.window_class = kWindowClassName;
  o.width = options.width;
  o.height = options.height;
  auto window = gfx::Window::Create(o, error);
  if (!window) return nullptr;
  auto out = std::unique_ptr<CScreenWindow>(new CScreenWindow());
  out->m_window = std::move(window);
  return out;
}

CScreenWindow::~CScreenWindow() = default;

void CScreenWindow::SetTitle(const std::u16string& title) {
  m_title = title;
  m_window->SetTitle(platform::Utf16ToUtf8(title));
}

// Only the caption and border bits reach the screen: the window manager's
// decoration goes with them.
void CScreenWindow::SetStyle(std::uint32_t style) {
  m_style = style;
  m_window->SetBordered((style & WS_CAPTION) != 0);
}

// On the desktop, in the same units SetSize takes.
FrameRect CScreenWindow::WindowRect() const {
  int x = 0, y = 0, w = 0, h = 0;
  m_window->GetWindowRect(&x, &y, &w, &h);
  return FrameRect{x, y, x + w, y + h};
}

// The back buffer follows at the view's next turn (lost, reset, then the size
// reaches the frame's OnSize).
void CScreenWindow::SetSize(int width, int height) { m_window->SetSize(width, height); }

// Maximized is the kiosk's state: the window covers the whole display, with or
// without a window manager to maximize it (a kiosk often runs none). Normal
// leaves full screen again, framed for development.
void CScreenWindow::Show(FrameShow state) {
  m_window->Show(true);
  switch (state) {
    case FrameShow::kMinimized:
      m_window->Minimize();
      break;
    case FrameShow::kMaximized:
      m_window->Maximize();
      m_window->SetFullscreen(true);
      break;
    case FrameShow::kNormal:
      if (m_window->IsFullscreen()) m_window->SetFullscreen(false);
      if (m_window->GetShowState() != gfx::ShowState::kNormal) m_window->Restore();
      break;
  }
}

void CScreenWindow::SetFocus() { m_window->Raise(); }

void CScreenWindow::ScreenSize(int* width, int* height) const {
  if (!gfx::Window::DisplaySize(width, height)) *width = *height = 0;
}

void CScreenWindow::FullScreenSize(int* width, int* height) const { ScreenSize(width, height); }

void CScreenWindow::MinTrackSize(int* width, int* height) const {
  *width = kMinTrackWidth;
  *height = kMinTrackHeight;
}

void CScreenWindow::WorkArea(int* width, int* height) const {
  if (!gfx::Window::WorkArea(width, height)) *width = *height = 0;
}

#endif
