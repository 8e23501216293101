// Unpacking the player's archive: bombs and giants stop at the limits, a
// good archive unpacks the same on one thread or many, and the temp folder
// is replaced only by a complete unpack, even when the process is killed
// half way.
#include "catalogue/unzip_folder.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/work_threads.h"
#include "platform/env.h"
#include "shell/leftover_files.h"
#include "tests/support/shell_sandbox.h"

namespace {

struct ZipEntry {
  std::string name;
  std::string body;
  int method = Z_DEFLATED;  // or 0: stored
};

void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile z = zipOpen(path.c_str(), 0);
  ASSERT_NE(z, nullptr);
  for (const ZipEntry& e : entries) {
    ASSERT_EQ(zipOpenNewFileInZip(z, e.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, e.method,
                                  e.method == 0 ? 0 : 1),
              ZIP_OK);
    for (std::size_t at = 0; at < e.body.size(); at += 1 << 20) {
      const std::size_t n = std::min<std::size_t>(1 << 20, e.body.size() - at);
      ASSERT_EQ(zipWriteInFileInZip(z, e.body.data() + at, static_cast<unsigned>(n)), ZIP_OK);
    }
    zipCloseFileInZip(z);
  }
  zipClose(z, nullptr);
}

std::string Read(const std::string& path) {
  std::string bytes;
  return platform::CurrentEnv()->ReadFile(path, &bytes) ? bytes : "<missing>";
}

// Bytes that do not repeat, so they are not squeezed to nothing.
std::string Noise(std::size_t n, unsigned seed) {
  std::string out(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return out;
}

class UnzipTest : public ::testing::Test {
 protected:
  void TearDown() override { SetWorkThreadLimit(0); }
  std::string Data(const std::string& name) { return DataFolder(name); }
  // The temp folder with one file of the previous catalogue.
  std::string OldTemp() {
    const std::string temp = TempIndexFolder();
    platform::CurrentEnv()->CreateFolder(temp);
    platform::CurrentEnv()->WriteFileAtomic(JoinPath(temp, "all_index.txt"), "old catalogue");
    return temp;
  }

  test_support::ShellSandbox box_;
};

TEST_F(UnzipTest, BombsAndGiantsStopAtTheLimits) {
  const UnpackLimits limits{1 << 20, 3 << 20, 50};
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
  };
  std::vector<ZipEntry> many, six;
  for (int i = 0; i < 51; ++i) many.push_back({"f" + std::to_string(i), "x"});
  for (int i = 0; i < 6; ++i) six.push_back({"e" + std::to_string(i), std::string(900 << 10, 'a')});
  const Case cases[] = {
      {"an entry that inflates far beyond the entry limit", {{"all_index.txt", std::string(64 << 20, '\0')}}},
      {"entries that together pass the total", six},
      {"more entries than the limit", many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeZip(Data("bomb.zip"), c.entries);
    const std::string temp = OldTemp();
    const UnzipResult r = UnpackIndexArchive(Data("bomb.zip"), temp, limits);
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.over_limit);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.bytes, 0);  // refused from the stated sizes before writing
    EXPECT_EQ(Read(JoinPath(temp, "all_index.txt")), "old catalogue");
    EXPECT_FALSE(platform::CurrentEnv()->Exists(IndexUnpackStagingFolder(temp)));
  }
}

// An archive whose directory states a wrong size for an entry: smaller, and
// the entry stops at its stated size (the limits were checked against it);
// larger, and it comes out short. Either way it fails, stored or deflated,
// and the old files stay.
TEST_F(UnzipTest, AStatedSizeThatLiesIsCaught) {
  struct Case {
    const char* what;
    int method;
    std::uint32_t stated;
  };
  const Case cases[] = {
      {"deflated, stated smaller", Z_DEFLATED, 16},
      {"deflated, stated larger", Z_DEFLATED, 9 << 20},
      {"stored, stated smaller", 0, 16},
      {"stored, stated larger", 0, 9 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeZip(Data("liar.zip"), {{"all_index.txt", std::string(8 << 20, 'z'), c.method}});
    std::string bytes = Read(Data("liar.zip"));
    const std::size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    std::memcpy(&bytes[central + 24], &c.stated, 4);  // the uncompressed size (little-endian host)
    ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(Data("liar.zip"), bytes));
    const std::string temp = OldTemp();
    const UnzipResult r = UnpackIndexArchive(Data("liar.zip"), temp, UnpackLimits{1 << 30, 1 << 30, 10});
    EXPECT_FALSE(r.ok());
    EXPECT_LE(r.bytes, c.stated);
    EXPECT_EQ(Read(JoinPath(temp, "all_index.txt")), "old catalogue");
    EXPECT_FALSE(platform::CurrentEnv()->Exists(IndexUnpackStagingFolder(temp)));
  }
}

