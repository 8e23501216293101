// The OpenGL device under a private Xvfb with Mesa's software rasteriser:
// fills, textures, the sprite, lines, fonts, effects, meshes and read-back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"
#include "ui/gfx/device.h"
#include "ui/gfx/font_resolver.h"
#include "ui/gfx/png_file.h"
#include "ui/gfx/text_format.h"
#include "ui/gfx/window.h"

namespace {

using gfx::Color;

// The X display and the window are made once and shared by the whole suite, so device state
// carries over from test to test. SetUp restores the back buffer's size and clears it before each
// test; other state, such as device callbacks, has to be put back by the test that changes it.
class GlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test_support::XvfbDisplay();
    // When the display did not start, window_ stays null and no window is attempted; SetUp then
    // turns that into a skip or a failure for each test.
    if (!xvfb_->ok()) return;
    gfx::WindowOptions o;
    o.width = 320;
    o.height = 200;
    o.hidden = true;
    o.vsync = false;
    o.follow_window_size = false;
    // release() hands the window over to the raw static pointer, so TearDownTestSuite has to
    // delete it. On failure the reason is left in error_ for SetUp to print.
    window_ = gfx::Window::Create(o, &error_).release();
  }
  static void TearDownTestSuite() {
    // The window goes before the display it was opened on. Both deletes also hold when set-up
    // stopped early, since deleting a null pointer does nothing.
    delete window_;
    window_ = nullptr;
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    // A skip or a failed assertion here also keeps the test's body from running, so the tests can
    // use device_ without checking it.
    if (!xvfb_->installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb_->ok()) << xvfb_->error();
    ASSERT_NE(window_, nullptr) << error_;
    device_ = window_->GetDevice();
    // DeviceResizeRunsLostThenReset leaves the buffer at 200×300, and this brings it back. Only
    // the width is compared, so a test that resizes must change the width for the next one to get
    // 320×200 again.
    if (device_->BackBufferWidth() != 320) device_->Resize(320, 200);
    // Opaque black is the background that the tests expect wherever they drew nothing.
    device_->Clear(0xFF000000, 1.0f);
  }

  // Each call reads the whole back buffer, so loops over many pixels should read it once
  // themselves. A failed read or a point outside gives 0, which has zero alpha and so never equals
  // the opaque colours expected here.
  Color Pixel(int x, int y) {
    std::vector<Color> px;
    int w = 0, h = 0;
    if (!device_->ReadBackBuffer(&px, &w, &h) || x < 0 || y < 0 || x >= w || y >= h) return 0;
    return px[std::size_t(y) * w + x];
  }

  // Every pixel of an ARGB texture in colour c.
  static void Paint(gfx::Texture* tex, Color c) {
    // The assertion leaves Paint only, not the test that called it, although the failure is still
    // recorded against that test.
    gfx::LockedRect lr;
    ASSERT_TRUE(tex->Lock(&lr));
    // The pitch is in bytes, so the row offset is added to the byte pointer before the cast to
    // Color; a row may take more than width × 4 bytes.
    for (int y = 0; y < tex->Height(); ++y)
      for (int x = 0; x < tex->Width(); ++x) reinterpret_cast<Color*>(lr.bits + y * lr.pitch)[x] = c;
    tex->Unlock();
  }

  // Pixels of colour c inside r.
  int CountInside(const gfx::Rect& r, Color c) {
    // The right and bottom edges are exclusive, and r must lie within the back buffer because it
    // is not clipped here. Failure gives -1, which fails both an "equals 0" and a "more than n"
    // check.
    std::vector<Color> px;
    int w = 0, h = 0;
    if (!device_->ReadBackBuffer(&px, &w, &h)) return -1;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += px[std::size_t(y) * w + x] == c;
    return n;
  }

  static test_support::XvfbDisplay* xvfb_;
  static gfx::Window* window_;
  static std::string error_;
  gfx::Device* device_ = nullptr;
};

test_support::XvfbDisplay* GlTest::xvfb_ = nullptr;
gfx::Window* GlTest::window_ = nullptr;
std::string GlTest::error_;

