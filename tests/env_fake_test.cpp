/*
 * Exercises the in-memory environment in two ways: through the contract suite shared with the real
 * one, and through tests of what only the fake offers, such as a settable clock, injected faults
 * and read-only paths. Each test builds its own FakeEnv, so files, variables and time never leak
 * between them. The last test shares one instance between three threads.
 */
#include "platform/env_fake.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/env_contract.h"

namespace {

using platform::FakeEnv;
using platform::OpenMode;

struct FakeEnvTraits {
  // The root is made here so that the shared suite finds an existing folder to work in.
  FakeEnvTraits() { fake.CreateFolder("/work/root"); }
  platform::Env* env() { return &fake; }
  std::string root() { return "/work/root"; }
  FakeEnv fake;
};

}  // namespace

namespace test_support {
// The instantiation stands in the suite's own namespace, as GoogleTest requires, which is why the
// anonymous namespace is closed and reopened around it.
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, EnvContractTest, ::testing::Types<FakeEnvTraits>);
}  // namespace test_support

namespace {

TEST(FakeEnvTest, PathsAreNormalised) {
  FakeEnv env;
  ASSERT_TRUE(env.SetFile("/a//b/./c/../file.txt", "x"));
  EXPECT_TRUE(env.Exists("/a/b/file.txt"));
  EXPECT_TRUE(env.Exists("a/b/file.txt"));
  EXPECT_TRUE(env.IsFolder("/a/b/"));
  // A ".." at the root has nothing to climb to and is dropped.
  EXPECT_EQ(FakeEnv::Normalize("/../x//y/"), "/x/y");
  // SetFile created the parent folders by itself, and they are listed too. "/a/b/c" is absent
  // because the path was normalised first.
  EXPECT_EQ(env.AllPaths(), (std::vector<std::string>{"/a", "/a/b", "/a/b/file.txt"}));
}

TEST(FakeEnvTest, ClockWrapsAndSleepAdvancesIt) {
  FakeEnv env;
  env.SetTime(0xFFFFFF00u);
  std::uint32_t start = env.TimeGetTime();
  env.Advance(0x180);
  // 0xFFFFFF00 + 0x180 is 0x100000080, of which 32 bits keep 0x80.
  EXPECT_EQ(env.TimeGetTime(), 0x80u);
  EXPECT_EQ(env.TimeGetTime() - start, 0x180u);  // unsigned difference survives the wrap
  env.SleepMs(20);
  // Sleeping moves the fake clock at once: 0x80 + 20 is 0x94.
  EXPECT_EQ(env.TimeGetTime(), 0x94u);
}

TEST(FakeEnvTest, LocalTimeMovesWithTheClock) {
  FakeEnv env;
  env.SetLocalTime({2023, 12, 31, 23, 59, 59, 990});
  // 990 + 25 ms is 1015 ms, so 15 ms remain and the carry runs through second, minute, hour, day
  // and month into the year.
  env.Advance(25);
  platform::LocalTime t = env.GetLocalTime();
  EXPECT_EQ(t.year, 2024u);
  EXPECT_EQ(t.month, 1u);
  EXPECT_EQ(t.day, 1u);
  EXPECT_EQ(t.hour, 0u);
  EXPECT_EQ(t.second, 0u);
  EXPECT_EQ(t.milliseconds, 15u);
}

TEST(FakeEnvTest, EnvironmentAndFolders) {
  FakeEnv env;
  EXPECT_EQ(env.GetEnvVar("CUEPAD_DATA_DIR"), "");
  env.SetEnvVar("CUEPAD_DATA_DIR", "/data");
  EXPECT_EQ(env.GetEnvVar("CUEPAD_DATA_DIR"), "/data");
  env.UnsetEnvVar("CUEPAD_DATA_DIR");
  EXPECT_EQ(env.GetEnvVar("CUEPAD_DATA_DIR"), "");
  EXPECT_EQ(env.HomeFolder(), "/home/user");
  env.SetEnvVar("HOME", "/home/kiosk");
  EXPECT_EQ(env.HomeFolder(), "/home/kiosk");
  env.SetExecutableFolder("/opt/cuepad");
  EXPECT_EQ(env.ExecutableFolder(), "/opt/cuepad");
}

TEST(FakeEnvTest, FailedWritesKeepTheOldContent) {
  FakeEnv env;
  ASSERT_TRUE(env.SetFile("/cfg/a.ini", "old"));
  // The fault is set on the folder and covers the files beneath it.
  env.FailWrites("/cfg");
  EXPECT_FALSE(env.WriteFileAtomic("/cfg/a.ini", "new"));
  auto f = env.OpenFile("/cfg/a.ini", OpenMode::kAppend);
  ASSERT_NE(f, nullptr);  // opening works, writing bytes does not (a full disk)
  EXPECT_FALSE(f->Write("more"));
  std::string bytes;
  EXPECT_TRUE(env.ReadFile("/cfg/a.ini", &bytes));
  EXPECT_EQ(bytes, "old");
  env.ClearFaults();
  // The handle opened during the fault works again, so the fault is checked at each write and not
  // fixed at opening.
  EXPECT_TRUE(f->Write("more"));
}

TEST(FakeEnvTest, ReadOnlyAndUnreadablePaths) {
  FakeEnv env;
  ASSERT_TRUE(env.SetFile("/ro/keep.txt", "k"));
  ASSERT_TRUE(env.SetFile("/tree/ro/locked", "l"));
  ASSERT_TRUE(env.SetFile("/tree/free", "f"));
  env.SetReadOnly("/ro", true);
  // Only the file is locked, yet its parent folders must stay as well, since they are not empty.
  // "/tree/free" does go.
  env.SetReadOnly("/tree/ro/locked", true);
  EXPECT_EQ(env.OpenFile("/ro/keep.txt", OpenMode::kWrite), nullptr);
  EXPECT_NE(env.OpenFile("/ro/keep.txt", OpenMode::kRead), nullptr);
  EXPECT_FALSE(env.WriteFileAtomic("/ro/new.txt", "x"));
  EXPECT_FALSE(env.DeleteFile("/ro/keep.txt"));
  EXPECT_FALSE(env.Rename("/ro/keep.txt", "/moved"));
  EXPECT_FALSE(env.CreateFolder("/ro/sub"));
  // The tree is emptied as far as it can be, and reports the rest.
  EXPECT_FALSE(env.DeleteFolderTree("/tree", true));
  EXPECT_EQ(env.AllPaths(), (std::vector<std::string>{"/ro", "/ro/keep.txt", "/tree", "/tree/ro", "/tree/ro/locked"}));

  env.FailReads("/ro/keep.txt");
  std::string bytes;
  EXPECT_FALSE(env.ReadFile("/ro/keep.txt", &bytes));
  EXPECT_EQ(env.OpenFile("/ro/keep.txt", OpenMode::kRead), nullptr);
}

TEST(FakeEnvTest, OpenHandleOutlivesDeleteAndReplace) {
  FakeEnv env;
  ASSERT_TRUE(env.SetFile("/f", "first"));
  auto f = env.OpenFile("/f", OpenMode::kRead);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(env.WriteFileAtomic("/f", "second"));
  ASSERT_TRUE(env.DeleteFile("/f"));
  char buf[8];
  // The handle still reads the content it was opened on: 5 bytes, although the buffer holds 8.
  ASSERT_EQ(f->Read(buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "first");
}

TEST(FakeEnvTest, SeekPastTheEndLeavesAHoleOfZeros) {
  FakeEnv env;
  auto f = env.OpenFile("/h", OpenMode::kWrite);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Seek(3, platform::SeekOrigin::kBegin), 3);
  EXPECT_TRUE(f->Write("x"));
  std::string bytes;
  EXPECT_TRUE(env.GetFile("/h", &bytes));
  // The length is given because the literal would otherwise end at its first zero byte.
  EXPECT_EQ(bytes, std::string("\0\0\0x", 4));
}

TEST(FakeEnvTest, TwoThreadsShareOneFakeEnv) {
  FakeEnv env;
  constexpr int kLines = 2000;
  auto writer = [&env](const char* line) {
    auto f = env.OpenFile("/log.txt", OpenMode::kAppend);
    for (int i = 0; i < kLines; ++i) {
      f->Write(line);
      env.Advance(1);
    }
  };
  std::thread a(writer, "aaaa\n");
  std::thread b(writer, "bbbb\n");
  for (int i = 0; i < kLines; ++i) {
    std::string bytes;
    // The result is ignored because the file may not exist yet; the read is there to overlap with
    // the writers.
    env.ReadFile("/log.txt", &bytes);
  }
  a.join();
  b.join();
  // Two writers of 2000 lines of 5 bytes make 20000 bytes. One lost append or clock step would
  // show in these two totals.
  EXPECT_EQ(env.FileSize("/log.txt"), 2 * kLines * 5);
  EXPECT_EQ(env.TimeGetTime(), static_cast<std::uint32_t>(2 * kLines));
}

}  // namespace
