// Every dialog of the screen drawn by the OpenGL device under a private Xvfb,
// in each interface language of the Chinese variant. The screenshots stay in
// the build's test output (test-output/screen-<language>-<view>.png) for eyes;
// the test checks that the tabs stand where the layout put them and that the
// captions change with the language, drawn in the Noto CJK faces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"
#include "ui/captions.h"
#include "ui/control_ids.h"
#include "ui/gfx/font_resolver.h"
#include "ui/gfx/png_file.h"
#include "ui/gfx/window.h"
#include "ui/screen_layout.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/ime_edit_box.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr gfx::Color kClearColor = 0xFF2D32AA;
constexpr float kFrameSeconds = 1.0f;  // every colour arrives in one frame this long
constexpr int kFrames = 3;

// What one screenshot shows, drawn in the view's order.
struct View {
  // Part of the screenshot's file name; the test also compares it with "home" to find the view
  // whose pixels it checks.
  const char* name;
  std::vector<ScreenDialog> dialogs;
};

// Later dialogs are drawn over earlier ones, so popups and the keyboard stand at the end of their
// lists.
const View kViews[] = {
    {"home",
     {ScreenDialog::kTabBar, ScreenDialog::kTransportBar, ScreenDialog::kListPanel, ScreenDialog::kLanguageBar}},
    {"mixer", {ScreenDialog::kTabBar, ScreenDialog::kMixerPanel, ScreenDialog::kLanguageBar}},
    {"settings", {ScreenDialog::kTabBar, ScreenDialog::kListPanel, ScreenDialog::kSettingsPopup}},
    {"queue-item", {ScreenDialog::kTabBar, ScreenDialog::kListPanel, ScreenDialog::kQueueItemPopup}},
    {"lock", {ScreenDialog::kTabBar, ScreenDialog::kListPanel, ScreenDialog::kLockPopup}},
    {"reserve",
     {ScreenDialog::kTabBar, ScreenDialog::kListPanel, ScreenDialog::kReservePopup, ScreenDialog::kKeyboard}},
};

// Writes a picture of four plain stripes side by side, one for each state and each one state width
// wide. Dividing x by that width gives the stripe's index, 0 to 3.
bool WriteRowPicture(const std::string& path) {
  gfx::Picture pic;
  pic.width = 4 * kListRowPictureStateWidth;
  pic.height = 64;
  const gfx::Color faces[4] = {0xFF3C64B4, 0xFF5A8CE6, 0xFFF0C040, 0xFF808080};
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) pic.pixels.push_back(faces[x / kListRowPictureStateWidth]);
  }
  return gfx::WritePng(path, pic);
}

// A failed ASSERT leaves the test body early, but TearDown still runs, so the language and the
// focus never leak into the next test.
class ScreenGlTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetInterfaceLanguageIndex(kLanguageEnglish);
    CDXUTDialog::ClearFocus();
  }
};