TEST_F(GlTest, ClearAndFillsLandOnTheirPixels) {
  device_->Clear(0xFF2D32AA, 1.0f);
  EXPECT_EQ(Pixel(0, 0), 0xFF2D32AAu);
  auto sprite = device_->CreateSprite();
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  // MakeRect takes left, top, width and height: this fill covers x 10 to 39 and y 20 to 59. The
  // checks below take its first and last pixels and the neighbours just outside.
  sprite->FillRect(gfx::MakeRect(10, 20, 30, 40), 0xFFFF0000);
  sprite->FillRect(gfx::MakeRect(100, 100, 10, 10), 0x80FFFFFF);  // half white over blue
  sprite->End();
  EXPECT_EQ(Pixel(10, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(39, 59), 0xFFFF0000u);
  EXPECT_EQ(Pixel(40, 59), 0xFF2D32AAu);
  EXPECT_EQ(Pixel(39, 60), 0xFF2D32AAu);
  EXPECT_EQ(Pixel(9, 20), 0xFF2D32AAu);
  Color mixed = Pixel(105, 105);
  // Alpha 0x80 is 128/255, slightly more than half. Red comes to about 150.4 against the plain
  // average of 150, which the tolerance of 2 absorbs together with rounding.
  EXPECT_NEAR(int(gfx::RedOf(mixed)), (0x2D + 0xFF) / 2, 2);
  EXPECT_NEAR(int(gfx::BlueOf(mixed)), (0xAA + 0xFF) / 2, 2);
}

TEST_F(GlTest, SpriteDrawsSourceRectanglesScaledAndTinted) {
  auto tex = device_->CreateTexture(4, 2, gfx::TextureFormat::kA8R8G8B8);
  ASSERT_NE(tex, nullptr);
  gfx::LockedRect lr;
  ASSERT_TRUE(tex->Lock(&lr));
  Color* row0 = reinterpret_cast<Color*>(lr.bits);
  Color* row1 = reinterpret_cast<Color*>(lr.bits + lr.pitch);
  for (int x = 0; x < 4; ++x) {
    // Each region has its own colour, so sampling the wrong texels shows: under the orange tint,
    // green would come out dark green and blue would come out black.
    row0[x] = x < 2 ? 0xFF00FF00 : 0xFFFFFFFF;
    row1[x] = 0xFF0000FF;
  }
  tex->Unlock();
  // With point sampling the enlarged texels keep hard edges; a linear filter would mix in their
  // neighbours and the exact comparisons at the border would fail.
  tex->SetFilter(gfx::TextureFilter::kPoint);
  auto sprite = device_->CreateSprite();
  sprite->Begin(gfx::SPRITE_ALPHABLEND | gfx::SPRITE_SORT_TEXTURE);
  gfx::Rect src{2, 0, 4, 1};  // the white part of the top row
  // The transform scales the position as well as the size: (1,1) becomes (10,10) and the 2×1
  // source becomes 20×10, ending at x 29 and y 19.
  sprite->SetTransform(gfx::Transform2D::Scale(10, 10));
  sprite->Draw(tex.get(), &src, {1, 1}, 0xFFFF8000);  // tinted orange, drawn 20×10 at (10,10)
  sprite->End();
  EXPECT_EQ(Pixel(10, 10), 0xFFFF8000u);
  EXPECT_EQ(Pixel(29, 19), 0xFFFF8000u);
  EXPECT_EQ(Pixel(30, 19), 0xFF000000u);
  EXPECT_EQ(Pixel(29, 20), 0xFF000000u);
}

TEST_F(GlTest, LoadsPicturesWithAColourKey) {
  test_support::TempDir dir;
  gfx::Picture pic;
  pic.width = 2;
  pic.height = 1;
  pic.pixels = {0xFFFFFFFF, 0xFF123456};
  ASSERT_TRUE(gfx::WritePng(dir.Join("p.png"), pic));
  // The key equals the first pixel's colour, so that pixel must turn transparent while the second
  // stays opaque.
  auto tex = device_->LoadTexture(dir.Join("p.png"), true, 0xFFFFFFFF);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->Width(), 2);
  tex->SetFilter(gfx::TextureFilter::kPoint);
  device_->Clear(0xFF000000, 1);
  auto sprite = device_->CreateSprite();
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  // Two texels over 20 pixels: the keyed one covers x 0 to 9 and the other x 10 to 19, hence the
  // samples at 5 and 15.
  sprite->DrawStretched(tex.get(), nullptr, gfx::RectF{0, 0, 20, 10}, 0xFFFFFFFF);
  sprite->End();
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);  // keyed out: the clear colour shows
  EXPECT_EQ(Pixel(15, 5), 0xFF123456u);
  EXPECT_EQ(device_->LoadTexture(dir.Join("missing.png")), nullptr);
}

