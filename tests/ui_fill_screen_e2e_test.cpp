// The kiosk's window fills the display on an X server with no window manager:
// -maximize and "FrameMaximize=1", on a landscape 1920×1080 and a portrait
// 1080×1920 screen. The window's geometry is the whole screen, the X screen
// shot from its root window is the client's own frame (the tab bar where the
// frame has it, the frame's clear colour in every corner: the room is left
// out, so nothing turns between the shots), and the pointer is hidden in
// kiosk mode (-maximize, "HideCursor=1") and shown otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/dump_json.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"
#include "ui/control_ids.h"
#include "ui/gfx/png_file.h"

// Xlib last: its macros (None, Status, Bool) would rename names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace {

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/fill_screen";
constexpr gfx::Color kClearColor = 0xFF2D32AA;

struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
};

// The mapped top-level window of class "CuepadClass" and where it stands.
bool ClientWindowGeometry(Display* d, Geometry* out) {
  ::Window root_return = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    XClassHint hint{};
    if (!XGetClassHint(d, children[i], &hint)) continue;
    const bool ours = hint.res_class != nullptr && std::string(hint.res_class) == "CuepadClass";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    XWindowAttributes a;
    if (ours && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
      *out = Geometry{a.x, a.y, a.width, a.height};
      found = true;
    }
  }
  if (children) XFree(children);
  return found;
}

bool ShootRoot(Display* d, gfx::Picture* out) {
  const ::Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  XGetWindowAttributes(d, root, &a);
  XImage* image =
      XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  out->width = a.width;
  out->height = a.height;
  out->pixels.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      out->pixels[static_cast<std::size_t>(y * a.width + x)] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
    }
  }
  XDestroyImage(image);
  return true;
}

// Whether the pointer's current image has a pixel that is not transparent.
bool PointerVisible(Display* d) {
  XFixesCursorImage* image = XFixesGetCursorImage(d);
  if (image == nullptr) return true;
  bool visible = false;
  for (int i = 0; i < image->width * image->height && !visible; ++i) visible = (image->pixels[i] >> 24) != 0;
  XFree(image);
  return visible;
}

// The share of pixels of the box that are nearly the same in the two pictures.
double Agreement(const gfx::Picture& a, const gfx::Picture& b, int x0, int y0, int w, int h) {
  int same = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const gfx::Color p = a.pixels[std::size_t(y) * a.width + x], q = b.pixels[std::size_t(y) * b.width + x];
      const int dr = int(gfx::RedOf(p)) - int(gfx::RedOf(q)), dg = int(gfx::GreenOf(p)) - int(gfx::GreenOf(q)),
                db = int(gfx::BlueOf(p)) - int(gfx::BlueOf(q));
      same += std::abs(dr) + std::abs(dg) + std::abs(db) < 48 ? 1 : 0;
    }
  }
  return double(same) / double(w * h);
}

struct FillCase {
  const char* name;
  const char* screen;  // Xvfb's "WxH"
  int width, height;
  std::vector<std::string> args;  // beside the automation and the address
  const char* settings;           // Cuepad.ini's [Settings] lines
  bool pointer_hidden;
};

