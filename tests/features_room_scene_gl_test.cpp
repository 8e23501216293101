// The program's own room on the OpenGL device under a private Xvfb (Mesa's
// software rasteriser): shown from its layer it is, pixel for pixel, the room
// drawn straight into the frame at the same angle and time, dialogs blended
// over it included; the layer is kept (the frame is not even sent again)
// until the room has turned by its visible step, and drawn again after.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

#include "base/folders.h"
#include "features/room/room_scene.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/xvfb_display.h"
#include "ui/gfx/device.h"
#include "ui/gfx/window.h"

namespace {

using gfx::Color;

constexpr int kWidth = 480, kHeight = 270;
constexpr Color kClear = 0xFF2D32AA;

class RoomSceneGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    sandbox.env.vars["CUEPAD_PROGRAM_DIR"] = std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client";
    ResetFoldersForTests();
    gfx::WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.hidden = true;
    o.vsync = false;
    o.follow_window_size = false;
    std::string error;
    window = gfx::Window::Create(o, &error);
    ASSERT_NE(window, nullptr) << error;
    device = window->GetDevice();
    gfx::DeviceCallbacks cb;
    cb.created = [this](gfx::Device* d) {
      layered.SetClearColor(kClear);
      direct.SetClearColor(kClear);
      return layered.OnCreated(d) && direct.OnCreated(d);
    };
    cb.reset = [this](gfx::Device* d) {
      const float fov = std::numbers::pi_v<float> / 4, aspect = float(kWidth) / float(kHeight);
      layered.OnReset(fov, aspect, 0.1f, 1000.0f, kWidth, kHeight);
      // Without a back-buffer size there is no step to keep a layer for:
      // this one draws the room into the frame itself.
      direct.OnReset(fov, aspect, 0.1f, 1000.0f, 0, 0);
      sprite = d->CreateSprite();
      return sprite != nullptr;
    };
    cb.lost = [this] {
      sprite.reset();
      layered.OnLost();
      direct.OnLost();
    };
    cb.destroyed = [this] {
      layered.OnDestroyed();
      direct.OnDestroyed();
    };
    device->SetCallbacks(cb);
    ASSERT_TRUE(device->Start());
    ASSERT_FALSE(layered.RoomFile().empty()) << "the program's room (build the room_media target)";
    ASSERT_GT(layered.Step(), 0) << "the room is drawn from a layer";
    ASSERT_EQ(direct.Step(), 0) << "the room is drawn into the frame";
  }
  void TearDown() override {
    if (device != nullptr) device->Shutdown();
  }

  // A frame as the view draws it: the clear, the room, a translucent panel
  // and an opaque button over it; read back (unless told not to: a read
  // sends the frame), then presented.
  std::vector<Color> Frame(CRoomScene& scene, bool read = true) {
    device->Clear(kClear, 1.0f);
    scene.Render();
    sprite->Begin(gfx::SPRITE_ALPHABLEND);
    sprite->FillRect(gfx::MakeRect(40, 30, 200, 120), 0x80FFFFFF);
    sprite->FillRect(gfx::MakeRect(300, 200, 80, 40), 0xFF204060);
    sprite->End();
    std::vector<Color> px;
    int w = 0, h = 0;
    if (read) {
      EXPECT_TRUE(device->ReadBackBuffer(&px, &w, &h));
    }
    device->Present();
    return px;
  }
  static int Differing(const std::vector<Color>& a, const std::vector<Color>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }

  test_support::XvfbDisplay xvfb;
  test_support::ShellSandbox sandbox;
  std::unique_ptr<gfx::Window> window;
  gfx::Device* device = nullptr;
  std::unique_ptr<gfx::Sprite> sprite;
  CRoomScene layered, direct;
};

TEST_F(RoomSceneGlTest, TheRoomFromItsLayerIsTheRoomDrawnDirectlyAtTheSameAngle) {
  for (const double angle : {0.0, 0.7, 2.9, 5.1}) {
    layered.Turn(static_cast<float>(angle - layered.Angle()));
    direct.Turn(static_cast<float>(angle - direct.Angle()));
    layered.SetTime(angle * 10);
    direct.SetTime(angle * 10);
    // A new angle is drawn into the layer, a second frame shows the layer
    // as it was kept.
    const std::vector<Color> drawn = Frame(layered);
    const std::vector<Color> kept = Frame(layered);
    const std::vector<Color> straight = Frame(direct);
    ASSERT_EQ(straight.size(), std::size_t(kWidth) * kHeight);
    int room = 0;
    for (Color c : straight) room += c != kClear;
    EXPECT_GT(room, kWidth * kHeight / 2) << "the room covers the screen at " << angle;
    EXPECT_EQ(Differing(drawn, straight), 0) << "at " << angle;
    EXPECT_EQ(Differing(kept, straight), 0) << "at " << angle;
  }
}

TEST_F(RoomSceneGlTest, TheLayerIsKeptUntilTheRoomHasTurnedByItsStep) {
  const std::vector<Color> first = Frame(layered);
  EXPECT_NEAR(layered.TurnToVisibleMove(), layered.Step(), 1e-9);
  // Less than a step: the frame is the same, and is not shown again.
  layered.Turn(static_cast<float>(layered.Step() * 0.6));
  EXPECT_NEAR(layered.TurnToVisibleMove(), layered.Step() * 0.4, 1e-6);
  Frame(layered, false);
  const std::uint64_t unchanged = device->UnchangedPresents();
  Frame(layered, false);
  EXPECT_EQ(device->UnchangedPresents(), unchanged + 1);
  EXPECT_EQ(Differing(Frame(layered), first), 0);
  // A step and more: the room is drawn again where it has turned to, as
  // the room drawn into the frame there.
  layered.Turn(static_cast<float>(layered.Step() * 0.6));
  EXPECT_EQ(layered.TurnToVisibleMove(), 0);
  direct.Turn(static_cast<float>(layered.Angle()));
  const std::vector<Color> turned = Frame(layered);
  EXPECT_GT(Differing(turned, first), 0);
  EXPECT_EQ(Differing(turned, Frame(direct)), 0);
  // A redraw put off (a frame that answers a touch) shows the layer as kept.
  layered.Turn(static_cast<float>(layered.Step() * 3));
  layered.DeferRedraw();
  EXPECT_EQ(Differing(Frame(layered), turned), 0);
  EXPECT_GT(Differing(Frame(layered), turned), 0);
}

}  // namespace
