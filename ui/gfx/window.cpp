#include "ui/gfx/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <deque>

#include "platform/code_page.h"
#include "platform/env.h"
#include "ui/gfx/gl_internal.h"
#include "ui/gfx/press_hold.h"
#include "ui/gfx/text_input.h"

namespace gfx {
namespace {

int TranslateKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_PAUSE:
      return VK_PAUSE;
    case SDLK_CAPSLOCK:
      return VK_CAPITAL;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    default:
      return 0;
  }
}

unsigned TranslateMods(Uint16 m) {
  unsigned out = 0;
  if (m & KMOD_SHIFT) out |= kModShift;
  if (m & KMOD_CTRL) out |= kModCtrl;
  if (m & KMOD_ALT) out |= kModAlt;
  return out;
}

MouseButton TranslateButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return MouseButton::kLeft;
    case SDL_BUTTON_RIGHT:
      return MouseButton::kRight;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::kMiddle;
    default:
      return MouseButton::kNone;
  }
}

// SDL's video drivers that show nothing: chosen by SDL when no display server
// answers, or named by SDL_VIDEODRIVER.
bool ShowsNothing(const char* driver) {
  if (driver == nullptr) return true;
  for (const char* name : {"offscreen", "dummy", "evdev"}) {
    if (SDL_strcasecmp(driver, name) == 0) return true;
  }
  return false;
}

// The window class the running video system took, and our open windows.
std::string g_video_class;
int g_open_windows = 0;

std::string DefaultWindowClass() { return WindowOptions{}.window_class; }

void StopVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_video_class.clear();
}

// Starts SDL's video for windows of window_class. SDL reads the class from its
// environment when video starts (X11 WM_CLASS, Wayland app id; its hints do
// not reach it), so a class change restarts video, which only works while no
// window is open. Refuses a driver that shows nothing unless allow_offscreen.
bool InitVideo(const std::string& window_class, bool allow_offscreen, std::string* error) {
  // With no window open, video starts again for another class, and a driver
  // that shows nothing is left for another look for a display.
  if (SDL_WasInit(SDL_INIT_VIDEO) && g_open_windows == 0 &&
      (window_class != g_video_class || (!allow_offscreen && ShowsNothing(SDL_GetCurrentVideoDriver())))) {
    StopVideo();
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", window_class.c_str(), 1);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", window_class.c_str(), 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    g_video_class = window_class;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!allow_offscreen && ShowsNothing(driver)) {
    if (error) {
      const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
      *error = asked != nullptr && *asked != '\0'
                   ? std::string("no display: SDL_VIDEODRIVER=") + asked + " shows nothing"
                   : std::string("no display: no display server answers (DISPLAY, WAYLAND_DISPLAY), and SDL's \"") +
                         (driver ? driver : "") + "\" driver shows nothing";
    }
    // Stopped again, so that a later call can find a display that came up.
    if (g_open_windows == 0) StopVideo();
    return false;
  }
  return true;
}

#ifdef SDL_VIDEO_DRIVER_X11
// True when a window manager that follows the freedesktop window-manager
// hints runs: the root's _NET_SUPPORTING_WM_CHECK names a window that names
// itself the same way.
bool X11WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  auto supporting = [display, check](::Window w, ::Window* out) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
    const bool ok = status == Success && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr;
    if (ok) *out = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return ok;
  };
  ::Window wm = 0, self = 0;
  return supporting(DefaultRootWindow(display), &wm) && supporting(wm, &self) && self == wm;
}
#endif

ShowState StateOf(Uint32 flags) {
  if (flags & SDL_WINDOW_MINIMIZED) return ShowState::kMinimized;
  if (flags & SDL_WINDOW_MAXIMIZED) return ShowState::kMaximized;
  return ShowState::kNormal;
}

