/*
 * Checks how mounted devices are traced to removable drives: a device path is reduced to its disk
 * name, the mount table is parsed into entries, and a predicate on the disk picks the mount points
 * to keep. The last test runs the whole chain on a fake environment, while the polling test uses
 * the real one.
 */
#include "platform/drive_watcher.h"

#include <gtest/gtest.h>

#include "platform/env_fake.h"

namespace {

TEST(DriveWatcherTest, DiskOfDevice) {
  const std::pair<const char*, const char*> cases[] = {
      {"/dev/sdb1", "sdb"},
      {"/dev/sdb", "sdb"},
      {"/dev/mmcblk0p1", "mmcblk0"},
      {"/dev/nvme0n1p2", "nvme0n1"},
      {"/dev/nvme0n1", "nvme0n1"},
      {"/dev/vda10", "vda"},
      {"tmpfs", ""},
      {"/dev/mapper/x", ""},
      {"//server/share", ""},
  };
  for (const auto& [device, disk] : cases) EXPECT_EQ(platform::DiskOfDevice(device), disk) << device;
}

TEST(DriveWatcherTest, RemovableMountPointsFromTheMountTable) {
  const std::string mounts =
      "/dev/sda2 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/kiosk/USB\\040STICK vfat rw 0 0\n"
      "/dev/mmcblk0p1 /media/card vfat rw 0 0\n"
      "garbage\n";
  const auto entries = platform::ParseMounts(mounts);
  // Only "garbage" is dropped; proc keeps its place, so the stick is entry 2. The table writes a
  // space as octal \040, which the parser decodes.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].mount_point, "/media/kiosk/USB STICK");
  const auto removable = platform::RemovableMountPoints(
      entries, [](const std::string& disk) { return disk == "sdb" || disk == "mmcblk0"; });
  EXPECT_EQ(removable, (std::set<std::string>{"/media/card", "/media/kiosk/USB STICK"}));
}

TEST(DriveWatcherTest, QuietWhenNothingChanged) {
  platform::DriveWatcher watcher;
  ASSERT_TRUE(watcher.Start());
  // The stale entry shows that Poll empties the list even when it returns false.
  std::vector<std::string> arrived{"stale"};
  EXPECT_FALSE(watcher.Poll(&arrived));
  EXPECT_TRUE(arrived.empty());
  EXPECT_FALSE(platform::SysBlockRemovable("../sda"));
}

TEST(DriveWatcherTest, TheOverrideListStandsForTheMountTable) {
  platform::FakeEnv env;
  platform::ScopedEnv scoped(&env);
  env.SetFile("/proc/self/mounts", "/dev/sdb1 /media/stick vfat rw 0 0\n");
  env.SetFile("/sys/block/sdb/removable", "1\n");
  EXPECT_EQ(platform::CurrentRemovableDrives(), (std::set<std::string>{"/media/stick"}));
  // The list is split at colons and the empty piece between the two is skipped. The stick from the
  // mount table no longer appears.
  env.SetEnvVar(platform::kRemovableDrivesVar, "/tmp/a stick::/tmp/b");
  EXPECT_EQ(platform::CurrentRemovableDrives(), (std::set<std::string>{"/tmp/a stick", "/tmp/b"}));
}

}  // namespace
