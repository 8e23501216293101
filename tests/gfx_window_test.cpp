// The window under a private Xvfb: the border switched at run time and kept
// apart from full screen, a resize that the back buffer follows through the
// device's lost/reset cycle, the show-state and focus events, the work area,
// the X11 window class, and the refusal to open without a display.
//
// Xvfb runs no window manager, so where one would answer (minimise and
// restore, a reserved panel) the test plays its part with xprop: it writes the
// properties a window manager writes (_NET_WM_STATE, _NET_WORKAREA).
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/xvfb_display.h"
#include "ui/gfx/device.h"
#include "ui/gfx/null_device.h"
#include "ui/gfx/press_hold.h"
#include "ui/gfx/window.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/dialog.h"

namespace {

constexpr char kXprop[] = "/usr/bin/xprop";

bool HaveXprop() { return ::access(kXprop, X_OK) == 0; }

// xprop with the given arguments; its output, or nullopt when it failed.
std::optional<std::string> Xprop(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {kXprop};
  argv.insert(argv.end(), args.begin(), args.end());
  auto child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) return std::nullopt;
  std::string out;
  char buf[4096];
  for (;;) {
    const std::int64_t n = child->ReadOutput(buf, sizeof buf, 10000);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  int code = -1;
  if (!child->WaitForExit(10000, &code) || code != 0) return std::nullopt;
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  // One server for every suite of the program: SDL's video, once started,
  // stays with the display it found, which must not go between suites.
  static void SetUpTestSuite() {
    if (xvfb_ == nullptr) {
      xvfb_ = new test_support::XvfbDisplay();
      ::testing::AddGlobalTestEnvironment(new ServerEnd);
    }
  }
  class ServerEnd : public ::testing::Environment {
   public:
    void TearDown() override {
      delete xvfb_;
      xvfb_ = nullptr;
    }
  };
  void SetUp() override {
    if (!xvfb_->installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_->ok()) << xvfb_->error();
    title_ = std::string("gfx-window-test ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  // A shown window of 320 × 240 whose back buffer follows its size.
  std::unique_ptr<gfx::Window> Open(gfx::WindowOptions o = {}) {
    o.title = title_;
    if (o.width == 0) o.width = 320;
    if (o.height == 0) o.height = 240;
    o.vsync = false;
    std::string error;
    auto w = gfx::Window::Create(o, &error);
    EXPECT_NE(w, nullptr) << error;
    if (w) Pump(w.get(), nullptr, 200);
    return w;
  }

  // The window's events until one satisfies done, or timeout_ms passed.
  static std::vector<gfx::InputEvent> Pump(gfx::Window* w, const std::function<bool(const gfx::InputEvent&)>& done,
                                           int timeout_ms) {
    std::vector<gfx::InputEvent> seen;
    for (int waited = 0; waited <= timeout_ms; waited += 10) {
      gfx::InputEvent e;
      while (w->PollEvent(&e)) {
        seen.push_back(e);
        if (done && done(e)) return seen;
      }
      w->WaitEvent(10);
    }
    return seen;
  }
  static bool Has(const std::vector<gfx::InputEvent>& events, gfx::InputType type) {
    for (const auto& e : events) {
      if (e.type == type) return true;
    }
    return false;
  }

  // The window's properties by its title, as an outside program reads them.
  std::optional<std::string> WindowProperty(const std::string& name) { return Xprop({"-name", title_, name}); }
  bool SetWindowState(const std::string& atoms) {
    if (atoms.empty()) return Xprop({"-name", title_, "-remove", "_NET_WM_STATE"}).has_value();
    return Xprop({"-name", title_, "-f", "_NET_WM_STATE", "32a", "-set", "_NET_WM_STATE", atoms}).has_value();
  }

  static test_support::XvfbDisplay* xvfb_;
  std::string title_;
};

test_support::XvfbDisplay* WindowTest::xvfb_ = nullptr;

// Each case opens the window with the environment a kiosk might start with,
// in a child process, where video starts afresh with that environment. The
// child ends with _exit, past the leak check: SDL unloads Mesa when video
// stops, and what Mesa kept is then reported without a name to suppress. It
// tells what went wrong on standard error.
int OpenWithoutADisplay(const std::string& display) {
  struct Case {
    const char* what;
    const char* display;  // nullptr: unset
    const char* driver;   // SDL_VIDEODRIVER; nullptr: unset
    const char* reason;   // in the error; nullptr: the window opens
  };
  const Case cases[] = {
      {"no display server", nullptr, nullptr, "no display"},
      {"offscreen asked for in the environment", display.c_str(), "offscreen", "SDL_VIDEODRIVER=offscreen"},
      {"dummy asked for in the environment", display.c_str(), "dummy", "SDL_VIDEODRIVER=dummy"},
      {"the display again after a refusal", display.c_str(), "x11", nullptr},
  };
  ::unsetenv("WAYLAND_DISPLAY");
  int failures = 0;
  auto fail = [&](const Case& c, const std::string& what) {
    ::fprintf(stderr, "%s: %s\n", c.what, what.c_str());
    ++failures;
  };
  for (const Case& c : cases) {
    c.display ? ::setenv("DISPLAY", c.display, 1) : ::unsetenv("DISPLAY");
    c.driver ? ::setenv("SDL_VIDEODRIVER", c.driver, 1) : ::unsetenv("SDL_VIDEODRIVER");
    gfx::WindowOptions o;
    o.hidden = true;
    o.width = o.height = 16;
    std::string error;
    auto w = gfx::Window::Create(o, &error);
    int sw = 0, sh = 0;
    if (c.reason == nullptr) {
      if (!w) fail(c, "no window: " + error);
      if (!gfx::Window::DisplaySize(&sw, &sh)) fail(c, "no display size");
    } else {
      if (w) fail(c, "a window opened");
      if (error.find(c.reason) == std::string::npos) fail(c, "error \"" + error + "\"");
      w.reset();
      if (gfx::Window::DisplaySize(&sw, &sh)) fail(c, "a display size");
      if (gfx::Window::WorkArea(&sw, &sh)) fail(c, "a work area");
    }
  }
  return failures;
}

TEST(NoDisplayWindowTest, CreateFailsNamingWhy) {
  struct stat st;
  if (::stat("/dev/dri", &st) == 0) GTEST_SKIP() << "a DRM device is present: SDL may find a screen there";
  auto xvfb = std::make_unique<test_support::XvfbDisplay>();
  if (!xvfb->installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(xvfb->ok()) << xvfb->error();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int failures = OpenWithoutADisplay(xvfb->display());
        xvfb.reset();  // the child's own server
        ::_exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// Asked for, the offscreen driver draws without any display server; in a
// child process as above.
int DrawOffscreen() {
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  gfx::WindowOptions o;
  o.hidden = true;
  o.width = 64;
  o.height = 32;
  o.allow_offscreen = true;
  std::string error;
  auto w = gfx::Window::Create(o, &error);
  if (!w) {
    ::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  if (!w->GetDevice()->Start()) return 2;
  w->GetDevice()->Clear(0xFF102030, 1.0f);
  std::vector<gfx::Color> px;
  int pw = 0, ph = 0;
  if (!w->GetDevice()->ReadBackBuffer(&px, &pw, &ph)) return 3;
  if (pw != 64 || ph != 32 || px.at(0) != 0xFF102030u) {
    ::fprintf(stderr, "read back %dx%d, first pixel %08x\n", pw, ph, px.empty() ? 0u : px[0]);
    return 4;
  }
  return 0;
}

TEST(OffscreenWindowTest, WhenAskedForItDrawsWithoutADisplay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(::_exit(DrawOffscreen()), ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowTest, WindowClassIsTheX11ClassHint) {
  if (!HaveXprop()) GTEST_SKIP() << "xprop is not installed";
  // The screen is asked about first, as the program does before its window.
  int sw = 0, sh = 0;
  ASSERT_TRUE(gfx::Window::DisplaySize(&sw, &sh));
  auto w = Open();
  ASSERT_NE(w, nullptr);
  // Read as an outside program would, once the server has the window.
  std::optional<std::string> cls;
  for (int tries = 0; tries < 20 && !cls; ++tries) {
    cls = WindowProperty("WM_CLASS");
    if (!cls) Pump(w.get(), nullptr, 100);
  }
  ASSERT_TRUE(cls.has_value()) << "xprop found no window named " << title_;
  EXPECT_NE(cls->find("\"CuepadClass\""), std::string::npos) << *cls;
}

TEST_F(WindowTest, BorderSwitchesAtRunTimeApartFromFullScreen) {
  auto w = Open();
  ASSERT_NE(w, nullptr);
  // _MOTIF_WM_HINTS: flags, functions, decorations, ...; decorations 0 is no
  // caption and border.
  auto decorations = [&]() -> std::string {
    auto hints = WindowProperty("_MOTIF_WM_HINTS");
    if (!hints) return "?";
    const std::size_t eq = hints->find(" = ");
    if (eq == std::string::npos) return "?";
    std::string fields = hints->substr(eq + 3);
    const std::size_t first = fields.find(", ");
    const std::size_t second = first == std::string::npos ? first : fields.find(", ", first + 2);
    if (second == std::string::npos) return "?";
    const std::size_t end = fields.find(',', second + 2);
    return fields.substr(second + 2, end == std::string::npos ? std::string::npos : end - second - 2);
  };
  // SDL writes the hint only where the server knows the atom, as it does
  // once a window manager runs; Xvfb learns it here.
  if (HaveXprop()) {
    ASSERT_TRUE(Xprop({"-root", "-f", "_MOTIF_WM_HINTS", "32c", "-set", "_MOTIF_WM_HINTS", "0"}).has_value());
    Xprop({"-root", "-remove", "_MOTIF_WM_HINTS"});
  }
  EXPECT_TRUE(w->IsBordered());
  w->SetBordered(false);
  EXPECT_FALSE(w->IsBordered());
  EXPECT_FALSE(w->IsFullscreen());
  if (HaveXprop()) {
    EXPECT_EQ(decorations(), "0x0");
  }

  // Full screen covers the display; leaving it keeps the window borderless.
  w->SetFullscreen(true);
  Pump(w.get(), nullptr, 300);
  EXPECT_TRUE(w->IsFullscreen());
  EXPECT_FALSE(w->IsBordered());
  w->SetFullscreen(false);
  Pump(w.get(), nullptr, 300);
  EXPECT_FALSE(w->IsFullscreen());
  EXPECT_FALSE(w->IsBordered());

  w->SetBordered(true);
  EXPECT_TRUE(w->IsBordered());
  if (HaveXprop()) {
    EXPECT_EQ(decorations(), "0x1");
  }
}

TEST_F(WindowTest, SetSizeResizesTheBackBufferThroughLostAndReset) {
  auto w = Open();
  ASSERT_NE(w, nullptr);
  gfx::Device* device = w->GetDevice();
  std::vector<std::string> cycle;
  gfx::DeviceCallbacks cb;
  cb.created = [&](gfx::Device*) {
    cycle.push_back("created");
    return true;
  };
  cb.reset = [&](gfx::Device* d) {
    cycle.push_back("reset " + std::to_string(d->BackBufferWidth()) + "x" + std::to_string(d->BackBufferHeight()));
    return true;
  };
  cb.lost = [&] { cycle.push_back("lost"); };
  cb.destroyed = [&] { cycle.push_back("destroyed"); };
  device->SetCallbacks(cb);
  ASSERT_TRUE(device->Start());

  w->SetSize(400, 300);
  auto events = Pump(
      w.get(), [](const gfx::InputEvent& e) { return e.type == gfx::InputType::kResize; }, 2000);
  ASSERT_TRUE(Has(events, gfx::InputType::kResize));
  // The window's size is told before the back buffer's.
  std::vector<gfx::InputType> order;
  for (const auto& e : events) {
    if (e.type == gfx::InputType::kWindowSized || e.type == gfx::InputType::kResize) {
      order.push_back(e.type);
      EXPECT_EQ(e.width, 400);
      EXPECT_EQ(e.height, 300);
    }
  }
  EXPECT_EQ(order, (std::vector<gfx::InputType>{gfx::InputType::kWindowSized, gfx::InputType::kResize}));
  EXPECT_EQ(cycle, (std::vector<std::string>{"created", "reset 320x240", "lost", "reset 400x300"}));
  EXPECT_TRUE(device->IsReady());

  int x = 0, y = 0, ww = 0, wh = 0;
  w->GetWindowRect(&x, &y, &ww, &wh);
  EXPECT_EQ(ww, 400);
  EXPECT_EQ(wh, 300);
  device->Clear(0xFF00FF00, 1.0f);
  std::vector<gfx::Color> px;
  int pw = 0, ph = 0;
  ASSERT_TRUE(device->ReadBackBuffer(&px, &pw, &ph));
  EXPECT_EQ(pw, 400);
  EXPECT_EQ(ph, 300);
  EXPECT_EQ(px.at(std::size_t(299) * 400 + 399), 0xFF00FF00u);

  // The same size again changes nothing.
  cycle.clear();
  w->SetSize(400, 300);
  events = Pump(w.get(), nullptr, 200);
  EXPECT_FALSE(Has(events, gfx::InputType::kResize));
  EXPECT_FALSE(Has(events, gfx::InputType::kWindowSized));
  EXPECT_TRUE(cycle.empty());
  device->Shutdown();
}

// Without follow_window_size the window still reports its size, and the back
// buffer keeps the size asked for.
TEST_F(WindowTest, FixedBackBufferStaysWhenTheWindowIsResized) {
  gfx::WindowOptions o;
  o.follow_window_size = false;
  auto w = Open(o);
  ASSERT_NE(w, nullptr);
  w->SetSize(500, 200);
  auto events = Pump(
      w.get(), [](const gfx::InputEvent& e) { return e.type == gfx::InputType::kWindowSized; }, 2000);
  ASSERT_TRUE(Has(events, gfx::InputType::kWindowSized));
  EXPECT_FALSE(Has(events, gfx::InputType::kResize));
  EXPECT_EQ(w->GetDevice()->BackBufferWidth(), 320);
  EXPECT_EQ(w->GetDevice()->BackBufferHeight(), 240);
}

TEST_F(WindowTest, ShowStateEventsArriveOnceForEachChange) {
  if (!HaveXprop()) GTEST_SKIP() << "xprop is not installed";
  auto w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetShowState(), gfx::ShowState::kNormal);
  struct Step {
    const char* atoms;  // _NET_WM_STATE as the window manager writes it
    gfx::InputType expected;
    gfx::ShowState state;
  };
  // (SDL 2.26 takes no maximised state from _NET_WM_STATE without a window
  // manager, so maximising is not played here.)
  const Step steps[] = {
      {"_NET_WM_STATE_HIDDEN", gfx::InputType::kWindowMinimized, gfx::ShowState::kMinimized},
      {"", gfx::InputType::kWindowRestored, gfx::ShowState::kNormal},
      {"_NET_WM_STATE_HIDDEN", gfx::InputType::kWindowMinimized, gfx::ShowState::kMinimized},
      {"", gfx::InputType::kWindowRestored, gfx::ShowState::kNormal},
  };
  auto is_state = [](gfx::InputType t) {
    return t == gfx::InputType::kWindowMinimized || t == gfx::InputType::kWindowMaximized ||
           t == gfx::InputType::kWindowRestored;
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("_NET_WM_STATE=") + s.atoms);
    ASSERT_TRUE(SetWindowState(s.atoms));
    auto events = Pump(
        w.get(), [&](const gfx::InputEvent& e) { return is_state(e.type); }, 2000);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, s.expected);
    EXPECT_EQ(w->GetShowState(), s.state);
    // Nothing more for the same change.
    events = Pump(w.get(), nullptr, 150);
    for (const auto& e : events) EXPECT_FALSE(is_state(e.type)) << static_cast<int>(e.type);
  }
}

TEST_F(WindowTest, ShowingAWindowIsNoRestore) {
  gfx::WindowOptions o;
  o.hidden = true;
  auto w = Open(o);
  ASSERT_NE(w, nullptr);
  w->Show(true);
  auto events = Pump(w.get(), nullptr, 300);
  EXPECT_FALSE(Has(events, gfx::InputType::kWindowRestored));
}

TEST_F(WindowTest, FocusEventsFollowTheInputFocus) {
  auto w = Open();
  ASSERT_NE(w, nullptr);
  // Another window takes the focus, then the first takes it back.
  gfx::WindowOptions other;
  other.title = title_ + " other";
  other.width = other.height = 64;
  other.vsync = false;
  std::string error;
  auto w2 = gfx::Window::Create(other, &error);
  ASSERT_NE(w2, nullptr) << error;
  w2->Raise();
  auto events = Pump(
      w.get(), [](const gfx::InputEvent& e) { return e.type == gfx::InputType::kFocusLost; }, 2000);
  EXPECT_TRUE(Has(events, gfx::InputType::kFocusLost));
  w->Raise();
  events = Pump(
      w.get(), [](const gfx::InputEvent& e) { return e.type == gfx::InputType::kFocusGained; }, 2000);
  EXPECT_TRUE(Has(events, gfx::InputType::kFocusGained));
}

TEST_F(WindowTest, WorkAreaIsTheDesktopLessWhatItReserves) {
  int sw = 0, sh = 0, aw = 0, ah = 0;
  ASSERT_TRUE(gfx::Window::DisplaySize(&sw, &sh));
  EXPECT_EQ(sw, 1920);
  EXPECT_EQ(sh, 1080);
  ASSERT_TRUE(gfx::Window::WorkArea(&aw, &ah));
  EXPECT_EQ(aw, sw);
  EXPECT_EQ(ah, sh);
  if (!HaveXprop()) GTEST_SKIP() << "xprop is not installed";
  // A panel of 40 pixels along the bottom, as a desktop announces it.
  ASSERT_TRUE(Xprop({"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0,0,1920,1040"}).has_value());
  EXPECT_TRUE(gfx::Window::WorkArea(&aw, &ah));
  Xprop({"-root", "-remove", "_NET_WORKAREA"});
  EXPECT_EQ(aw, 1920);
  EXPECT_EQ(ah, 1040);
}

// --- a touch screen's fingers -----------------------------------------------

// The window's events go to a dialog holding one button, as the view gives
// them to its dialogs; the button's clicks and the right presses (the
// press-and-hold) are counted.
class FingerTest : public WindowTest {
 protected:
  static constexpr int kW = 320, kH = 240;
  static constexpr int kInsideX = 90, kInsideY = 70;  // in the button at (40, 40), 100 × 60
  static constexpr int kOutsideX = 250, kOutsideY = 200;

  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window_ = Open();
    ASSERT_NE(window_, nullptr);
    g_clicks = 0;
    manager_.OnD3D9CreateDevice(&device_);
    manager_.OnD3D9ResetDevice();
    dialog_.Init(&manager_);
    dialog_.SetCallback([](unsigned event, int, CDXUTControl*, void*) {
      if (event == EVENT_BUTTON_CLICKED) ++g_clicks;
    });
    dialog_.SetLocation(0, 0);
    dialog_.SetSize(kW, kH);
    dialog_.AddButton(9, u"Reserve", 40, 40, 100, 60);
  }
  void TearDown() override { CDXUTDialog::ClearFocus(); }

  static SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, int x, int y, Uint32 window = 0) {
    SDL_Event e{};
    e.tfinger.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    // SDL's X11 driver: 0 to 1 across the window's pixels.
    e.tfinger.x = static_cast<float>(x) / (kW - 1);
    e.tfinger.y = static_cast<float>(y) / (kH - 1);
    e.tfinger.pressure = 1.0f;
    e.tfinger.windowID = window;
    return e;
  }
  static SDL_Event Mouse(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    if (type == SDL_MOUSEMOTION) {
      e.motion.type = type;
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.type = type;
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }

  // Pushes the events and then a marker key, and gives the dialog every
  // event of the window until the marker has come through: all that was
  // pushed before it has been translated.
  void Play(const std::vector<SDL_Event>& events) {
    for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SDL_Event marker{};
    marker.key.type = SDL_KEYDOWN;
    marker.key.keysym.sym = SDLK_F12;
    ASSERT_EQ(SDL_PushEvent(&marker), 1) << SDL_GetError();
    const std::vector<gfx::InputEvent> seen = Pump(
        window_.get(),
        [this](const gfx::InputEvent& e) {
          Give(e);
          return e.type == gfx::InputType::kKeyDown && e.key == gfx::VK_F1 + 11;
        },
        5000);
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.back().key, gfx::VK_F1 + 11) << "the marker never came";
  }
  void Give(const gfx::InputEvent& e) {
    if (e.type == gfx::InputType::kMouseDown && e.button == gfx::MouseButton::kRight) right_presses_.push_back(e);
    if (e.type == gfx::InputType::kMouseDown && e.button == gfx::MouseButton::kLeft) {
      left_from_touch_.push_back(e.from_touch);
    }
    dialog_.MsgProc(e);
  }

  static int g_clicks;
  std::unique_ptr<gfx::Window> window_;
  gfx::NullDevice device_{kW, kH};
  CDXUTDialogResourceManager manager_;
  CDXUTDialog dialog_;
  std::vector<gfx::InputEvent> right_presses_;
  std::vector<bool> left_from_touch_;
};

int FingerTest::g_clicks = 0;

TEST_F(FingerTest, ATapClicksTheButtonOnceWhateverElseSdlSends) {
  constexpr SDL_TouchID kScreen = 7;
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    int clicks;
    std::vector<bool> presses_from_touch;  // the left presses heard
  };
  const Case cases[] = {
      {"a finger's tap",
       {Finger(SDL_FINGERDOWN, kScreen, 1, kInsideX, kInsideY), Finger(SDL_FINGERUP, kScreen, 1, kInsideX, kInsideY)},
       1,
       {true}},
      {"a tap and SDL's mouse copy of it",
       {Finger(SDL_FINGERDOWN, kScreen, 1, kInsideX, kInsideY),
        Mouse(SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, kInsideX, kInsideY),
        Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, kInsideX, kInsideY),
        Finger(SDL_FINGERUP, kScreen, 1, kInsideX, kInsideY),
        Mouse(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, kInsideX, kInsideY)},
       1,
       {true}},
      {"a tap that moves a little",
       {Finger(SDL_FINGERDOWN, kScreen, 1, kInsideX, kInsideY),
        Finger(SDL_FINGERMOTION, kScreen, 1, kInsideX + 3, kInsideY + 2),
        Finger(SDL_FINGERUP, kScreen, 1, kInsideX + 3, kInsideY + 2)},
       1,
       {true}},
      {"a finger that slides off the button",
       {Finger(SDL_FINGERDOWN, kScreen, 1, kInsideX, kInsideY),
        Finger(SDL_FINGERMOTION, kScreen, 1, kOutsideX, kOutsideY),
        Finger(SDL_FINGERUP, kScreen, 1, kOutsideX, kOutsideY)},
       0,
       {true}},
      {"a second finger while the first is down elsewhere",
       {Finger(SDL_FINGERDOWN, kScreen, 1, kOutsideX, kOutsideY),
        Finger(SDL_FINGERDOWN, kScreen, 2, kInsideX, kInsideY), Finger(SDL_FINGERUP, kScreen, 2, kInsideX, kInsideY),
        Finger(SDL_FINGERUP, kScreen, 1, kOutsideX, kOutsideY)},
       0,
       {true}},
      {"the mouse while a finger is down",
       {Finger(SDL_FINGERDOWN, kScreen, 1, kInsideX, kInsideY), Mouse(SDL_MOUSEBUTTONDOWN, 0, kInsideX, kInsideY),
        Mouse(SDL_MOUSEBUTTONUP, 0, kInsideX, kInsideY), Finger(SDL_FINGERUP, kScreen, 1, kInsideX, kInsideY)},
       1,
       {true}},
      {"a mouse click and SDL's touch copy of it",
       {Mouse(SDL_MOUSEBUTTONDOWN, 0, kInsideX, kInsideY),
        Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, kInsideX, kInsideY),
        Finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, kInsideX, kInsideY),
        Mouse(SDL_MOUSEBUTTONUP, 0, kInsideX, kInsideY)},
       1,
       {false}},
      {"a touch on another window",
       {Finger(SDL_FINGERDOWN, kScreen, 1, kInsideX, kInsideY, 0x7FFFFFFF),
        Finger(SDL_FINGERUP, kScreen, 1, kInsideX, kInsideY, 0x7FFFFFFF)},
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_clicks = 0;
    left_from_touch_.clear();
    Play(c.events);
    EXPECT_EQ(g_clicks, c.clicks);
    EXPECT_EQ(left_from_touch_, c.presses_from_touch);
    EXPECT_TRUE(right_presses_.empty());
  }
}

