// The room and the shared pictures in the cuepad program on a private X
// display at 1920×1080, with cuepad-picturesim as the picture program: the
// room shows behind the tab bar and turns between two shots 10 s apart; a red
// still fills the screen behind the dialogs; two overlays opened and moved
// show at their scaled places (channel 2 twice as tall); a closed overlay and
// "still none" leave the room again; the screen in each interface language.
// The shots go to the build's test-output folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "features/room/picture_block.h"
#include "platform/env.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"
#include "ui/control_ids.h"
#include "ui/gfx/png_file.h"

namespace {

const std::string kOutput = std::string(CUEPAD_BINARY_DIR) + "/test-output/room_pictures";
constexpr gfx::Color kClearColor = 0xFF2D32AA;
constexpr gfx::Color kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00;

gfx::Color At(const gfx::Picture& p, int x, int y) { return p.pixels[std::size_t(y) * p.width + x] | 0xFF000000u; }

int CountIn(const gfx::Picture& p, int x0, int y0, int x1, int y1, bool (*pred)(gfx::Color)) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += pred(At(p, x, y)) ? 1 : 0;
  }
  return n;
}

class RoomPicturesE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Env* env = platform::DefaultEnv();
    ASSERT_TRUE(test_support::MakeClientFolders(dir.path()));
    ASSERT_TRUE(env->CreateFolder(dir.Join("data/media")));
    ASSERT_TRUE(env->CreateFolder(kOutput));
    // The Chinese variant, for its language bar.
    Png("data/media/chi64x2.png", 256, 64, 0xFF404040);
    Png("red.png", 64, 48, kRed);
    Png("green.png", 100, 40, kGreen);
    Png("yellow.png", 100, 40, kYellow);
  }

  void TearDown() override { platform::DefaultSharedMemory()->Remove(channel_name); }

  void Png(const std::string& name, int w, int h, gfx::Color c) {
    gfx::Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(std::size_t(w) * std::size_t(h), c);
    ASSERT_TRUE(gfx::WritePng(dir.Join(name), p));
  }

  std::string Log() { return test_support::ClientLog(dir.path()); }

  // cuepad-picturesim on this test's block; its exit code.
  int PictureSim(std::vector<std::string> args) {
    std::vector<std::string> argv = {"/usr/bin/env", std::string(picture_block::kNameVariable) + "=" + channel_name,
                                     std::string(CUEPAD_BINARY_DIR) + "/cuepad-picturesim"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto child = platform::DefaultProcessRunner()->Start(argv);
    if (!child) return -1;
    char buf[1024];
    while (child->ReadOutput(buf, sizeof(buf), 10000) > 0) {
    }
    int code = -1;
    if (!child->WaitForExit(10000, &code)) child->Kill();
    return code;
  }

  gfx::Picture Shot(const std::string& name) {
    gfx::Picture p;
    EXPECT_TRUE(gfx::ReadPicture(kOutput + "/" + name, &p)) << name;
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1080);
    if (p.width != 1920 || p.height != 1080) p.pixels.assign(1920u * 1080u, 0), p.width = 1920, p.height = 1080;
    return p;
  }

  test_support::TempDir dir;
  // A block of this test's own: the program's default name is shared by
  // every client on the computer.
  std::string channel_name = "/cuepad-e2e-" + std::to_string(getpid());
};

