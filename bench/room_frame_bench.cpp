// room_frame_bench [--frames N] [--size WxH]
//
// Whole frames of the room and the shared pictures on the real device, each
// beside the bare frame (a clear): the turning room; the still and two
// overlays; all of them; and all of them with a new still in every frame (a
// picture program streaming), which adds the copy of 1.2 MB and its upload.
// Every frame is read back, which waits until the rasteriser has finished it.
// Prints the median and the 99th percentile in milliseconds and the ratio of
// the medians to the bare frame's. Without DISPLAY it starts its own Xvfb,
// with Mesa's software rasteriser. The room is the build's own
// (lib/cuepad-client/media). Nothing here asserts a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/folders.h"
#include "features/room/picture_block_writer.h"
#include "features/room/picture_channel.h"
#include "features/room/room_scene.h"
#include "platform/shared_memory_fake.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/xvfb_display.h"
#include "ui/gfx/window.h"

using namespace picture_block;

namespace {

constexpr gfx::Color kClearColor = 0xFF2D32AA;
constexpr int kWarmFrames = 5;

struct Times {
  double median = 0, p99 = 0;
};

Times Measure(int frames, const std::function<void()>& frame) {
  for (int i = 0; i < kWarmFrames; ++i) frame();
  std::vector<double> ms;
  ms.reserve(std::size_t(frames));
  for (int i = 0; i < frames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return Times{ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

std::vector<std::uint32_t> Pattern(int w, int h, std::uint32_t seed) {
  std::vector<std::uint32_t> p(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      p[std::size_t(y) * w + x] = 0xFF000000u | ((x * 3 + seed) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | seed;
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 200, width = 1920, height = 1080;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = std::max(10, std::atoi(argv[++i]));
    } else if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2) {
    } else {
      std::fprintf(stderr, "usage: room_frame_bench [--frames N] [--size WxH]\n");
      return 2;
    }
  }
  std::unique_ptr<test_support::XvfbDisplay> display;
  const char* existing = std::getenv("DISPLAY");
  if (existing == nullptr || *existing == '\0') {
    display = std::make_unique<test_support::XvfbDisplay>();
    if (!display->ok()) {
      std::fprintf(stderr, "room_frame_bench: no display: %s\n", display->error().c_str());
      return 1;
    }
  }
  // The data folder in a sandbox, filled from the build's program folder.
  test_support::ShellSandbox sandbox;
  sandbox.env.vars["CUEPAD_PROGRAM_DIR"] = std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client";
  ResetFoldersForTests();

  gfx::WindowOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.vsync = false;
  o.follow_window_size = false;
  std::string error;
  auto window = gfx::Window::Create(o, &error);
  if (!window) {
    std::fprintf(stderr, "room_frame_bench: %s\n", error.c_str());
    return 1;
  }
  gfx::Device* device = window->GetDevice();

  CRoomScene scene;
  platform::FakeSharedMemory memory;
  CPictureChannel pictures(&memory, "/room-frame-bench");
  auto other = memory.Open("/room-frame-bench", kBlockSize, nullptr);
  if (!other || !pictures.Open()) return 1;
  BlockWriter writer(other->data());
  std::unique_ptr<gfx::Sprite> sprite;
  gfx::DeviceCallbacks cb;
  cb.created = [&](gfx::Device* d) { return scene.OnCreated(d) && pictures.OnCreated(d); };
  cb.reset = [&](gfx::Device* d) {
    scene.OnReset(std::numbers::pi_v<float> / 4, float(width) / float(height), 0.1f, 1000.0f, width, height);
    sprite = d->CreateSprite();
    return sprite != nullptr;
  };
  cb.lost = [&] { sprite.reset(); };
  cb.destroyed = [&] {
    scene.OnDestroyed();
    pictures.OnDestroyed();
  };
  device->SetCallbacks(cb);
  if (!device->Start() || scene.RoomFile().empty()) {
    std::fprintf(stderr, "room_frame_bench: the room did not load (build the room_media target)\n");
    return 1;
  }

  // The still and two 400 × 300 overlays on a 640 × 480 reference, moved.
  const std::vector<std::uint32_t> still_a = Pattern(kStillWidth, kStillHeight, 40);
  const std::vector<std::uint32_t> still_b = Pattern(kStillWidth, kStillHeight, 200);
  writer.Still(still_a);
  for (int c : {kOverlayChannel1, kOverlayChannel2}) {
    OverlayPicture p;
    p.width = 400;
    p.height = 300;
    p.pixels = Pattern(400, 300, std::uint32_t(c) * 60);
    writer.OpenOverlay(c, p, 0, 0, 640, 480);
    pictures.Poll();
    writer.MoveOverlay(c, c == kOverlayChannel1 ? 20 : 240, 120);
    pictures.Poll();
  }
  PictureDrawContext context;
  context.width = width;
  context.height = height;

  std::vector<gfx::Color> pixels;
  int rw = 0, rh = 0;
  double seconds = 0;
  int frame_number = 0;
  auto frame = [&](bool room, bool shown, bool stream) {
    device->Clear(kClearColor, 1.0f);
    if (room) {
      scene.Turn(std::numbers::pi_v<float> / 100 / 60);
      seconds += 1.0 / 60;
      scene.SetTime(seconds);
      scene.Render();
    }
    if (stream) writer.Still(++frame_number % 2 ? still_b : still_a);
    if (shown) {
      pictures.Poll();
      pictures.DrawPictures(sprite.get(), context);
      pictures.DrawCallOverlays(sprite.get(), context);
    }
    device->ReadBackBuffer(&pixels, &rw, &rh);
  };

  struct Run {
    const char* label;
    bool room, shown, stream;
  };
  const Run runs[] = {{"bare frame (clear)", false, false, false},
                      {"room", true, false, false},
                      {"still + 2 overlays", false, true, false},
                      {"room + still + 2 overlays", true, true, false},
                      {"... + a new still each frame", true, true, true}};
  std::printf("frames of %dx%d, %d each (median / p99 ms; ratio of medians to the bare frame)\n", width, height,
              frames);
  double base = 0;
  for (const Run& r : runs) {
    const Times t = Measure(frames, [&] { frame(r.room, r.shown, r.stream); });
    if (base == 0) base = t.median;
    std::printf("  %-30s %8.2f %8.2f   x%.2f\n", r.label, t.median, t.p99, base > 0 ? t.median / base : 0.0);
  }
  device->Shutdown();
  return 0;
}
