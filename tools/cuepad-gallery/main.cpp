// cuepad-gallery [--size WxH] [--screenshot FILE] [--layout FILE]
//
// Shows every control kind of the dialog framework in every state, for eyes
// and for screenshots. With --screenshot it renders, writes the PNG and exits;
// --layout also writes the rectangles that were asked for, one control a line:
// "kind id left top right bottom state".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/program_options.h"
#include "gallery.h"
#include "platform/env.h"
#include "ui/gfx/window.h"
#include "ui/toolkit/ime_edit_box.h"

namespace {

constexpr gfx::Color kClearColor = 0xFF2D32AA;
constexpr float kScreenshotFrameSeconds = 1.0f;  // long enough for every colour to arrive
constexpr int kScreenshotFrames = 4;

constexpr char kGalleryUsage[] =
    "usage: cuepad-gallery [--size WxH] [--screenshot FILE] [--layout FILE]\n  --version, --help\n";

int Usage() {
  std::fputs(kGalleryUsage, stderr);
  return 2;
}

}  // namespace

// Sets up the window, dialog and device once, then takes one of two paths: a fixed number of
// frames and a PNG when --screenshot is given, or an event loop that runs until quit or Escape.
int main(int argc, char** argv) {
  if (const int code = AnswerStandardOptions(argc, argv, "cuepad-gallery", kGalleryUsage); code >= 0) return code;
  int width = 1920, height = 1080;
  std::string screenshot, layout;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) {
      // Both numbers must be read and be at least 200, otherwise the usage text is printed and the
      // exit code is 2.
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 200 || height < 200) return Usage();
    } else if (a == "--screenshot" && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (a == "--layout" && i + 1 < argc) {
      layout = argv[++i];
    } else {
      return Usage();
    }
  }

  gfx::WindowOptions options;
  options.title = "Cuepad control gallery";
  options.width = width;
  options.height = height;
  // A screenshot run needs no visible window and does not wait for the display. The interactive
  // loop has no sleep of its own, so vsync is what paces it.
  options.hidden = !screenshot.empty();
  options.vsync = screenshot.empty();
  options.follow_window_size = false;
  std::string error;
  auto window = gfx::Window::Create(options, &error);
  if (!window) {
    std::fprintf(stderr, "cuepad-gallery: %s\n", error.c_str());
    return 1;
  }
  gfx::Device* device = window->GetDevice();

  // The image buttons' strip, written beside the screenshot or in the temp folder.
  platform::Env* env = platform::CurrentEnv();
  std::string tmp = env->GetEnvVar("TMPDIR");
  if (tmp.empty()) tmp = "/tmp";
  // The process id keeps galleries running at the same time from overwriting or deleting each
  // other's strip.
  const std::string strip = tmp + "/cuepad-gallery-strip-" + std::to_string(::getpid()) + ".png";
  WriteGalleryStrip(strip, 32);

  CDXUTDialogResourceManager manager;
  CDXUTDialog dialog;
  dialog.Init(&manager);
  std::vector<GalleryItem> items = BuildGallery(&dialog, width, height, strip);

  // The callbacks hold manager by reference and have to be set before Start, so that they are in
  // place when the device comes up.
  gfx::DeviceCallbacks cb;
  cb.created = [&](gfx::Device* d) {
    CDXUTIMEEditBox::Initialize();
    return manager.OnD3D9CreateDevice(d);
  };
  cb.reset = [&](gfx::Device*) { return manager.OnD3D9ResetDevice(); };
  cb.lost = [&] { manager.OnD3D9LostDevice(); };
  // Teardown mirrors creation: the edit box's shared state is set up before the manager's device
  // objects and released after them.
  cb.destroyed = [&] {
    manager.OnD3D9DestroyDevice();
    CDXUTIMEEditBox::Uninitialize();
  };
  device->SetCallbacks(cb);
  if (!device->Start()) {
    std::fprintf(stderr, "cuepad-gallery: the device did not start\n");
    return 1;
  }
  env->DeleteFile(strip);  // loaded: no longer needed

  int rc = 0;
  if (!screenshot.empty()) {
    ApplyGalleryStates(&dialog, items);
    // Each pass advances the dialog by a full second, four in total, without presenting; the
    // picture is then taken from the back buffer.
    for (int f = 0; f < kScreenshotFrames; ++f) {
      device->Clear(kClearColor, 1.0f);
      dialog.OnRender(kScreenshotFrameSeconds);
    }
    if (!device->SaveBackBufferPng(screenshot)) {
      std::fprintf(stderr, "cuepad-gallery: cannot write %s\n", screenshot.c_str());
      rc = 1;
    }
    // The layout is still written when the PNG failed, and rc keeps the 1 from that failure.
    if (!layout.empty()) {
      std::string text;
      for (const GalleryItem& it : items) {
        char line[160];
        std::snprintf(line, sizeof(line), "%s %d %d %d %d %d %s\n", it.kind.c_str(), it.id, it.rect.left, it.rect.top,
                      it.rect.right, it.rect.bottom, it.state.c_str());
        text += line;
      }
      if (!env->WriteFileAtomic(layout, text)) rc = 1;
    }
  } else {
    ApplyGalleryStates(&dialog, items);
    std::uint32_t last = env->TimeGetTime();
    bool running = true;
    while (running) {
      gfx::InputEvent e;
      // Empties the whole event queue before drawing. The event that ends the loop also reaches
      // the dialog, and one last frame is drawn before the loop condition is tested.
      while (window->PollEvent(&e)) {
        if (e.type == gfx::InputType::kQuit || (e.type == gfx::InputType::kKeyDown && e.key == gfx::VK_ESCAPE)) {
          running = false;
        }
        dialog.MsgProc(e);
      }
      std::uint32_t now = env->TimeGetTime();
      // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 10
      // gives 16, so 0.016 seconds.
      float elapsed = float(now - last) / 1000.0f;
      last = now;
      device->Clear(kClearColor, 1.0f);
      dialog.OnRender(elapsed);
      device->Present();
    }
  }
  // Shut down explicitly while manager is alive: it was declared after window and so is destroyed
  // before it, but the device callbacks refer to it.
  device->Shutdown();
  return rc;
}
