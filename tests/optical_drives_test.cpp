// The optical drives read from sample sysfs trees and mounts files, and the
// cuepad-recorder tool's lines: on this machine (no optical drive) and on
// sample trees.
#include "platform/optical_drives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace {

// CUEPAD_BINARY_DIR is set by the build, so the tool tests run the program from the build tree and
// need it built first.
const std::string kProgramFolder = std::string(CUEPAD_BINARY_DIR) + "/lib/cuepad-client";
const std::string kRecorderTool = kProgramFolder + "/cuepad-recorder";

class OpticalDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // sda is a disk, srx and sr are no drives; sr10 sorts after sr2.
    for (const char* block : {"sda", "sr10", "sr0", "srx", "sr", "sr2"})
      Folder(std::string("class/block/") + block + "/device");
    Write("class/block/sr0/device/vendor", "HL-DT-ST\n");
    // The trailing space and the newlines must not reach the drive's name: vendor and model are
    // expected as "HL-DT-ST DVDRAM GH24NSD1".
    Write("class/block/sr0/device/model", "DVDRAM GH24NSD1 \n");
    // Holds the colon, comma and parentheses that also divide the parts of a tool line, for the
    // test of those lines below.
    Write("class/block/sr2/device/vendor", "Odd:Co, (x)\n");
    Write("class/block/sda/device/model", "SSD\n");
    // The mount table writes special characters as three octal digits: \040 is a space, \051 a
    // closing parenthesis. In \0402024 the escape ends after 040, which leaves "SONGS 2024".
    Write("mounts",
          "/dev/sda1 / ext4 rw 0 0\n"
          "/dev/sr2 /media/kiosk/SONGS\\0402024 iso9660 ro 0 0\n"
          "/dev/sr10 /media/odd\\051name udf ro 0 0\n");
  }

  // ASSERT_TRUE returns from this helper alone: SetUp runs on after a failure, with the test
  // already marked as failed.
  void Folder(const std::string& name) { ASSERT_TRUE(platform::DefaultEnv()->CreateFolder(dir.Join(name))); }
  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(dir.Join(name), text));
  }
  std::string Mounts() {
    std::string text;
    platform::DefaultEnv()->ReadFile(dir.Join("mounts"), &text);
    return text;
  }

  // The tool's output and exit code.
  int RunTool(std::vector<std::string> args, std::string* output) {
    args.insert(args.begin(), kRecorderTool);
    auto child = platform::DefaultProcessRunner()->Start(args);
    // No test expects -1, so a child that does not start or finish fails the comparison of exit
    // codes.
    if (!child) return -1;
    char buf[4096];
    for (std::int64_t n; (n = child->ReadOutput(buf, sizeof buf, 10000)) > 0;)
      output->append(buf, static_cast<std::size_t>(n));
    int code = -1;
    if (!child->WaitForExit(10000, &code)) return -1;
    return code;
  }

  test_support::TempDir dir;
};

TEST_F(OpticalDrivesTest, DrivesInNumberOrderWithNamesAndMountPoints) {
  const std::vector<platform::OpticalDrive> drives = platform::ListOpticalDrives(dir.path(), "/dev", Mounts());
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].device, "/dev/sr0");
  EXPECT_EQ(drives[0].name, "HL-DT-ST DVDRAM GH24NSD1");
  EXPECT_EQ(drives[0].mount_point, "");
  EXPECT_EQ(drives[1].block_name, "sr2");
  EXPECT_EQ(drives[1].name, "Odd:Co, (x)");  // a vendor alone
  EXPECT_EQ(drives[1].mount_point, "/media/kiosk/SONGS 2024");
  EXPECT_EQ(drives[2].device, "/dev/sr10");
  // sr10 has neither a vendor nor a model file; its device folder is enough to list it, with an
  // empty name.
  EXPECT_EQ(drives[2].name, "");
  EXPECT_EQ(drives[2].mount_point, "/media/odd)name");

  EXPECT_TRUE(platform::ListOpticalDrives(dir.Join("nothing"), "/dev", Mounts()).empty());
}

TEST_F(OpticalDrivesTest, ToolListsNothingOnThisMachine) {
  // Without --sysfs the tool looks at the real machine, where a drive would change the output.
  if (platform::DefaultEnv()->Exists("/sys/class/block/sr0")) GTEST_SKIP() << "this machine has an optical drive";
  std::string output;
  EXPECT_EQ(RunTool({"-list"}, &output), 0);
  EXPECT_EQ(output, "");
  // A well-formed command for a missing drive exits with 1; a bad command line exits with 2.
  EXPECT_EQ(RunTool({"-drive", "0", "-inject"}, &output), 1);
  EXPECT_NE(output.find("there is no drive 0"), std::string::npos) << output;
}

TEST_F(OpticalDrivesTest, ToolLinesCarryOnlyWhatTheClientCanCut) {
  std::string output;
  // The device nodes do not exist: the drives cannot be asked, and only a
  // mounted disc counts as in.
  ASSERT_EQ(RunTool({"-list", "--sysfs", dir.path(), "--mounts", dir.Join("mounts")}, &output), 0);
  // The number is the position in the list, so sr10 is Recorder 2. "Odd:Co, (x)" loses its
  // dividing characters, a nameless drive gets a general name, and the mount point with a
  // parenthesis is left out as "()".
  EXPECT_EQ(output,
            "Recorder 0:HL-DT-ST DVDRAM GH24NSD1, /dev/sr0 [unknown]\n"
            "Recorder 1:Odd Co x, /dev/sr2 [disc] (/media/kiosk/SONGS 2024)\n"
            "Recorder 2:Optical drive, /dev/sr10 [disc] ()\n");
}

TEST_F(OpticalDrivesTest, ToolRefusesBadCommandLines) {
  // In order: no arguments, an action without a drive, a drive without an action, a drive that is
  // no number, two actions at once, and an option in the wrong case.
  const std::vector<std::vector<std::string>> bad = {
      {}, {"-inject"}, {"-drive", "0"}, {"-drive", "x", "-inject"}, {"-list", "-drive", "0", "-inject"}, {"-List"}};
  for (const auto& args : bad) {
    std::string output;
    EXPECT_EQ(RunTool(args, &output), 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(output.find("usage:"), std::string::npos);
  }
}

}  // namespace
