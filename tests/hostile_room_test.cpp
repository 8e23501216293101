// The client (cuepad --headless) against a room player and HTTP service that
// misbehave on purpose for a few seconds and then serve a good catalogue
// (tests/hostile_room.py, one mode a test): still running, the good catalogue
// loaded, peak memory and disk within bounds, nothing written outside its
// folders, the log under its cap. The modes that need gigabytes generated
// (zip-bomb, zip-giants, giant-line) are run by hand with the script.
#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "tests/support/cuepad_client.h"

namespace {

class HostileRoomTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HostileRoomTest, TheRoomSurvivesAndLoadsTheGoodCatalogue) {
  const std::vector<std::string> argv = {"/usr/bin/python3", std::string(CUEPAD_SOURCE_DIR) + "/tests/hostile_room.py",
                                         "--client",         std::string(CUEPAD_BINARY_DIR) + "/cuepad",
                                         "--program-dir",    std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client",
                                         "--mode",           GetParam(),
                                         "--good-seconds",   "60"};
  auto child = platform::DefaultProcessRunner()->Start(argv);
  ASSERT_NE(child, nullptr);
  std::string output;
  char buf[4096];
  for (;;) {
    const std::int64_t n = child->ReadOutput(buf, sizeof buf, 110000);
    if (n <= 0) break;
    output.append(buf, static_cast<std::size_t>(n));
  }
  int code = -1;
  ASSERT_TRUE(child->WaitForExit(10000, &code));
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find(": ok"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Modes, HostileRoomTest,
                         ::testing::Values("huge-total", "bad-headers", "queue-bomb", "idle-peers", "http-hang",
                                           "zip-escape", "binary-build", "giant-build"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