TEST_F(GlTest, LinesCoverThePixelsOfAClosedOutline) {
  auto line = device_->CreateLine();
  // The first point is repeated to close the outline. Unlike a filled rectangle, the end
  // coordinates 50 and 30 are themselves drawn.
  gfx::PointF pts[] = {{10, 10}, {50, 10}, {50, 30}, {10, 30}, {10, 10}};
  line->Begin();
  line->Draw(pts, 5, 0xFF628ACE);
  line->End();
  // The four corners and the middle of each side. The three checks after the loop show that the
  // outline is one pixel wide and not filled.
  for (auto [x, y] : {std::pair{10, 10}, {50, 10}, {50, 30}, {10, 30}, {30, 10}, {50, 20}, {30, 30}, {10, 20}}) {
    EXPECT_EQ(Pixel(x, y), 0xFF628ACEu) << x << "," << y;
  }
  EXPECT_EQ(Pixel(30, 20), 0xFF000000u);
  EXPECT_EQ(Pixel(30, 11), 0xFF000000u);
  EXPECT_EQ(Pixel(51, 20), 0xFF000000u);
}

TEST_F(GlTest, FontsResolveFacesAndDrawInsideTheirRectangle) {
  gfx::ResolvedFont rf;
  // These names are mapped to substitute families, so the test depends on the Liberation and Noto
  // CJK fonts being installed on the machine.
  ASSERT_TRUE(gfx::ResolveFont("Arial", 400, &rf));
  EXPECT_EQ(rf.family, "Liberation Sans");
  ASSERT_TRUE(gfx::ResolveFont("Courier New", 400, &rf));
  EXPECT_EQ(rf.family, "Liberation Mono");
  ASSERT_TRUE(gfx::ResolveFont("Noto Sans CJK SC Regular", 400, &rf));
  EXPECT_EQ(rf.family, "Noto Sans CJK SC");

  // The fields after the face are width, height and weight. Width 0 leaves the face's natural
  // proportions, while the 8 used for the second font squeezes its characters.
  auto font = device_->CreateFont({u"Arial", 0, 24, 700});
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->LineHeight(), 24);
  auto narrow = device_->CreateFont({u"Arial", 8, 24, 400});
  ASSERT_NE(narrow, nullptr);
  EXPECT_LT(narrow->CalcRect(u"BackSpace", {0, 0, 0, 0}, gfx::DT_NOCLIP).Width(),
            font->CalcRect(u"BackSpace", {0, 0, 0, 0}, gfx::DT_NOCLIP).Width());

  gfx::Rect area = gfx::MakeRect(20, 20, 200, 60);
  gfx::Rect calc = font->CalcRect(u"Home 简体中文", area, gfx::DT_CENTER | gfx::DT_VCENTER);
  EXPECT_GT(calc.Width(), 60);
  EXPECT_EQ(calc.Height(), 24);
  auto sprite = device_->CreateSprite();
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  gfx::Rect r = area;
  font->DrawText(sprite.get(), u"Home 简体中文", &r, gfx::DT_CENTER | gfx::DT_VCENTER, 0xFFFFFFFF);
  sprite->End();
  // Ink lies within the calculated rectangle (a pixel of slack), none outside the area.
  gfx::Rect inside = calc;
  // Two pixels of slack on each side allow for smoothed edges that reach slightly past the
  // measured box.
  inside.Inflate(2, 2);
  EXPECT_GT(CountInside(inside, 0xFFFFFFFF), 50);
  std::vector<Color> px;
  int w = 0, h = 0;
  ASSERT_TRUE(device_->ReadBackBuffer(&px, &w, &h));
  int outside = 0;
  // Any pixel that is not pure black counts, so even faint smoothed ink outside the box is caught,
  // while the counts of full white see solid strokes only.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!inside.Contains(x, y) && px[std::size_t(y) * w + x] != 0xFF000000u) ++outside;
  EXPECT_EQ(outside, 0);
  // The CJK half comes from the fallback face: ink in the right half of the text.
  gfx::Rect right_half{calc.left + calc.Width() / 2, calc.top, calc.right, calc.bottom};
  EXPECT_GT(CountInside(right_half, 0xFFFFFFFF), 20);
}

