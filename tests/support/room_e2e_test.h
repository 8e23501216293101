// What the room's end-to-end tests share: a private Xvfb (the client's
// hidden window draws on it, so frames run and screenshots can be taken), a
// test folder with the client's folders, the simulated player recording what
// it receives, and the reading of a client run's end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/playersim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"

namespace test_support {

class RoomE2eTest : public ::testing::Test {
 protected:
  // The display up (the test skipped when Xvfb is not installed), the
  // client's folders made in dir, and the test's output folder. A fixture's
  // SetUp calls it first and returns when IsSkipped() or HasFatalFailure().
  void SetUpRoom(const std::string& output);

  // Starts the player with args, recording into Record(), and points the
  // client's settings at it.
  bool StartPlayer(std::vector<std::string> args);

  std::string Read(const std::string& path);
  std::string Record() { return dir.Join("player-record.jsonl"); }
  // A dump the client wrote into the test folder as NAME.json.
  std::string Dump(const std::string& name) { return Read(dir.Join(name + ".json")); }

  // Fills *why with the client's exit code, output and log ("no screen" when
  // it was built without one); true when it ended with 0.
  bool Ended(int code, const std::string& output, std::string* why);

  XvfbDisplay display;
  TempDir dir;
  PlayerSimProcess sim;
};

}  // namespace test_support
