// The control gallery rendered by the real program under a private Xvfb at
// 1920×1080 and 1080×1920. The screenshots stay in the build's test output
// (test-output/gallery-WxH.png) for eyes; the test checks that every button,
// edit box and slider stands where the layout asked for it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>

#include "platform/env.h"
#include "tests/support/xvfb_display.h"
#include "ui/gfx/png_file.h"

extern char** environ;

namespace {

struct Item {
  std::string kind;
  int id, left, top, right, bottom;
  std::string state;
};

int RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GalleryTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(GalleryTest, ControlsStandWhereTheLayoutAsked) {
  test_support::XvfbDisplay xvfb;
  if (!xvfb.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(xvfb.ok()) << xvfb.error();
  const auto [w, h] = GetParam();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  const std::string out = std::string(CUEPAD_BINARY_DIR) + "/test-output";
  ASSERT_TRUE(platform::CurrentEnv()->CreateFolder(out));
  const std::string png = out + "/gallery-" + size + ".png";
  const std::string layout = out + "/gallery-" + size + ".txt";
  ASSERT_EQ(RunProgram({std::string(CUEPAD_BINARY_DIR) + "/cuepad-gallery", "--size", size, "--screenshot", png,
                        "--layout", layout}),
            0);
  gfx::Picture pic;
  ASSERT_TRUE(gfx::ReadPicture(png, &pic));
  ASSERT_EQ(pic.width, w);
  ASSERT_EQ(pic.height, h);
  std::string text;
  ASSERT_TRUE(platform::CurrentEnv()->ReadFile(layout, &text));
  std::istringstream in(text);
  std::vector<Item> items;
  Item it;
  while (in >> it.kind >> it.id >> it.left >> it.top >> it.right >> it.bottom >> it.state) items.push_back(it);
  ASSERT_GT(items.size(), 40u);

  auto px = [&](int x, int y) { return pic.pixels[std::size_t(y) * pic.width + x]; };
  int checked = 0;
  for (const Item& i : items) {
    const int my = (i.top + i.bottom) / 2, mx = (i.left + i.right) / 2;
    if (i.kind == "button" && i.state == "normal") {
      // The opaque outline is on the rectangle's edge, the background outside it.
      const gfx::Color outline = 0xFF628ACE;
      EXPECT_EQ(px(i.left, my), outline) << i.kind << " " << i.state;
      EXPECT_EQ(px(i.right - 1, my), outline);
      EXPECT_EQ(px(mx, i.top), outline);
      EXPECT_EQ(px(mx, i.bottom - 1), outline);
      EXPECT_NE(px(i.left - 1, my), outline);
      EXPECT_NE(px(i.right, my), outline);
      EXPECT_NE(px(mx, i.top - 1), outline);
      EXPECT_NE(px(mx, i.bottom), outline);
      ++checked;
    }
    if (i.kind == "editbox" && i.state == "normal") {
      // The box's border runs along its rectangle; just inside it is the light face.
      EXPECT_EQ(px(i.left, my), 0xFF628ACEu);
      EXPECT_EQ(px(i.right - 1, my), 0xFF628ACEu);
      EXPECT_NE(px(i.left - 1, my), 0xFF628ACEu);
      EXPECT_GT(gfx::RedOf(px(i.left + 3, i.top + 3)), 0xE0u);
      ++checked;
    }
    if (i.kind == "slider" && i.state == "normal") {
      // Value 0: the thumb (as high as the control) starts at the left edge.
      EXPECT_EQ(px(i.left + 1, i.top + 1), 0xFF628ACEu);
      EXPECT_EQ(px(i.left + (i.bottom - i.top) - 2, i.bottom - 2), 0xFF628ACEu);
      EXPECT_NE(px(i.left - 1, my), 0xFF628ACEu);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GalleryTest, ::testing::Values(std::pair{1920, 1080}, std::pair{1080, 1920}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
