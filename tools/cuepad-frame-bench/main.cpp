// cuepad-frame-bench [--frames N] [--size WxH] [--screenshot PNG]
//
// Times whole frames of the dialog framework on the real device in a shown
// window: 150 controls (buttons, sliders, check boxes, edit boxes, statics)
// and 40 text labels at 1920×1080 by default. A frame is what the window
// thread spends on it: cleared, drawn and presented (the swap waits until the
// rasteriser has finished the frame and the picture went to the X server),
// each frame shown even though it draws what the last one drew. Beside it, as
// the older measure, the frame cleared, drawn and read back with glReadPixels
// (the read waits for the rasteriser too; the read and its conversion are
// part of the time, which a shown frame does not pay). Prints the median and
// the 99th percentile in milliseconds, the processor time per frame (all
// threads of this process; the X server's is not counted), and, in the same
// run, the empty frames (cleared, nothing drawn: the floor of any frame) and
// the ratios frame / 60 Hz budget and frame / empty frame. --screenshot
// writes the frame as read back after it was presented. Run it under the
// software rasteriser (LIBGL_ALWAYS_SOFTWARE=1, e.g. in Xvfb) to compare
// machines.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/program_options.h"
#include "ui/gfx/window.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/dialog.h"
#include "ui/toolkit/static_text.h"

namespace {

constexpr int kControls = 150;
constexpr int kLabels = 40;
constexpr gfx::Color kClearColor = 0xFF2D32AA;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

}  // namespace

namespace {
constexpr char kFrameBenchUsage[] =
    "usage: cuepad-frame-bench [--frames N] [--size WxH] [--screenshot PNG]\n  --version, --help\n";
}  // namespace

