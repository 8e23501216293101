// scripts/check-layers on small trees: the floors it keeps, the narrow rules
// of ui/gfx and ui/toolkit, the feature folders of features/, two folders
// including each other, and the real tree passing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// An exit_code of -1 means the script could not be started or did not exit by itself; it matches
// neither the 0 nor the 1 that the tests expect.
struct CheckRun {
  int exit_code = -1;
  std::string output;
};

// Collects standard output alone. Standard error is dropped, so an empty output says nothing about
// messages sent there. Both paths stand in single quotes to keep the shell from splitting them at
// spaces.
CheckRun RunCheck(const std::string& root) {
  const std::string command = "'" CUEPAD_SOURCE_DIR "/scripts/check-layers' '" + root + "' 2>/dev/null";
  CheckRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (fgets(buffer, sizeof(buffer), pipe) != nullptr) run.output += buffer;
  // pclose gives a wait status, not the exit code: on Linux a script that exits with 1 yields 256,
  // which WEXITSTATUS turns back into 1.
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Makes each parent folder from the top down, since mkdir creates one level at a time:
// "tools/x/main.cpp" makes "tools", then "tools/x". The stream is a temporary, so the file is
// flushed and closed when Write returns, before the script reads it.
void Write(const test_support::TempDir& dir, const std::string& path, const std::string& text) {
  std::string folder;
  for (std::size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1)) {
    folder = dir.Join(path.substr(0, at));
    mkdir(folder.c_str(), 0700);
  }
  std::ofstream(dir.Join(path)) << text;
}

TEST(CheckLayersTest, TheTreeKeepsItsFloors) {
  const CheckRun run = RunCheck(CUEPAD_SOURCE_DIR);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "");
}

TEST(CheckLayersTest, IncludesAgainstTheFloorsNameFileAndLine) {
  struct Case {
    std::string file, include;
    bool allowed;
  };
  // Each row gets a tree holding just its one file. The included header is not created, so the
  // verdict has to come from the two paths.
  const std::vector<Case> cases = {
      {"catalogue/a.cpp", "base/log.h", true},
      {"catalogue/a.cpp", "link/server_link.h", false},
      {"base/a.cpp", "catalogue/song_record.h", false},
      {"ui/a.cpp", "ui/toolkit/dialog.h", true},
      {"ui/gfx/a.cpp", "base/log.h", false},
      {"ui/gfx/a.cpp", "platform/env.h", true},
      {"ui/toolkit/a.cpp", "base/log.h", true},
      {"ui/toolkit/a.cpp", "ui/screen_layout.h", false},
      {"ui/a.cpp", "features/pages/panel_modes.h", false},
      {"features/a.cpp", "ui/songlist_view.h", true},
      {"tools/x/main.cpp", "features/a.h", true},
      {"tools/x/main.cpp", "features/room/room_scene.h", true},
      // A feature folder uses the floors below and the feature folders it names.
      {"features/lock/a.cpp", "link/server_link.h", true},
      {"features/pages/a.cpp", "features/mixer/mixer_panel.h", true},
      {"features/mixer/a.cpp", "features/pages/panel_modes.h", false},
      {"features/room/a.cpp", "features/gui_event_handler.h", false},
      {"features/gui_event_handler.cpp", "features/room/room_scene.h", true},
      {"tests/a_test.cpp", "tools/x/a.h", true},
  };
  for (const Case& c : cases) {
    test_support::TempDir dir;
    // The include under test is the fourth line of this text, after the comment, the blank line
    // and <string>. The ":4: " looked for below depends on that, so keep the two in step.
    Write(dir, c.file, "// a module\n\n#include <string>\n#include \"" + c.include + "\"\n");
    const CheckRun run = RunCheck(dir.path());
    if (c.allowed) {
      EXPECT_EQ(run.exit_code, 0) << c.file << " -> " << c.include << "\n" << run.output;
    } else {
      EXPECT_EQ(run.exit_code, 1) << c.file << " -> " << c.include;
      EXPECT_NE(run.output.find(c.file + ":4: "), std::string::npos) << run.output;
    }
  }
}

// The cycle is between folders, not files: the two headers named here do not exist, and neither
// source file includes the other.
TEST(CheckLayersTest, TwoFoldersIncludingEachOtherFail) {
  test_support::TempDir dir;
  Write(dir, "tests/a_test.cpp", "#include \"bench/b.h\"\n");
  Write(dir, "bench/b.cpp", "#include \"tests/a.h\"\n");
  const CheckRun run = RunCheck(dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("include each other"), std::string::npos) << run.output;
}

}  // namespace