TEST_F(RoomPicturesE2eTest, TheRoomTurnsAndThePicturesShowAtTheirPlaces) {
  test_support::XvfbDisplay display;
  if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(display.ok()) << display.error();

  const std::string o = kOutput + "/";
  const std::string written = dir.Join("pictures-written"), gone = dir.Join("pictures-cleared");
  const std::string script =
      "wait 1500\n"
      "screenshot " +
      o +
      "room-1.png\n"
      "wait 10000\n"
      "screenshot " +
      o +
      "room-2.png\n"
      // The test writes the pictures now, then lets the script go on.
      "wait-file " +
      written +
      " 60000\n"
      "wait-log \"TouchCallOpen() : 2\" 30000\n"
      // A frame drawn after the last of them.
      "wait 50\n"
      "screenshot " +
      o +
      "pictures.png\n"
      "dump " +
      o +
      "pictures.json\n"
      // The still and overlay 2 go.
      "wait-file " +
      gone +
      " 60000\n"
      "wait-log \"TouchCallClose() : 2\" 30000\n"
      "wait 50\n"
      "screenshot " +
      o +
      "cleared.png\n"
      "tap language-bar " +
      std::to_string(IDC_LANG_TRADITIONAL) +
      "\nwait 300\n"
      "screenshot " +
      o +
      "traditional.png\n"
      "tap language-bar " +
      std::to_string(IDC_LANG_SIMPLIFIED) +
      "\nwait 300\n"
      "screenshot " +
      o + "simplified.png\n";
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(dir.Join("script.txt"), script));
  std::vector<std::string> argv = test_support::CuepadClientArgv(
      dir.path(),
      {"--automation", dir.Join("script.txt"), "-iFreshen", "-IP:127.0.0.2", "--size", "1920x1080", "--answer", "no"},
      {std::string(picture_block::kNameVariable) + "=" + channel_name});
  auto client = platform::DefaultProcessRunner()->Start(argv);
  ASSERT_NE(client, nullptr);

  ASSERT_TRUE(test_support::WaitForClientLog(dir.path(), ": wait-file " + written, 60000)) << Log();
  EXPECT_EQ(PictureSim({"still", dir.Join("red.png")}), 0);
  // A 640 × 480 reference on 1920 × 1080: x × 3, y × 2.25.
  EXPECT_EQ(PictureSim({"overlay", "1", "open", dir.Join("green.png"), "0", "0", "--reference", "640x480"}), 0);
  EXPECT_EQ(PictureSim({"overlay", "1", "move", "100", "40"}), 0);
  EXPECT_EQ(PictureSim({"overlay", "2", "open", dir.Join("yellow.png"), "0", "0", "--reference", "640x480"}), 0);
  EXPECT_EQ(PictureSim({"overlay", "2", "move", "300", "40"}), 0);
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(written, ""));
  ASSERT_TRUE(test_support::WaitForClientLog(dir.path(), ": wait-file " + gone, 60000)) << Log();
  EXPECT_EQ(PictureSim({"still", "none"}), 0);
  EXPECT_EQ(PictureSim({"overlay", "2", "close"}), 0);
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(gone, ""));

  std::string output;
  char buf[4096];
  for (std::int64_t n; (n = client->ReadOutput(buf, sizeof(buf), 60000)) > 0;) output.append(buf, std::size_t(n));
  int code = -1;
  if (!client->WaitForExit(10000, &code)) client->Kill();
  if (output.find("built without the screen") != std::string::npos) GTEST_SKIP() << "no screen library";
  const std::string log = Log();
  ASSERT_EQ(code, 0) << output << log;
  EXPECT_NE(log.find("Automation: done, 19 steps, 0 failed"), std::string::npos) << log;

  // The room: behind the tab bar and in the margin beside it there is no
  // clear colour, and it has turned between the two shots.
  const gfx::Picture room1 = Shot("room-1.png"), room2 = Shot("room-2.png");
  auto clear = [](gfx::Color c) { return c == kClearColor; };
  EXPECT_LT(CountIn(room1, 0, 0, 160, 80, clear), 160 * 80 / 100);
  EXPECT_LT(CountIn(room1, 0, 90, 160, 1000, clear), 160 * 910 / 100);
  int changed = 0;
  for (std::size_t i = 0; i < room1.pixels.size(); ++i) changed += room1.pixels[i] != room2.pixels[i] ? 1 : 0;
  EXPECT_GT(changed, int(room1.pixels.size() / 5)) << "the room did not turn";

  // The still behind the dialogs (opaque unless the list panel shows), the
  // overlays above them.
  const gfx::Picture pictures = Shot("pictures.png");
  std::string dump;
  ASSERT_TRUE(platform::DefaultEnv()->ReadFile(kOutput + "/pictures.json", &dump));
  const std::size_t panel = dump.find("{\"name\":\"list-panel\"");
  ASSERT_NE(panel, std::string::npos);
  const bool panel_shown = dump.compare(dump.find("\"visible\":", panel) + 10, 4, "true") == 0;
  const gfx::Color margin = At(pictures, 80, 540);
  if (panel_shown) {
    EXPECT_NE(margin, kRed) << "alpha 192 lets the room through";
    EXPECT_GT(gfx::RedOf(margin), 180u);
  } else {
    EXPECT_EQ(margin, kRed);
    EXPECT_EQ(At(pictures, 1000, 600), kRed);
  }
  // Overlay 1: 100 × 40 at (100, 40) -> (300, 90) to (600, 180).
  EXPECT_EQ(At(pictures, 302, 92), kGreen);
  EXPECT_EQ(At(pictures, 597, 177), kGreen);
  EXPECT_NE(At(pictures, 450, 184), kGreen);
  // Overlay 2: at (300, 40) -> (900, 90), twice as tall: to (1200, 270).
  EXPECT_EQ(At(pictures, 902, 92), kYellow);
  EXPECT_EQ(At(pictures, 1197, 267), kYellow);
  EXPECT_NE(At(pictures, 1050, 274), kYellow);

  // Without the still and overlay 2: the room again, overlay 1 stays.
  const gfx::Picture cleared = Shot("cleared.png");
  EXPECT_NE(At(cleared, 80, 540), kRed);
  EXPECT_NE(At(cleared, 1050, 200), kYellow);
  EXPECT_EQ(At(cleared, 450, 135), kGreen);
  EXPECT_NE(log.find("TouchCallClose() : 2"), std::string::npos);

  // The other interface languages over the room.
  for (const char* shot : {"traditional.png", "simplified.png"}) {
    EXPECT_LT(CountIn(Shot(shot), 0, 90, 160, 1000, clear), 160 * 910 / 100) << shot;
  }
}

}  // namespace
