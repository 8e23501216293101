// A venue's broken room in the cuepad program on a private X display at
// 1920×1080: a CustomUI.fx that is no effect, and a custom.x that is no mesh.
// Each time the kiosk still shows its dialogs (the dump has the tab bar, the
// screenshot shows it on the plain clear colour where the room would be) and
// the log names the file and why it was left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/env.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/dump_json.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"
#include "ui/control_ids.h"
#include "ui/gfx/png_file.h"

namespace {

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/room_broken";
constexpr gfx::Color kClearColor = 0xFF2D32AA;

gfx::Color At(const gfx::Picture& p, int x, int y) { return p.pixels[std::size_t(y) * p.width + x] | 0xFF000000u; }

struct BrokenRoom {
  const char* name;
  const char* file;   // in the data folder
  std::string bytes;  // what the venue left there
  const char* reason;
};

TEST(RoomBrokenE2eTest, ABrokenEffectOrMeshLeavesTheDialogsAndTheLogSaysWhy) {
  test_support::XvfbDisplay display;
  if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(display.ok()) << display.error();
  platform::Env* env = platform::DefaultEnv();
  ASSERT_TRUE(env->CreateFolder(kOutput));

  const std::vector<BrokenRoom> cases = {
      {"effect", "media/CustomUI.fx", "garbage {{{ this is no effect\n\x01\x02", "no technique in the effect"},
      {"mesh", "media/custom.x", "xof 0303txt 0032\nMesh { 3; garbage;;; }\n", "not a mesh the importer reads"},
      {"binary mesh", "media/custom.x", "xof 0303bin 0032" + std::string(3000, '\xab'),
       "not a mesh the importer reads"},
  };
  for (const BrokenRoom& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    ASSERT_TRUE(test_support::MakeClientFolders(dir.path()));
    ASSERT_TRUE(env->CreateFolder(dir.Join("data/media")));
    ASSERT_TRUE(env->WriteFileAtomic(dir.Join(std::string("data/") + c.file), c.bytes));
    std::string base = kOutput + "/" + c.name;
    std::replace(base.begin() + static_cast<std::ptrdiff_t>(kOutput.size()), base.end(), ' ', '-');
    const std::string shot = base + ".png", dump_file = base + ".json";
    const std::string script = "wait 1000\nscreenshot " + shot + "\ndump " + dump_file + "\n";
    ASSERT_TRUE(env->WriteFileAtomic(dir.Join("script.txt"), script));
    std::string output;
    const int code = test_support::RunCuepadClient(
        dir.path(),
        {"--automation", dir.Join("script.txt"), "-iFreshen", "-IP:127.0.0.2", "--size", "1920x1080", "--answer", "no"},
        {}, 60000, &output);
    if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
    const std::string log = test_support::ClientLog(dir.path());
    ASSERT_EQ(code, 0) << output << log;
    EXPECT_NE(log.find("Automation: done, 3 steps, 0 failed"), std::string::npos) << log;

    // The log names the file and the reason.
    const std::string path = dir.Join(std::string("data/") + c.file);
    const std::size_t line = log.find(
        "Scene: the " + std::string(std::string(c.file) == "media/CustomUI.fx" ? "scene effect " : "room ") + path);
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_NE(log.substr(line, log.find('\n', line) - line).find(c.reason), std::string::npos) << log;

    // The dialogs are there.
    std::string dump;
    ASSERT_TRUE(env->ReadFile(dump_file, &dump));
    const std::string tabs = test_support::DialogOf(dump, "tab-bar");
    ASSERT_FALSE(tabs.empty()) << dump;
    EXPECT_TRUE(test_support::VisibleIn(tabs));
    const std::string home = test_support::ControlOf(dump, "tab-bar", IDC_TAB_HOME);
    ASSERT_FALSE(home.empty()) << tabs;

    // On screen: the tab bar's button drawn, the plain clear colour beside
    // the dialogs where the room would turn.
    gfx::Picture p;
    ASSERT_TRUE(gfx::ReadPicture(shot, &p));
    ASSERT_EQ(p.width, 1920);
    ASSERT_EQ(p.height, 1080);
    // Control rects are relative to their dialog.
    const test_support::Box bar = test_support::RectOf(tabs), at = test_support::RectOf(home);
    const test_support::Box b{bar.x + at.x, bar.y + at.y, at.w, at.h};
    int drawn = 0;
    for (int y = b.y; y < b.y + b.h; ++y) {
      for (int x = b.x; x < b.x + b.w; ++x) drawn += At(p, x, y) != kClearColor ? 1 : 0;
    }
    EXPECT_GT(drawn, b.w * b.h / 4) << b;
    EXPECT_EQ(At(p, 2, 1077), kClearColor);
  }
}

}  // namespace