TEST_F(FingerTest, AFingerHeldStillIsOneRightPressAndNoClick) {
  constexpr SDL_TouchID kScreen = 7;
  SDL_Event down = Finger(SDL_FINGERDOWN, kScreen, 3, kInsideX, kInsideY);
  ASSERT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
  // Held until the press-and-hold has fired, however long the machine takes.
  Pump(
      window_.get(),
      [this](const gfx::InputEvent& e) {
        Give(e);
        return !right_presses_.empty();
      },
      static_cast<int>(gfx::PressHoldDetector::kHoldMs) * 5);
  ASSERT_EQ(right_presses_.size(), 1u);
  Play({Finger(SDL_FINGERMOTION, kScreen, 3, kInsideX + 2, kInsideY),
        Finger(SDL_FINGERUP, kScreen, 3, kInsideX + 2, kInsideY)});
  EXPECT_EQ(right_presses_.size(), 1u);
  EXPECT_EQ(right_presses_[0].x, kInsideX);
  EXPECT_EQ(right_presses_[0].y, kInsideY);
  EXPECT_EQ(g_clicks, 0) << "the held finger's release clicked the button";
  // The next tap is a tap again.
  Play({Finger(SDL_FINGERDOWN, kScreen, 4, kInsideX, kInsideY), Finger(SDL_FINGERUP, kScreen, 4, kInsideX, kInsideY)});
  EXPECT_EQ(g_clicks, 1);
  EXPECT_EQ(right_presses_.size(), 1u);
}

}  // namespace
