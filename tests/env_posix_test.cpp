/*
 * Runs the shared environment contract on the real POSIX implementation in a temporary folder,
 * then tests behaviour that needs a real kernel: size limits, symbolic links, FIFOs, environment
 * variables and the clock. The tests work on the one DefaultEnv, mostly in a TempDir of their own.
 * Some change state of the whole process, namely the file size limit, a signal's handling and
 * HOME, and put it back so that later tests in the same run are not affected.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/env.h"
#include "platform/env_fake.h"
#include "tests/support/env_contract.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::DefaultEnv;
using platform::Env;

// What the contract suite asks of an implementation: an Env and a folder to work in. The Env is
// shared and not owned here, while the folder belongs to this object and lasts as long as it does.
struct PosixEnvTraits {
  platform::Env* env() { return DefaultEnv(); }
  std::string root() { return dir.path(); }
  test_support::TempDir dir;
};

}  // namespace

namespace test_support {
// GoogleTest needs this in the namespace where the suite was registered, which is why the unnamed
// namespace is closed before it and opened again after.
INSTANTIATE_TYPED_TEST_SUITE_P(Posix, EnvContractTest, ::testing::Types<PosixEnvTraits>);
}  // namespace test_support

namespace {

// Keeps the order that ListFolder gives. The comparisons below rely on it being by name, "inner"
// before "precious".
std::vector<std::string> Names(const std::string& folder) {
  std::vector<platform::DirEntry> entries;
  std::vector<std::string> names;
  DefaultEnv()->ListFolder(folder, &entries);
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

TEST(PosixEnvTest, FailedWriteKeepsOldContentAndLeavesNoTemp) {
  test_support::TempDir dir;
  Env* env = DefaultEnv();
  const std::string file = dir.Join("serverlist.txt");
  ASSERT_TRUE(env->WriteFileAtomic(file, "old"));

  // A file size limit makes the write of the temporary file fail for real
  // (EFBIG), even for root.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore = {}, previous = {};
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with EFBIG, so this must come before the limit is lowered.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit small = saved;
  // Only the soft limit drops, to 16 bytes against a content of 1000. The hard limit stays, so the
  // old value can be set again without privileges.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = env->WriteFileAtomic(file, std::string(1000, 'x'));
  // Restored before the first check, as the limit would also cut short a report written to a file,
  // and before the signal, so that SIGXFSZ is never deadly while the limit is small.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(ok);
  std::string bytes;
  EXPECT_TRUE(env->ReadFile(file, &bytes));
  EXPECT_EQ(bytes, "old");
  // Listing the whole folder finds a leftover temporary file whatever its name.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"serverlist.txt"});
}

TEST(PosixEnvTest, DeleteFolderTreeRemovesLinksWithoutFollowing) {
  test_support::TempDir dir;
  Env* env = DefaultEnv();
  ASSERT_TRUE(env->CreateFolder(dir.Join("outside/inner")));
  ASSERT_TRUE(env->WriteFileAtomic(dir.Join("outside/precious"), "p"));
  ASSERT_TRUE(env->WriteFileAtomic(dir.Join("outside/inner/also"), "a"));
  ASSERT_TRUE(env->CreateFolder(dir.Join("tree/sub")));
  // Links at three places: to a folder deep in the tree, to a file, and one that is itself the
  // path to delete.
  ASSERT_EQ(symlink(dir.Join("outside").c_str(), dir.Join("tree/sub/to_folder").c_str()), 0);
  ASSERT_EQ(symlink(dir.Join("outside/precious").c_str(), dir.Join("tree/to_file").c_str()), 0);
  ASSERT_EQ(symlink(dir.Join("outside").c_str(), dir.Join("top_link").c_str()), 0);

  EXPECT_TRUE(env->DeleteFolderTree(dir.Join("tree"), false));
  EXPECT_TRUE(Names(dir.Join("tree")).empty());
  // A link standing for the folder itself: emptying would mean following it.
  EXPECT_FALSE(env->DeleteFolderTree(dir.Join("top_link"), false));
  // With a trailing slash, path lookup goes through the link to "outside". The call must still
  // remove the link itself, which the listings of "outside" below confirm.
  EXPECT_TRUE(env->DeleteFolderTree(dir.Join("top_link/"), true));
  EXPECT_FALSE(env->Exists(dir.Join("top_link")));

  EXPECT_EQ(Names(dir.Join("outside")), (std::vector<std::string>{"inner", "precious"}));
  EXPECT_EQ(Names(dir.Join("outside/inner")), std::vector<std::string>{"also"});
  EXPECT_TRUE(env->DeleteFolderTree(dir.Join("tree"), true));
  EXPECT_FALSE(env->Exists(dir.Join("tree")));
}

// The directory entry itself is of type link, so is_folder has to come from the target. Index 0 is
// "link" because it sorts before "real".
TEST(PosixEnvTest, ListFolderShowsALinkToAFolderAsAFolder) {
  test_support::TempDir dir;
  Env* env = DefaultEnv();
  ASSERT_TRUE(env->CreateFolder(dir.Join("real")));
  ASSERT_EQ(symlink(dir.Join("real").c_str(), dir.Join("link").c_str()), 0);
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(env->ListFolder(dir.path(), &entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "link");
  EXPECT_TRUE(entries[0].is_folder);
}

TEST(PosixEnvTest, ReadRegularFileNeitherBlocksNorFollowsNorReadsTooMuch) {
  test_support::TempDir dir;
  Env* env = DefaultEnv();
  const std::string fifo = dir.Join("fifo"), link = dir.Join("link"), sparse = dir.Join("sparse");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(env->WriteFileAtomic(dir.Join("real"), "text"));
  ASSERT_EQ(::symlink(dir.Join("real").c_str(), link.c_str()), 0);
  ASSERT_TRUE(env->WriteFileAtomic(sparse, "x"));
  // Grows the file to 1 GiB without storing that much data, far above the 65536 bytes allowed
  // below.
  ASSERT_EQ(::truncate(sparse.c_str(), 1 << 30), 0);
  std::string bytes;
  // Each path is refused for its own reason: a FIFO without a writer, an endless device, a link to
  // a good file, and a regular file that is too large.
  for (const std::string& path : {fifo, std::string("/dev/zero"), link, sparse}) {
    EXPECT_FALSE(env->ReadRegularFile(path, 64 * 1024, &bytes)) << path;  // a FIFO would block here
  }
  EXPECT_TRUE(env->ReadRegularFile(dir.Join("real"), 64 * 1024, &bytes));
  // RealPath follows the link to the file it names.
  EXPECT_EQ(env->RealPath(link), env->RealPath(dir.Join("real")));
  EXPECT_EQ(env->RealPath(link).find("/link"), std::string::npos);
}

TEST(PosixEnvTest, LargeBufferedWritesReachTheFile) {
  test_support::TempDir dir;
  Env* env = DefaultEnv();
  std::string expected;
  {
    // The inner scope ends f before the file is read back, so bytes still buffered must be written
    // out by then.
    auto f = env->OpenFile(dir.Join("big"), platform::OpenMode::kWrite);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 20000; ++i) {
      std::string line = "line " + std::to_string(i) + "\n";
      ASSERT_TRUE(f->Write(line));
      expected += line;
    }
    ASSERT_TRUE(f->Write(std::string(200000, 'z')));  // larger than the buffer
    expected += std::string(200000, 'z');
    // Tell has to count buffered bytes too. The lines make 208890 bytes and the block 200000, so
    // it gives 408890.
    EXPECT_EQ(f->Tell(), static_cast<std::int64_t>(expected.size()));
  }
  std::string bytes;
  ASSERT_TRUE(env->ReadFile(dir.Join("big"), &bytes));
  EXPECT_EQ(bytes, expected);
}

TEST(PosixEnvTest, EnvironmentAndFolders) {
  Env* env = DefaultEnv();
  setenv("CUEPAD_PLAT_TEST_VAR", "value", 1);
  EXPECT_EQ(env->GetEnvVar("CUEPAD_PLAT_TEST_VAR"), "value");
  unsetenv("CUEPAD_PLAT_TEST_VAR");
  EXPECT_EQ(env->GetEnvVar("CUEPAD_PLAT_TEST_VAR"), "");

  const char* home = getenv("HOME");
  // Copied because the setenv below may invalidate the pointer from getenv. If HOME was not set at
  // first, it is left unset at the end.
  std::string saved = home != nullptr ? home : "";
  setenv("HOME", "/home/kiosk", 1);
  EXPECT_EQ(env->HomeFolder(), "/home/kiosk");
  unsetenv("HOME");
  EXPECT_FALSE(env->HomeFolder().empty());  // from the password database
  if (home != nullptr) setenv("HOME", saved.c_str(), 1);

  std::string exe_folder = env->ExecutableFolder();
  // Relies on the test binary being named env_posix_test.
  EXPECT_TRUE(env->Exists(exe_folder + "/env_posix_test")) << exe_folder;
  EXPECT_NE(exe_folder.back(), '/');
}

TEST(PosixEnvTest, ClockAndLocalTime) {
  Env* env = DefaultEnv();
  std::uint32_t before = env->TimeGetTime();
  env->SleepMs(20);
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 gives 32. The
  // wide upper bound leaves room for a busy machine.
  std::uint32_t elapsed = env->TimeGetTime() - before;
  EXPECT_GE(elapsed, 20u);
  EXPECT_LT(elapsed, 5000u);

  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  platform::LocalTime t = env->GetLocalTime();
  // tm_year counts from 1900, while LocalTime holds the full year; its month runs from 1, not from
  // 0 as tm_mon does.
  EXPECT_EQ(t.year, static_cast<unsigned>(tm.tm_year + 1900));
  EXPECT_GE(t.month, 1u);
  EXPECT_LE(t.month, 12u);
  EXPECT_GE(t.day, 1u);
  EXPECT_LT(t.milliseconds, 1000u);
}

TEST(PosixEnvTest, CurrentEnvCanBeReplacedForAScope) {
  EXPECT_EQ(platform::CurrentEnv(), DefaultEnv());
  // Declared outside the scope so that it outlives the ScopedEnv pointing to it.
  platform::FakeEnv fake;
  {
    platform::ScopedEnv scoped(&fake);
    EXPECT_EQ(platform::CurrentEnv(), &fake);
  }
  EXPECT_EQ(platform::CurrentEnv(), DefaultEnv());
}

}  // namespace