TEST_F(GlTest, TextIsClippedToItsRectangleUnlessNoClip) {
  auto font = device_->CreateFont({u"Arial", 0, 30, 400});
  ASSERT_NE(font, nullptr);
  auto sprite = device_->CreateSprite();
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  // The clip box spans x 10 to 29, far too narrow for six W's. Both counts start at x 31, so they
  // see only text that ran past the box.
  gfx::Rect r = gfx::MakeRect(10, 10, 20, 30);
  font->DrawText(sprite.get(), u"WWWWWW", &r, 0, 0xFFFFFFFF);
  gfx::Rect r2 = gfx::MakeRect(10, 100, 20, 30);
  font->DrawText(sprite.get(), u"WWWWWW", &r2, gfx::DT_NOCLIP, 0xFFFFFFFF);
  sprite->End();
  EXPECT_EQ(CountInside(gfx::MakeRect(31, 0, 200, 50), 0xFFFFFFFF), 0);
  EXPECT_GT(CountInside(gfx::MakeRect(31, 95, 200, 40), 0xFFFFFFFF), 50);
}

TEST_F(GlTest, DeviceResizeRunsLostThenReset) {
  std::vector<std::string> calls;
  gfx::DeviceCallbacks cb;
  cb.created = [&](gfx::Device*) {
    calls.push_back("created");
    return true;
  };
  cb.reset = [&](gfx::Device* d) {
    calls.push_back("reset " + std::to_string(d->BackBufferWidth()) + "x" + std::to_string(d->BackBufferHeight()));
    return true;
  };
  cb.lost = [&] { calls.push_back("lost"); };
  cb.destroyed = [&] { calls.push_back("destroyed"); };
  device_->SetCallbacks(cb);
  // Start runs created and then reset at the current size. Resize runs lost and then reset at the
  // new size, and Shutdown runs lost and then destroyed, which gives the six entries expected
  // below.
  ASSERT_TRUE(device_->Start());
  ASSERT_TRUE(device_->Resize(200, 300));
  device_->Clear(0xFF00FF00, 1);
  EXPECT_EQ(Pixel(199, 299), 0xFF00FF00u);
  device_->Shutdown();
  // The callbacks capture this test's locals by reference while the device outlives the test, so
  // they must be removed before the function returns.
  device_->SetCallbacks({});
  EXPECT_EQ(calls,
            (std::vector<std::string>{"created", "reset 320x200", "lost", "reset 200x300", "lost", "destroyed"}));
}

// Text before the first #technique is shared by both techniques, and each of those has a #vertex
// and a #fragment part. Their order here is the order in which Techniques() lists them.
constexpr const char* kEffect = R"(uniform mat4 g_world;
uniform vec4 g_tint;
#technique Flat
#vertex
layout(location = 0) in vec3 a_pos;
void main() { gl_Position = g_world * vec4(a_pos, 1.0); }
#fragment
out vec4 o_color;
void main() { o_color = g_tint; }
#technique Black
#vertex
layout(location = 0) in vec3 a_pos;
void main() { gl_Position = g_world * vec4(a_pos, 1.0); }
#fragment
out vec4 o_color;
void main() { o_color = vec4(0.0, 0.0, 0.0, 1.0); }
)";