class SdlWindow : public Window {
 public:
  ~SdlWindow() override {
    SetTextInputHandler(nullptr);
    if (device_) device_->Shutdown();
    device_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) {
      SDL_DestroyWindow(window_);
      --g_open_windows;
    }
  }

  bool Open(const WindowOptions& o, std::string* error) {
    // The window class lets outside programs find the client's window.
    SDL_SetHint(SDL_HINT_APP_NAME, o.window_class.c_str());
    // Fingers are taken from SDL's finger events (TranslateFinger); SDL's own
    // mouse copy of a touch, or touch copy of the mouse, would give each tap
    // twice. Where the environment turns either back on, the copies are
    // dropped in Translate.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!InitVideo(o.window_class, o.allow_offscreen, error)) return false;
    follow_window_size_ = o.follow_window_size;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No depth buffer in the window: dialogs draw straight into it, and the
    // room, which tests depth, draws off-screen where its depth buffer is.
    // A depth buffer here would be cleared every frame for nothing.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    int w = o.width, h = o.height;
    if (w <= 0 || h <= 0) {
      SDL_DisplayMode mode;
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        w = mode.w / 2;
        h = mode.h / 2;
      }
      if (w <= 0 || h <= 0) {
        w = 960;
        h = 540;
      }
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (o.borderless) flags |= SDL_WINDOW_BORDERLESS;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_ == nullptr) {
      if (error) *error = SDL_GetError();
      return false;
    }
    ++g_open_windows;
    SDL_GetWindowSize(window_, &window_w_, &window_h_);
    reported_state_ = StateOf(SDL_GetWindowFlags(window_));
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
      if (error) *error = SDL_GetError();
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Where the driver offers it, a swap waits for the display's refresh.
    swap_waits_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // The back buffer has the size asked for even where the window manager
    // gives the window another (a portrait layout on a landscape screen).
    if (o.width > 0 && o.height > 0) {
      dw = o.width;
      dh = o.height;
    }
    SDL_Window* win = window_;
    device_ = gl::MakeDevice([win] { SDL_GL_SwapWindow(win); },
                             [win](int* w, int* h) { SDL_GL_GetDrawableSize(win, w, h); }, dw, dh);
    if (!device_) {
      if (error) *error = "OpenGL 3.3 core is not available";
      return false;
    }
    SetTextInputHandler([](bool active, const Rect& area) {
      if (active) {
        SDL_Rect r{area.left, area.top, area.Width(), area.Height()};
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();
      } else {
        SDL_StopTextInput();
      }
    });
    return true;
  }

  Device* GetDevice() override { return device_.get(); }

  int RefreshHz() const override {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 0;
  }
  bool SwapWaitsForRefresh() const override { return swap_waits_; }

  bool PollEvent(InputEvent* event) override {
    const std::uint32_t now = platform::CurrentEnv()->TimeGetTime();
    if (ready_.empty()) {
      SDL_Event e;
      while (ready_.empty() && SDL_PollEvent(&e)) Translate(e, now);
      hold_.Tick(now, &scratch_);
      Drain();
    }
    if (ready_.empty()) return false;
    *event = std::move(ready_.front());
    ready_.pop_front();
    return true;
  }

  void WaitEvent(int timeout_ms) override { SDL_WaitEventTimeout(nullptr, timeout_ms); }

  void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }
  void Show(bool shown) override { shown ? SDL_ShowWindow(window_) : SDL_HideWindow(window_); }
  void SetFullscreen(bool on) override {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (on) CoverDisplayWithoutWindowManager();
  }
  bool IsFullscreen() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
  void GetSize(int* width, int* height) const override { SDL_GL_GetDrawableSize(window_, width, height); }

  void SetBordered(bool bordered) override { SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE); }
  bool IsBordered() const override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_BORDERLESS) == 0; }

  void SetSize(int width, int height) override {
    if (width <= 0 || height <= 0) return;
    SDL_SetWindowSize(window_, width, height);
  }
  void GetWindowRect(int* x, int* y, int* width, int* height) const override {
    SDL_GetWindowPosition(window_, x, y);
    SDL_GetWindowSize(window_, width, height);
  }

  void Minimize() override { SDL_MinimizeWindow(window_); }
  void Maximize() override { SDL_MaximizeWindow(window_); }
  void Restore() override { SDL_RestoreWindow(window_); }
  ShowState GetShowState() const override { return StateOf(SDL_GetWindowFlags(window_)); }
  // Raising alone asks the window manager, which may refuse or be absent; the
  // focus is then set directly, the window being in front.
  void Raise() override {
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
  }
  // SDL's cursor state is the application's, and the client has one window.
  void ShowCursor(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }
  bool CursorShown() const override { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

 private:
  // X11 without a window manager: SDL's full-screen request goes to a window
  // manager that is not there, so the window is put over the display's
  // bounds directly. The server's configure event then resizes the back
  // buffer as any size change does.
  void CoverDisplayWithoutWindowManager() {
#ifdef SDL_VIDEO_DRIVER_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    if (X11WindowManagerRuns(display)) return;
    SDL_Rect bounds;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0) return;
    XMoveResizeWindow(display, info.info.x11.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, info.info.x11.window);
    XFlush(display);
#endif
  }

  void Drain() {
    for (InputEvent& e : scratch_) ready_.push_back(std::move(e));
    scratch_.clear();
  }

  void Translate(const SDL_Event& e, std::uint32_t now) {
    InputEvent out;
    out.time_ms = now;
    switch (e.type) {
      case SDL_QUIT:
        out.type = InputType::kQuit;
        break;
      case SDL_WINDOWEVENT:
        if (!TranslateWindowEvent(e.window, &out)) return;
        break;
      case SDL_RENDER_DEVICE_RESET:
        device_->Recreate();
        out.type = InputType::kContextLost;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // SDL's copy of a touch, and the mouse while a finger is down: the
        // finger is the one heard.
        if (e.button.which == SDL_TOUCH_MOUSEID || finger_down_) return;
        out.type = e.type == SDL_MOUSEBUTTONDOWN ? InputType::kMouseDown : InputType::kMouseUp;
        out.button = TranslateButton(e.button.button);
        if (out.button == MouseButton::kNone) return;
        out.x = e.button.x;
        out.y = e.button.y;
        ScaleToDrawable(&out.x, &out.y);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || finger_down_) return;
        out.type = InputType::kMouseMove;
        out.x = e.motion.x;
        out.y = e.motion.y;
        ScaleToDrawable(&out.x, &out.y);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        if (!TranslateFinger(e.tfinger, &out)) return;
        break;
      case SDL_MOUSEWHEEL:
        out.type = InputType::kMouseWheel;
        out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        SDL_GetMouseState(&out.x, &out.y);
        ScaleToDrawable(&out.x, &out.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        out.type = e.type == SDL_KEYDOWN ? InputType::kKeyDown : InputType::kKeyUp;
        out.key = TranslateKey(e.key.keysym.sym);
        if (out.key == 0) return;
        out.mods = TranslateMods(e.key.keysym.mod);
        out.repeat = e.key.repeat != 0;
        break;
      case SDL_TEXTINPUT:
        out.type = InputType::kText;
        out.text = platform::Utf8ToUtf16(e.text.text);
        break;
      case SDL_TEXTEDITING:
        out.type = InputType::kTextEditing;
        out.text = platform::Utf8ToUtf16(e.edit.text);
        out.cursor = e.edit.start;
        out.selection_length = e.edit.length;
        break;
      default:
        return;
    }
    hold_.Feed(out, now, &scratch_);
    for (const InputEvent& p : pending_) hold_.Feed(p, now, &scratch_);
    pending_.clear();
    Drain();
  }

  // One finger at a time is a left button, as a touch screen's tap is: down
  // (after a move to the point, as a mouse comes there first), moves, up.
  // Other fingers while it is down, SDL's touch copy of the mouse and the
  // touches on another window are not heard.
  bool TranslateFinger(const SDL_TouchFingerEvent& f, InputEvent* out) {
    if (f.touchId == SDL_MOUSE_TOUCHID) return false;
    const bool ours = finger_down_ && f.touchId == finger_touch_ && f.fingerId == finger_id_;
    if (f.type != SDL_FINGERDOWN && !ours) return false;
    if (f.type == SDL_FINGERDOWN) {
      if (finger_down_) return false;
      if (f.windowID != 0 && f.windowID != SDL_GetWindowID(window_)) return false;
    }
    out->from_touch = true;
    FingerPoint(f, &out->x, &out->y);
    switch (f.type) {
      case SDL_FINGERDOWN: {
        finger_down_ = true;
        finger_touch_ = f.touchId;
        finger_id_ = f.fingerId;
        out->type = InputType::kMouseMove;
        InputEvent down = *out;
        down.type = InputType::kMouseDown;
        down.button = MouseButton::kLeft;
        Queue(down);
        return true;
      }
      case SDL_FINGERUP:
        finger_down_ = false;
        out->type = InputType::kMouseUp;
        out->button = MouseButton::kLeft;
        return true;
      default:
        out->type = InputType::kMouseMove;
        return true;
    }
  }

  // A finger's place comes as a fraction of the window (0 to 1 across its
  // pixels, as SDL's X11 driver measures it); the device works in pixels.
  void FingerPoint(const SDL_TouchFingerEvent& f, int* x, int* y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    auto place = [](float at, int size) {
      const int p = static_cast<int>(at * static_cast<float>(size - 1) + 0.5f);
      return p < 0 ? 0 : p >= size ? size - 1 : p;
    };
    *x = place(f.x, ww);
    *y = place(f.y, wh);
    ScaleToDrawable(x, y);
  }

  // The window's events. A size change is told as kWindowSized, then, when
  // the back buffer follows, it is resized (lost, reset) and kResize told.
  bool TranslateWindowEvent(const SDL_WindowEvent& w, InputEvent* out) {
    // Events of another window (a probe, a second window in a test) are not
    // this window's to tell.
    if (w.windowID != SDL_GetWindowID(window_)) return false;
    switch (w.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
        return TellState(ShowState::kMinimized, out);
      case SDL_WINDOWEVENT_MAXIMIZED:
        return TellState(ShowState::kMaximized, out);
      case SDL_WINDOWEVENT_RESTORED:
        return TellState(ShowState::kNormal, out);
      case SDL_WINDOWEVENT_CLOSE:
        out->type = InputType::kWindowClose;
        return true;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        out->type = InputType::kFocusGained;
        return true;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        out->type = InputType::kFocusLost;
        return true;
      case SDL_WINDOWEVENT_EXPOSED:
        if (device_) device_->RepaintNextPresent();
        out->type = InputType::kWindowExposed;
        return true;
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        const bool sized = ww != window_w_ || wh != window_h_;
        window_w_ = ww;
        window_h_ = wh;
        InputEvent resize = *out;
        const bool resized = follow_window_size_ && ResizeBackBuffer(&resize);
        if (sized) {
          out->type = InputType::kWindowSized;
          out->width = ww;
          out->height = wh;
          if (resized) Queue(resize);
          return true;
        }
        if (!resized) return false;
        *out = resize;
        return true;
      }
      default:
        return false;
    }
  }

  // Resizes the device to the drawable; false when it has that size already.
  bool ResizeBackBuffer(InputEvent* out) {
    SDL_GL_GetDrawableSize(window_, &out->width, &out->height);
    if (out->width == device_->BackBufferWidth() && out->height == device_->BackBufferHeight()) return false;
    device_->Resize(out->width, out->height);
    out->type = InputType::kResize;
    return true;
  }

  // A show state is told only when it changed: X11 reports "restored" at every
  // mapping of the window, which is no change for a normal window.
  bool TellState(ShowState state, InputEvent* out) {
    if (state == reported_state_) return false;
    reported_state_ = state;
    out->type = state == ShowState::kMinimized   ? InputType::kWindowMinimized
                : state == ShowState::kMaximized ? InputType::kWindowMaximized
                                                 : InputType::kWindowRestored;
    return true;
  }

  // An event after the one being translated (it goes through press-and-hold
  // too, which passes window events on unchanged).
  void Queue(const InputEvent& e) { pending_.push_back(e); }

  // Mouse positions come in window points; the device works in pixels.
  void ScaleToDrawable(int* x, int* y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const int dw = device_->BackBufferWidth(), dh = device_->BackBufferHeight();
    if (ww > 0 && wh > 0 && (ww != dw || wh != dh)) {
      *x = *x * dw / ww;
      *y = *y * dh / wh;
    }
  }

  bool follow_window_size_ = true;
  int window_w_ = 0, window_h_ = 0;  // last size told (points)
  ShowState reported_state_ = ShowState::kNormal;
  std::vector<InputEvent> pending_;
  // The finger being heard as the left button.
  bool finger_down_ = false;
  SDL_TouchID finger_touch_ = 0;
  SDL_FingerID finger_id_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool swap_waits_ = false;
  std::unique_ptr<Device> device_;
  PressHoldDetector hold_;
  std::vector<InputEvent> scratch_;
  std::deque<InputEvent> ready_;
};

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
  auto w = std::make_unique<SdlWindow>();
  if (!w->Open(options, error)) return nullptr;
  return w;
}

namespace {
// The screen queries start video for the class already running, or the
// client's default class, so that a window made later keeps its class.
std::string QueryClass() { return g_video_class.empty() ? DefaultWindowClass() : g_video_class; }
}  // namespace

bool Window::DisplaySize(int* width, int* height) {
  if (!InitVideo(QueryClass(), false, nullptr)) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

bool Window::WorkArea(int* width, int* height) {
  if (!InitVideo(QueryClass(), false, nullptr)) return false;
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return false;
  *width = r.w;
  *height = r.h;
  return true;
}

}  // namespace gfx