int main(int argc, char** argv) {
  if (const int code = AnswerStandardOptions(argc, argv, "cuepad-frame-bench", kFrameBenchUsage); code >= 0)
    return code;
  int frames = 300, width = 1920, height = 1080;
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = std::max(10, std::atoi(argv[++i]));
    } else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
    } else if (a == "--screenshot" && i + 1 < argc) {
      screenshot = argv[++i];
    } else {
      std::fputs(kFrameBenchUsage, stderr);
      return 2;
    }
  }
  gfx::WindowOptions o;
  o.width = width;
  o.height = height;
  o.hidden = false;  // shown: presenting copies to the screen
  o.vsync = false;
  o.follow_window_size = false;
  std::string error;
  auto window = gfx::Window::Create(o, &error);
  if (!window) {
    std::fprintf(stderr, "cuepad-frame-bench: %s\n", error.c_str());
    return 1;
  }
  gfx::Device* device = window->GetDevice();
  CDXUTDialogResourceManager manager;
  CDXUTDialog dialog;
  dialog.Init(&manager);
  dialog.SetSize(width, height);
  dialog.SetBackgroundColors(0x50628ACE);
  dialog.SetFont(0, u"Arial", 20, 400);
  dialog.SetFont(1, u"Arial", 28, 700);

  // A grid of 15 × 10 controls of five kinds, then 40 word-wrapped labels.
  const int cols = 15, rows = kControls / cols;
  const int cw = width / cols, rh = (height * 3 / 4) / rows;
  for (int i = 0; i < kControls; ++i) {
    int x = (i % cols) * cw + 4, y = (i / cols) * rh + 4, w = cw - 8, h = rh - 8;
    switch (i % 5) {
      case 0:
        dialog.AddButton(i, u"Restart", x, y, w, h);
        break;
      case 1:
        dialog.AddSlider(i, x, y, w, h / 2, 0, 100, i % 100);
        break;
      case 2:
        dialog.AddCheckBox(i, u"Check", x, y, w, h, i % 2 == 0);
        break;
      case 3:
        dialog.AddEditBox(i, u"192.168.1.100", x, y, w, h);
        break;
      default:
        dialog.AddStatic(i, u"Title / Artist", x, y, w, h);
        break;
    }
  }
  const int label_top = height * 3 / 4;
  const int lw = width / 8, lh = (height - label_top) / 5;
  for (int i = 0; i < kLabels; ++i) {
    CDXUTStatic* s = nullptr;
    dialog.AddStatic(1000 + i, u"A song title that wraps 歌曲 (00042)", (i % 8) * lw, label_top + (i / 8) * lh, lw, lh,
                     false, &s);
    s->GetElement(0)->dwTextFormat = gfx::DT_LEFT | gfx::DT_WORDBREAK;
    s->GetElement(0)->iFont = 1;
  }

  gfx::DeviceCallbacks cb;
  cb.created = [&](gfx::Device* d) { return manager.OnD3D9CreateDevice(d); };
  cb.reset = [&](gfx::Device*) { return manager.OnD3D9ResetDevice(); };
  cb.lost = [&] { manager.OnD3D9LostDevice(); };
  cb.destroyed = [&] { manager.OnD3D9DestroyDevice(); };
  device->SetCallbacks(cb);
  if (!device->Start()) return 1;

  std::vector<gfx::Color> pixels;
  int rw = 0, rh2 = 0;
  // A presented frame: what the window thread spends to draw a frame that
  // changed and show it (the device would skip an unchanged one).
  auto presented = [&] {
    device->Clear(kClearColor, 1.0f);
    dialog.OnRender(1.0f / 60);
    device->RepaintNextPresent();
    device->Present();
  };
  auto read_back = [&] {
    device->Clear(kClearColor, 1.0f);
    dialog.OnRender(1.0f / 60);
    // Reading the frame back waits until the rasteriser has finished it.
    device->ReadBackBuffer(&pixels, &rw, &rh2);
  };
  for (int i = 0; i < 5; ++i) {  // glyphs cached, buffers sized
    presented();
    read_back();
  }
  // The frame as the screen shows it, read after it was presented.
  presented();
  if (!screenshot.empty() && !device->SaveBackBufferPng(screenshot)) {
    std::fprintf(stderr, "cuepad-frame-bench: cannot write %s\n", screenshot.c_str());
    return 1;
  }

  // Processor time of the whole process (the rasteriser's threads too): on a
  // busy machine it says more than the wall clock.
  auto cpu_ms = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
  };
  struct Timing {
    double median = 0, p99 = 0, cpu = 0;
  };
  auto time_frames = [&](const std::function<void()>& one) {
    std::vector<double> ms;
    ms.reserve(std::size_t(frames));
    const double cpu_before = cpu_ms();
    for (int i = 0; i < frames; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      one();
      auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    Timing t;
    t.cpu = (cpu_ms() - cpu_before) / frames;
    std::sort(ms.begin(), ms.end());
    t.median = ms[ms.size() / 2];
    t.p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    return t;
  };
  const Timing full = time_frames(presented);
  const Timing empty = time_frames([&] {
    device->Clear(kClearColor, 1.0f);
    device->RepaintNextPresent();
    device->Present();
  });
  const Timing read = time_frames(read_back);
  const Timing read_empty = time_frames([&] {
    device->Clear(kClearColor, 1.0f);
    device->ReadBackBuffer(&pixels, &rw, &rh2);
  });
  auto print = [&](const char* what, const Timing& t) {
    std::printf("  %-38s median %6.2f ms, p99 %6.2f ms, cpu %6.2f ms\n", what, t.median, t.p99, t.cpu);
  };
  std::printf("%d controls and %d labels at %dx%d, %d frames:\n", kControls, kLabels, width, height, frames);
  print("frame (drawn, presented)", full);
  print("empty frame (cleared, presented)", empty);
  print("frame (drawn, read back)", read);
  print("empty frame (cleared, read back)", read_empty);
  std::printf("ratio frame / %.1f ms budget: median %.2f, p99 %.2f; frame / empty frame: median %.2f\n", kFrameBudgetMs,
              full.median / kFrameBudgetMs, full.p99 / kFrameBudgetMs, full.median / empty.median);
  std::printf("ratio read-back frame / %.1f ms budget: median %.2f, p99 %.2f; frame / empty frame: median %.2f\n",
              kFrameBudgetMs, read.median / kFrameBudgetMs, read.p99 / kFrameBudgetMs, read.median / read_empty.median);
  device->Shutdown();
  return 0;
}