TEST_F(UnzipTest, ManyEntriesUnpackTheSameOnOneThreadOrMany) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 12; ++i) {
    entries.push_back({"sub/f" + std::to_string(i) + ".txt", Noise(static_cast<std::size_t>(i) * 300000 + 7, i)});
  }
  entries.push_back({"empty.txt", ""});
  entries.push_back({"stored.txt", Noise(70000, 99), 0});
  entries.push_back({"stored-empty.txt", "", 0});
  MakeZip(Data("good.zip"), entries);
  for (unsigned threads : {1u, 4u}) {
    SetWorkThreadLimit(threads);
    const std::string temp = OldTemp();
    const UnzipResult r = UnpackIndexArchive(Data("good.zip"), temp, CurrentUnpackLimits());
    ASSERT_TRUE(r.ok()) << threads;
    EXPECT_EQ(r.written, 15);
    for (const ZipEntry& e : entries) EXPECT_EQ(Read(JoinPath(temp, e.name)), e.body) << e.name;
    // The folder was replaced, not added to.
    EXPECT_FALSE(platform::CurrentEnv()->Exists(JoinPath(temp, "all_index.txt")));
    EXPECT_FALSE(platform::CurrentEnv()->Exists(IndexUnpackStagingFolder(temp)));
    EXPECT_FALSE(platform::CurrentEnv()->Exists(IndexUnpackRetiredFolder(temp)));
  }
}

TEST_F(UnzipTest, ABrokenArchiveLeavesTheTempFolderAlone) {
  MakeZip(Data("ok.zip"), {{"a.txt", Noise(100000, 1)}, {"b.txt", Noise(100000, 2)}});
  std::string bytes = Read(Data("ok.zip"));
  bytes[bytes.size() / 3] ^= 0x55;  // inside the first entry's data: its CRC fails
  platform::CurrentEnv()->WriteFileAtomic(Data("ok.zip"), bytes);
  const std::string temp = OldTemp();
  EXPECT_FALSE(UnpackIndexArchive(Data("ok.zip"), temp, CurrentUnpackLimits()).ok());
  EXPECT_EQ(Read(JoinPath(temp, "all_index.txt")), "old catalogue");
  platform::CurrentEnv()->WriteFileAtomic(Data("no.zip"), "not a zip");
  EXPECT_FALSE(UnpackIndexArchive(Data("no.zip"), temp, CurrentUnpackLimits()).opened);
  EXPECT_EQ(Read(JoinPath(temp, "all_index.txt")), "old catalogue");
}

// A power cut half way: a child process unpacking is killed; the old index
// files are whole, and the next start sweeps what the cut left.
TEST_F(UnzipTest, AKilledUnpackLeavesTheOldFilesWhole) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 40; ++i) entries.push_back({"f" + std::to_string(i), Noise(4 << 20, i)});
  MakeZip(Data("big.zip"), entries);
  const std::string temp = OldTemp();
  const std::string staging = IndexUnpackStagingFolder(temp);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetWorkThreadLimit(1);
    UnpackIndexArchive(Data("big.zip"), temp, CurrentUnpackLimits());
    _exit(0);
  }
  // Killed once the staging folder holds a file or two.
  for (int i = 0; i < 20000; ++i) {
    std::vector<platform::DirEntry> listed;
    if (platform::CurrentEnv()->ListFolder(staging, &listed) && listed.size() >= 2) break;
    usleep(500);
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the unpack ended before it was killed";
  EXPECT_EQ(Read(JoinPath(temp, "all_index.txt")), "old catalogue");
  EXPECT_TRUE(platform::CurrentEnv()->Exists(staging));
  EXPECT_GE(SweepLeftoverFiles(), 1);
  EXPECT_FALSE(platform::CurrentEnv()->Exists(staging));
  EXPECT_EQ(Read(JoinPath(temp, "all_index.txt")), "old catalogue");
}

TEST(LeftoverFiles, OnlyOurHalfWrittenFilesAreSwept) {
  test_support::ShellSandbox box;
  struct Case {
    const char* name;
    bool leftover;
  };
  const Case cases[] = {
      {"serverlist.txt.tmp-123-4", true},
      {"Cuepad.ini.tmp-9-0", true},
      {"sortable.zip.part", true},
      {"serverlist.txt", false},
      {"notes.tmp-x-1", false},
      {"a.tmp-12-", false},
      {".part", false},
      {"song.tmp-1-2.txt", false},
  };
  platform::Env* env = platform::CurrentEnv();
  for (const Case& c : cases) {
    EXPECT_EQ(IsLeftoverFileName(c.name), c.leftover) << c.name;
    env->WriteFileAtomic(DataFolder(c.name), "x");
  }
  env->CreateFolder(TempIndexFolder());
  env->WriteFileAtomic(JoinPath(TempIndexFolder(), "all_index.txt.tmp-5-5"), "x");
  EXPECT_EQ(SweepLeftoverFiles(), 4);
  for (const Case& c : cases) EXPECT_EQ(env->Exists(DataFolder(c.name)), !c.leftover) << c.name;
  EXPECT_FALSE(env->Exists(JoinPath(TempIndexFolder(), "all_index.txt.tmp-5-5")));
}

}  // namespace