// A quad covering the whole screen, in the text form of the X file format.
constexpr const char* kQuadX = R"(xof 0303txt 0032
Material Red {
 1.0;0.0;0.0;1.0;;
 0.0;
 0.0;0.0;0.0;;
 0.0;0.0;0.0;;
 TextureFilename { "wall.png"; }
}
Mesh Quad {
 4;
 -1.0;-1.0;0.0;,
 1.0;-1.0;0.0;,
 1.0;1.0;0.0;,
 -1.0;1.0;0.0;;
 2;
 3;0,1,2;,
 3;0,2,3;;
 MeshMaterialList {
  1;
  2;
  0,
  0;;
  {Red}
 }
}
)";

TEST_F(GlTest, EffectAndMeshDrawASubset) {
  test_support::TempDir dir;
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(dir.Join("flat.fx"), kEffect));
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(dir.Join("quad.x"), kQuadX));
  // The picture must exist before the mesh is loaded, as the mesh names it without a folder and it
  // is found beside quad.x. Its green would show in the result if the effect sampled it.
  gfx::Picture wall{1, 1, {0xFF00FF00}};
  ASSERT_TRUE(gfx::WritePng(dir.Join("wall.png"), wall));

  std::string errors;
  auto effect = device_->CreateEffect(dir.Join("flat.fx"), &errors);
  ASSERT_NE(effect, nullptr) << errors;
  EXPECT_EQ(effect->Techniques(), (std::vector<std::string>{"Flat", "Black"}));
  // Asking for an unknown technique must leave the current one in place: the quad is later drawn
  // by Flat in orange, not by Black.
  EXPECT_FALSE(effect->SetTechnique("Missing"));
  // With the identity matrix the quad's corners at -1 and 1 are already clip coordinates, so it
  // fills the target and the centre pixel is certain to be covered.
  EXPECT_TRUE(effect->SetMatrix("g_world", glm::mat4(1.0f)));
  EXPECT_TRUE(effect->SetVector("g_tint", glm::vec4(1, 0.5f, 0, 1)));
  EXPECT_FALSE(effect->SetFloat("g_unknown", 1));

  auto mesh = device_->LoadMesh(dir.Join("quad.x"), nullptr);
  ASSERT_NE(mesh, nullptr);
  // Both faces use material index 0, so the two triangles form a single subset.
  ASSERT_EQ(mesh->SubsetCount(), 1);
  EXPECT_EQ(mesh->TriangleCount(), 2);
  EXPECT_NEAR(mesh->Material(0).diffuse.r, 1.0f, 1e-4);
  EXPECT_EQ(mesh->Material(0).texture_file, "wall.png");
  EXPECT_NE(mesh->Material(0).texture, nullptr);

  ASSERT_TRUE(effect->Begin());
  mesh->DrawSubset(0);
  effect->End();
  Color c = Pixel(160, 100);
  EXPECT_EQ(gfx::RedOf(c), 255u);
  // A tint of 0.5 is 127.5 of 255, so either 127 or 128 is a correct rounding.
  EXPECT_NEAR(int(gfx::GreenOf(c)), 128, 1);
  EXPECT_EQ(gfx::BlueOf(c), 0u);

  std::string bad_errors;
  // The parameter list of main is left unclosed so that compiling fails; the effect must then be
  // null and the message must reach the caller.
  ASSERT_TRUE(
      platform::CurrentEnv()->WriteFileAtomic(dir.Join("bad.fx"), "#technique T\n#vertex\nvoid main( {\n#fragment\n"));
  EXPECT_EQ(device_->CreateEffect(dir.Join("bad.fx"), &bad_errors), nullptr);
  EXPECT_FALSE(bad_errors.empty());
}