TEST_F(ScreenGlTest, EveryDialogInEachLanguage) {
  test_support::XvfbDisplay xvfb;
  if (!xvfb.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(xvfb.ok()) << xvfb.error();
  // The Chinese faces resolve to the Noto CJK fonts.
  for (int lang : {kLanguageSimplifiedChinese, kLanguageTraditionalChinese}) {
    gfx::ResolvedFont rf;
    const std::u16string face(LanguageFace(lang));
    // Copying char16_t into char one by one works because these face names are plain ASCII.
    ASSERT_TRUE(gfx::ResolveFont(std::string(face.begin(), face.end()), 400, &rf));
    EXPECT_NE(rf.family.find("Noto Sans CJK"), std::string::npos) << rf.family;
  }

  test_support::TempDir tmp;
  const std::string picture = tmp.Join("ListSub.png");
  ASSERT_TRUE(WriteRowPicture(picture));
  // Outside the temporary folder, which holds only the row picture, so the screenshots remain
  // after the test.
  const std::string out = std::string(CUEPAD_BINARY_DIR) + "/test-output";
  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(out));

  gfx::WindowOptions o;
  o.width = kWidth;
  o.height = kHeight;
  o.hidden = true;
  o.vsync = false;
  o.follow_window_size = false;
  std::string error;
  auto window = gfx::Window::Create(o, &error);
  ASSERT_NE(window, nullptr) << error;
  gfx::Device* device = window->GetDevice();

  CDXUTDialogResourceManager manager;
  CScreenDialogs screen;
  ScreenBuildOptions bo;
  bo.chineseVariant = true;
  bo.listRowPicture = picture;
  ASSERT_TRUE(BuildScreenDialogs(&screen, &manager, bo));
  ScreenLayoutInputs in;
  in.chineseVariant = true;
  in.featureBits = kFeatureMixer | kFeatureCall | kFeatureRecord;

  gfx::DeviceCallbacks cb;
  // The callbacks hold manager, screen and in by reference, so these must exist for as long as the
  // device may call back.
  cb.created = [&](gfx::Device* d) {
    CDXUTIMEEditBox::Initialize();
    return manager.OnD3D9CreateDevice(d);
  };
  // The size and the language are read at every reset and not fixed beforehand, so the layout
  // follows the back buffer that really exists. The manager comes first, and its failure is passed
  // on without a layout.
  cb.reset = [&](gfx::Device* d) {
    if (!manager.OnD3D9ResetDevice()) return false;
    in.width = d->BackBufferWidth();
    in.height = d->BackBufferHeight();
    in.language = InterfaceLanguage();
    LayoutScreen(&screen, in);
    return true;
  };
  cb.lost = [&] { manager.OnD3D9LostDevice(); };
  // Undoes the created callback in reverse order.
  cb.destroyed = [&] {
    manager.OnD3D9DestroyDevice();
    CDXUTIMEEditBox::Uninitialize();
  };
  device->SetCallbacks(cb);
  ASSERT_TRUE(device->Start());

  // Readable only after Start, because the layout happens in the reset callback. It is read once
  // for all languages, so the checks below also require that the tab keeps its place when the
  // language changes.
  const gfx::Rect home = screen.tabBar.GetButton(IDC_TAB_HOME)->GetRect();
  const gfx::Rect header = screen.regions.header;
  std::vector<std::vector<gfx::Color>> homeTabs;
  // Indexed by the language number, so the order must match the language constants.
  const char* const names[] = {"english", "simplified", "traditional"};
  for (int lang = 0; lang < kLanguageCount; ++lang) {
    SetInterfaceLanguage(&screen, lang);
    for (const View& v : kViews) {
      // Everything is hidden first; otherwise dialogs of the previous view would stay visible.
      for (int i = 0; i < kScreenDialogCount; ++i) screen.Get(static_cast<ScreenDialog>(i)).SetVisible(false);
      for (ScreenDialog d : v.dialogs) screen.Get(d).SetVisible(true);
      for (int f = 0; f < kFrames; ++f) {
        device->Clear(kClearColor, 1.0f);
        for (ScreenDialog d : v.dialogs) screen.Get(d).OnRender(kFrameSeconds);
      }
      const std::string png = out + "/screen-" + names[lang] + "-" + v.name + ".png";
      ASSERT_TRUE(device->SaveBackBufferPng(png)) << png;
      if (std::string(v.name) != "home") continue;
      gfx::Picture pic;
      ASSERT_TRUE(gfx::ReadPicture(png, &pic));
      ASSERT_EQ(pic.width, kWidth);
      auto px = [&](int x, int y) { return pic.pixels[std::size_t(y) * pic.width + x]; };
      // The Home tab's opaque outline on its own rectangle, in screen pixels.
      const int left = header.left + home.left, top = header.top + home.top;
      // With seven tabs Home is 214 × 78 at (49, 1) in a header at (160, 0): left 209, top 1, and
      // the middle at (316, 40).
      const int my = top + home.Height() / 2, mx = left + home.Width() / 2;
      EXPECT_EQ(px(left, my), 0xFF628ACEu) << names[lang];
      // The last column inside the tab, 209 + 214 - 1 = 422; one pixel further the next tab
      // begins.
      EXPECT_EQ(px(left + home.Width() - 1, my), 0xFF628ACEu) << names[lang];
      EXPECT_EQ(px(mx, top), 0xFF628ACEu) << names[lang];
      // Its caption: white text pixels inside the tab.
      std::vector<gfx::Color> tab;
      int white = 0;
      // The inset of 3 rows and 5 columns keeps the outline out of the sample, so that differences
      // between languages come from inside the tab.
      for (int y = top + 3; y < top + home.Height() - 3; ++y) {
        for (int x = left + 5; x < left + home.Width() - 5; ++x) {
          tab.push_back(px(x, y));
          white += px(x, y) == 0xFFFFFFFFu;
        }
      }
      EXPECT_GT(white, 20) << names[lang];
      homeTabs.push_back(std::move(tab));
    }
  }
  ASSERT_EQ(homeTabs.size(), 3u);
  // "Home", "主页" and "首頁" look different.
  EXPECT_NE(homeTabs[0], homeTabs[1]);
  EXPECT_NE(homeTabs[1], homeTabs[2]);
  EXPECT_NE(homeTabs[0], homeTabs[2]);
  // Called by hand while manager and screen still exist: both were declared after the window and
  // would be destroyed before it.
  device->Shutdown();
}

}  // namespace