TEST(FillScreenE2eTest, TheKioskWindowFillsTheDisplayWithoutAWindowManager) {
  const std::vector<FillCase> cases = {
      {"maximize-landscape", "1920x1080", 1920, 1080, {"-maximize"}, "", true},
      {"maximize-portrait", "1080x1920", 1080, 1920, {"-maximize"}, "", true},
      {"frame-maximize-landscape", "1920x1080", 1920, 1080, {}, "FrameMaximize=1\n", false},
      {"frame-maximize-portrait", "1080x1920", 1080, 1920, {}, "FrameMaximize=1\nHideCursor=1\n", true},
  };
  platform::Env* env = platform::DefaultEnv();
  ASSERT_TRUE(env->CreateFolder(kOutput));
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::XvfbDisplay display(c.screen);
    if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(display.ok()) << display.error();
    test_support::TempDir dir;
    ASSERT_TRUE(test_support::MakeClientFolders(dir.path()));
    ASSERT_TRUE(env->WriteFileAtomic(dir.Join("config/Orvane Multimedia Inc./Cuepad.ini"),
                                     std::string("[Settings]\n") + c.settings));
    // No room: a still backdrop of the clear colour.
    ASSERT_TRUE(env->CreateFolder(dir.Join("data/media")));
    ASSERT_TRUE(env->WriteFileAtomic(dir.Join("data/media/CustomUI.fx"), "no effect\n"));
    const std::string shot = kOutput + "/" + c.name + ".png", dump_file = kOutput + "/" + c.name + ".json";
    env->DeleteFile(shot);
    env->DeleteFile(dump_file);
    // The frame is shot once laid out at the display's size and its buttons'
    // fades are over, then dumped; the run then stays for the test's look.
    const std::string script = "wait-log \"SC_MAXIMIZE\" 20000\nwait-log \"View: laid out for " +
                               std::to_string(c.width) + " x " + std::to_string(c.height) +
                               "\" 60000\nwait 1500\nscreenshot " + shot + "\ndump " + dump_file + "\nwait 30000\n";
    ASSERT_TRUE(env->WriteFileAtomic(dir.Join("script.txt"), script));
    std::vector<std::string> args = {
        "--automation", dir.Join("script.txt"), "-iFreshen", "-IP:127.0.0.2", "--answer", "no"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto client = platform::DefaultProcessRunner()->Start(test_support::CuepadClientArgv(dir.path(), args));
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(test_support::WaitForClientLog(dir.path(), "Automation: line 6:", 60000))
        << test_support::ClientLog(dir.path());

    Display* d = XOpenDisplay(display.display().c_str());
    ASSERT_NE(d, nullptr);
    Geometry g;
    EXPECT_TRUE(ClientWindowGeometry(d, &g));
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    gfx::Picture root;
    ASSERT_TRUE(ShootRoot(d, &root));
    EXPECT_EQ(PointerVisible(d), !c.pointer_hidden);
    XCloseDisplay(d);
    client->Kill();
    int code = 0;
    client->WaitForExit(10000, &code);
    ASSERT_TRUE(gfx::WritePng(kOutput + "/" + c.name + "-root.png", root));

    // The client's frame is the whole screen, and it is what the screen shows.
    gfx::Picture frame;
    ASSERT_TRUE(gfx::ReadPicture(shot, &frame));
    ASSERT_EQ(frame.width, c.width);
    ASSERT_EQ(frame.height, c.height);
    std::string dump;
    ASSERT_TRUE(env->ReadFile(dump_file, &dump));
    EXPECT_EQ(dump.find("{\"size\":[" + std::to_string(c.width) + "," + std::to_string(c.height) + "]"), 0u)
        << dump.substr(0, 40);
    const test_support::Box home = test_support::RectOf(test_support::ControlOf(dump, "tab-bar", IDC_TAB_HOME));
    ASSERT_GT(home.w, 0);
    // Control rects are the dialog's; the tab bar's own origin comes first.
    const test_support::Box bar = test_support::RectOf(test_support::DialogOf(dump, "tab-bar"));
    EXPECT_GT(Agreement(root, frame, bar.x + home.x, bar.y + home.y, home.w, home.h), 0.95) << bar << home;
    constexpr int kCorner = 8;
    for (auto [x, y] : {std::pair{0, c.height / 2}, std::pair{c.width - kCorner, c.height / 2},
                        std::pair{0, c.height - kCorner}, std::pair{c.width - kCorner, c.height - kCorner}}) {
      EXPECT_EQ(frame.pixels[std::size_t(y) * frame.width + x], kClearColor) << x << "," << y;
      EXPECT_EQ(Agreement(root, frame, x, y, kCorner, kCorner), 1.0) << x << "," << y;
      EXPECT_EQ(root.pixels[std::size_t(y + kCorner - 1) * root.width + x + kCorner - 1], kClearColor) << x << "," << y;
    }
  }
}

}  // namespace