TEST_F(GlTest, BackBufferSavesAsPng) {
  device_->Clear(0xFF102030, 1);
  test_support::TempDir dir;
  ASSERT_TRUE(device_->SaveBackBufferPng(dir.Join("shot.png")));
  gfx::Picture pic;
  ASSERT_TRUE(gfx::ReadPicture(dir.Join("shot.png"), &pic));
  EXPECT_EQ(pic.width, 320);
  EXPECT_EQ(pic.height, 200);
  EXPECT_EQ(pic.pixels[0], 0xFF102030u);
}

}  // namespace

// Frames are queued and sent at present: an unchanged frame is not shown
// again, but any difference (a pixel's colour, a texture's contents, a new
// back buffer, a repaint asked for) is.
TEST_F(GlTest, AnUnchangedFrameIsNotPresentedAgain) {
  auto sprite = device_->CreateSprite();
  auto tex = device_->CreateTexture(2, 2, gfx::TextureFormat::kA8R8G8B8);
  ASSERT_NE(tex, nullptr);
  auto paint = [&](Color c) { Paint(tex.get(), c); };
  paint(0xFF00FF00);
  auto frame = [&](Color fill) {
    device_->Clear(0xFF000000, 1.0f);
    sprite->Begin(gfx::SPRITE_ALPHABLEND);
    sprite->FillRect({0, 0, 10, 10}, fill);
    sprite->DrawStretched(tex.get(), nullptr, {20, 0, 30, 10}, 0xFFFFFFFF);
    sprite->End();
    device_->Present();
  };
  // before runs ahead of the frame, and shown tells whether that frame must reach the window. Each
  // step is compared with the one before it, so reordering the steps changes what they expect.
  struct Step {
    const char* what;
    std::function<void()> before;
    Color fill;
    bool shown;
  };
  const std::vector<Step> steps = {
      {"first", [] {}, 0xFFFF0000, true},
      {"same again", [] {}, 0xFFFF0000, false},
      {"another colour", [] {}, 0xFF0000FF, true},
      {"texture changed", [&] { paint(0xFFFFFF00); }, 0xFF0000FF, true},
      {"same again", [] {}, 0xFF0000FF, false},
      {"repaint asked for", [&] { device_->RepaintNextPresent(); }, 0xFF0000FF, true},
      {"read back between", [&] { Pixel(0, 0); }, 0xFF0000FF, false},
  };
  // Presenting now keeps the set-up's clear out of the first step, so that "first" and "same
  // again" are made of exactly the same calls.
  device_->Present();  // the set-up's clear
  for (const Step& s : steps) {
    s.before();
    const std::uint64_t skipped = device_->UnchangedPresents();
    frame(s.fill);
    // An unchanged counter means the frame was shown; a skipped frame raises it, so the comparison
    // must then be false.
    EXPECT_EQ(device_->UnchangedPresents() == skipped, s.shown) << s.what;
  }
  // The skipped frame left the back buffer as the last one drew it.
  EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);
  EXPECT_EQ(Pixel(25, 5), 0xFFFFFF00u);
}

// Queued draws keep their order around a texture's change within a frame, and
// opaque fills (drawn without the blend) cover what lies under them exactly as
// blended ones would.
TEST_F(GlTest, QueuedDrawsSeeTexturesAsTheyWereAndOpaqueFillsReplace) {
  auto sprite = device_->CreateSprite();
  auto tex = device_->CreateTexture(1, 1, gfx::TextureFormat::kA8R8G8B8);
  ASSERT_NE(tex, nullptr);
  auto paint = [&](Color c) { Paint(tex.get(), c); };
  paint(0xFFFF0000);
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  sprite->DrawStretched(tex.get(), nullptr, {0, 0, 10, 10}, 0xFFFFFFFF);
  // From here the first quad belongs to the frame with the texture still red. The repaint that
  // follows must affect only the quad drawn after it.
  sprite->Flush();
  paint(0xFF00FF00);
  sprite->DrawStretched(tex.get(), nullptr, {10, 0, 20, 10}, 0xFFFFFFFF);
  sprite->FillRect({30, 0, 40, 10}, 0x80FFFFFF);
  // Being opaque, this must wipe out the half-white fill beneath it completely; if the two were
  // swapped, the pixel would come out lighter than 0xFF123456.
  sprite->FillRect({30, 0, 40, 10}, 0xFF123456);
  sprite->End();
  EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(Pixel(15, 5), 0xFF00FF00u);
  EXPECT_EQ(Pixel(35, 5), 0xFF123456u);
}

