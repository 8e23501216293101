/*
 * Prepares the display and folders for a test, starts the player and passes its ports to the
 * client's settings, and judges a client run by its output and exit code.
 */
#include "tests/support/room_e2e_test.h"

#include "platform/env.h"
#include "tests/support/cuepad_client.h"

namespace test_support {

void RoomE2eTest::SetUpRoom(const std::string& output) {
  if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(display.ok()) << display.error();
  platform::Env* env = platform::DefaultEnv();
  ASSERT_TRUE(MakeClientFolders(dir.path()));
  ASSERT_TRUE(env->CreateFolder(std::string(CUEPAD_BINARY_DIR) + "/test-output"));
  ASSERT_TRUE(env->CreateFolder(output));
}

bool RoomE2eTest::StartPlayer(std::vector<std::string> args) {
  args.insert(args.end(), {"--record", Record()});
  if (!sim.Start(args)) return false;
  // The ports can be written only now, because sim learns them while starting.
  return WriteClientPlayerPorts(dir.path(), sim.tcp_port(), sim.http_port());
}

std::string RoomE2eTest::Read(const std::string& path) {
  std::string text;
  platform::DefaultEnv()->ReadFile(path, &text);
  return text;
}

bool RoomE2eTest::Ended(int code, const std::string& output, std::string* why) {
  // Checked before the exit code, so a client without a screen counts as not ended well even when
  // code is 0.
  if (output.find("built without the screen") != std::string::npos) {
    *why = "no screen";
    return false;
  }
  *why = "exit " + std::to_string(code) + "\n" + output + Read(dir.Join("data/cuepad.log"));
  return code == 0;
}

}  // namespace test_support
