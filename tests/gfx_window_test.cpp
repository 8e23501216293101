// The window under a private Xvfb: the border switched at run time and kept
// apart from full screen, a resize that the back buffer follows through the
// device's lost/reset cycle, the show-state and focus events, the work area,
// the X11 window class, and the refusal to open without a display.
//
// Xvfb runs no window manager, so where one would answer (minimise and
// restore, a reserved panel) the test plays its part with xprop: it writes the
// properties a window manager writes (_NET_WM_STATE, _NET_WORKAREA).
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
#include "ui/gfx/window.h"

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
  static void SetUpTestSuite() { xvfb_ = new test_support::XvfbDisplay(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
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

}  // namespace
