#include "ui/gfx/window.h"

#include <SDL.h>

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
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    default: return 0;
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
    case SDL_BUTTON_LEFT: return MouseButton::kLeft;
    case SDL_BUTTON_RIGHT: return MouseButton::kRight;
    case SDL_BUTTON_MIDDLE: return MouseButton::kMiddle;
    default: return MouseButton::kNone;
  }
}

bool InitVideo(std::string* error) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  return true;
}

class SdlWindow : public Window {
 public:
  ~SdlWindow() override {
    SetTextInputHandler(nullptr);
    if (device_) device_->Shutdown();
    device_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
  }

  bool Open(const WindowOptions& o, std::string* error) {
    // The window class lets outside programs find the client's window.
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", o.window_class.c_str());
    SDL_SetHint(SDL_HINT_APP_NAME, o.window_class.c_str());
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!InitVideo(error)) return false;
    follow_window_size_ = o.follow_window_size;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    int w = o.width, h = o.height;
    if (w <= 0 || h <= 0) {
      int sw = 0, sh = 0;
      if (DisplaySize(&sw, &sh)) {
        w = sw / 2;
        h = sh / 2;
      }
      if (w <= 0 || h <= 0) {
        w = 960;
        h = 540;
      }
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_ == nullptr) {
      if (error) *error = SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
      if (error) *error = SDL_GetError();
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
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
  void SetFullscreen(bool on) override { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }
  void GetSize(int* width, int* height) const override { SDL_GL_GetDrawableSize(window_, width, height); }

 private:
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
        if (e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED || !follow_window_size_) return;
        SDL_GL_GetDrawableSize(window_, &out.width, &out.height);
        if (out.width == device_->BackBufferWidth() && out.height == device_->BackBufferHeight()) return;
        device_->Resize(out.width, out.height);
        out.type = InputType::kResize;
        break;
      case SDL_RENDER_DEVICE_RESET:
        device_->Recreate();
        out.type = InputType::kContextLost;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        out.type = e.type == SDL_MOUSEBUTTONDOWN ? InputType::kMouseDown : InputType::kMouseUp;
        out.button = TranslateButton(e.button.button);
        if (out.button == MouseButton::kNone) return;
        out.x = e.button.x;
        out.y = e.button.y;
        out.from_touch = e.button.which == SDL_TOUCH_MOUSEID;
        ScaleToDrawable(&out.x, &out.y);
        break;
      case SDL_MOUSEMOTION:
        out.type = InputType::kMouseMove;
        out.x = e.motion.x;
        out.y = e.motion.y;
        out.from_touch = e.motion.which == SDL_TOUCH_MOUSEID;
        ScaleToDrawable(&out.x, &out.y);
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
    Drain();
  }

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
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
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

bool Window::DisplaySize(int* width, int* height) {
  if (!InitVideo(nullptr)) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

}  // namespace gfx