// Glyph pages keep one alpha byte a pixel and draw as white of that alpha,
// tinted like any texture.
TEST_F(GlTest, AlphaTexturesDrawAsWhiteOfTheirAlpha) {
  auto tex = device_->CreateTexture(2, 1, gfx::TextureFormat::kA8);
  ASSERT_NE(tex, nullptr);
  gfx::LockedRect lr;
  ASSERT_TRUE(tex->Lock(&lr));
  // One byte a pixel with no padding, so the two texels are bits[0] and bits[1].
  EXPECT_EQ(lr.pitch, 2);
  lr.bits[0] = 255;
  lr.bits[1] = 0;
  tex->Unlock();
  tex->SetFilter(gfx::TextureFilter::kPoint);
  auto sprite = device_->CreateSprite();
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  sprite->DrawStretched(tex.get(), nullptr, {0, 0, 20, 10}, 0xFFFF8000);
  sprite->End();
  EXPECT_EQ(Pixel(5, 5), 0xFFFF8000u);
  EXPECT_EQ(Pixel(15, 5), 0xFF000000u);
}

// A picture's pixels live in the driver once drawn; a later lock of part of it
// changes that part only.
TEST_F(GlTest, APictureLockedAgainAfterItIsDrawnKeepsWhatIsNotWritten) {
  auto tex = device_->CreateTexture(2, 1, gfx::TextureFormat::kA8R8G8B8);
  ASSERT_NE(tex, nullptr);
  tex->SetFilter(gfx::TextureFilter::kPoint);
  gfx::LockedRect lr;
  ASSERT_TRUE(tex->Lock(&lr));
  reinterpret_cast<Color*>(lr.bits)[0] = 0xFFFF0000;
  reinterpret_cast<Color*>(lr.bits)[1] = 0xFF00FF00;
  tex->Unlock();
  auto sprite = device_->CreateSprite();
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  sprite->DrawStretched(tex.get(), nullptr, {0, 0, 20, 10}, 0xFFFFFFFF);
  sprite->End();
  // Besides checking the colour, reading back here makes sure the picture has really been drawn
  // before it is locked again.
  ASSERT_EQ(Pixel(15, 5), 0xFF00FF00u);

  const gfx::Rect right{1, 0, 2, 1};
  ASSERT_TRUE(tex->Lock(&lr, &right));
  // The pointer of a partial lock starts at the locked rectangle, so index 0 is texel (1,0). It
  // must still hold the green written earlier.
  EXPECT_EQ(reinterpret_cast<Color*>(lr.bits)[0], 0xFF00FF00u);
  reinterpret_cast<Color*>(lr.bits)[0] = 0xFF0000FF;
  tex->Unlock();
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  // Drawn 20 rows lower, so the samples come from this draw and not from pixels left by the first
  // one.
  sprite->DrawStretched(tex.get(), nullptr, {0, 20, 20, 30}, 0xFFFFFFFF);
  sprite->End();
  EXPECT_EQ(Pixel(5, 25), 0xFFFF0000u);
  EXPECT_EQ(Pixel(15, 25), 0xFF0000FFu);
}

// A font's glyphs start on a small page and move to a full one when it fills:
// glyphs drawn before, during and after the move look the same.
TEST_F(GlTest, AFontThatOutgrowsItsFirstGlyphPageDrawsItsGlyphsTheSame) {
  auto font = device_->CreateFont({u"Arial", 0, 40, 400});
  ASSERT_NE(font, nullptr);
  auto sprite = device_->CreateSprite();
  const gfx::Rect area = gfx::MakeRect(0, 0, 320, 60);
  // r is taken by value because DrawText wants a pointer to a rectangle it may change, and area
  // has to stay the same for every call.
  auto draw = [&](std::u16string_view text, gfx::Rect r) { font->DrawText(sprite.get(), text, &r, 0, 0xFFFFFFFF); };
  auto shot = [&] {
    std::vector<Color> px;
    int w = 0, h = 0;
    EXPECT_TRUE(device_->ReadBackBuffer(&px, &w, &h));
    // Only the top 60 rows are kept, so the extra letters drawn from y 100 down do not enter the
    // comparison.
    return std::vector<Color>(px.begin(), px.begin() + std::ptrdiff_t(w) * area.bottom);
  };
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  draw(u"Ag@", area);
  sprite->End();
  const std::vector<Color> first = shot();
  // Guards the comparisons below: three blank pictures would also be equal.
  ASSERT_GT(CountInside(area, 0xFFFFFFFF), 30);

  // Hundreds of letters (more than the first page has rows for) drawn below,
  // in the same batch as the first glyphs.
  std::u16string many;
  // 0x21 to 0x17E gives 350 code points, each appended once.
  for (char16_t c = 0x21; c < 0x17F; ++c) many += c;
  device_->Clear(0xFF000000, 1.0f);
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  draw(u"Ag@", area);
  draw(many, gfx::MakeRect(0, 100, 320, 60));
  sprite->End();
  EXPECT_EQ(shot(), first);

  device_->Clear(0xFF000000, 1.0f);
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  draw(u"Ag@", area);
  sprite->End();
  EXPECT_EQ(shot(), first);
}

// A frame that turns the depth test on goes on off-screen with what it drew
// so far, and the frames after it start there until one draws without the
// depth test: wherever a frame draws, its pixels are the same.
TEST_F(GlTest, AFrameKeepsItsPixelsWhereverItDraws) {
  auto sprite = device_->CreateSprite();
  auto frame = [&](bool depth) {
    device_->Clear(0xFF102030, 1.0f);
    sprite->Begin(gfx::SPRITE_ALPHABLEND);
    // Both fills are half transparent and overlap from x 16 to 31. The second blends with what is
    // already there, so losing the first on the way off-screen would change the overlap.
    sprite->FillRect(gfx::MakeRect(0, 0, 32, 48), 0x80FF0000);
    sprite->End();
    if (depth) {
      // Nothing is drawn between the two calls; turning the test on is enough to move the frame
      // off-screen.
      device_->SetDepthTest(true);
      device_->SetDepthTest(false);
    }
    sprite->Begin(gfx::SPRITE_ALPHABLEND);
    sprite->FillRect(gfx::MakeRect(16, 0, 32, 48), 0x8000FF00);
    sprite->End();
    std::vector<Color> px;
    int w = 0, h = 0;
    EXPECT_TRUE(device_->ReadBackBuffer(&px, &w, &h));
    device_->Present();
    return px;
  };
  device_->Present();  // the set-up's clear
  const std::vector<Color> plain = frame(false);
  ASSERT_EQ(plain.size(), 320u * 200u);
  // Along row 10, x 8 lies under the red fill alone, x 24 under both fills and x 60 under neither,
  // which proves the reference picture itself before others are compared with it.
  EXPECT_NE(plain[10 * 320 + 8], 0xFF102030u);
  EXPECT_NE(plain[10 * 320 + 24], plain[10 * 320 + 8]);
  EXPECT_EQ(plain[10 * 320 + 60], 0xFF102030u);
  const char* const kinds[] = {"turning to depth mid-frame", "depth from the start", "off-screen without depth",
                               "back in the window"};
  // The order matters, since where a frame starts depends on the one before: the third still
  // starts off-screen, and by drawing without depth it lets the fourth return to the window.
  const bool depth[] = {true, true, false, false};
  // Comparing inside EXPECT_TRUE makes a mismatch print the kind of frame instead of two lists of
  // 64,000 pixels.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(frame(depth[i]) == plain) << kinds[i];
}
