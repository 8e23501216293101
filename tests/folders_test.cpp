/*
 * Checks how environment variables, the home folder and the executable's folder become the
 * client's folder paths, and which calls create the folder they name. The fixture points a
 * replaceable environment at a temporary folder; a test sets variables in it, asks for a folder
 * and compares the path. Most answers are kept after the first call, so a test that changes a
 * variable midway calls ResetFoldersForTests before it asks again. Where creation matters, the
 * disk is checked as well as the string.
 */
#include "base/folders.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/env.h"
#include "platform/env_fake.h"
#include "tests/support/client_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/var_env.h"

namespace {

using test_support::TempDir;
using test_support::VarEnv;

// Leading separators of either kind are dropped from the name, backslashes inside it become
// slashes, and one slash is put between the parts. An empty name, or one made only of separators,
// gives the folder with its closing slash; an empty folder gives a path from the root, "/x".
TEST(JoinPathTest, OneSeparatorWhateverTheNameStartsWith) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  const Case cases[] = {
      {"/d/", "ipaddress.txt", "/d/ipaddress.txt"},
      {"/d/", "\\ipaddress.txt", "/d/ipaddress.txt"},
      {"/d/", "/ipaddress.txt", "/d/ipaddress.txt"},
      {"/d", "ipaddress.txt", "/d/ipaddress.txt"},
      {"/d", "\\\\/\\ipaddress.txt", "/d/ipaddress.txt"},
      {"/d/", "media\\ListSub.jpg", "/d/media/ListSub.jpg"},
      {"/d/", "\\mixer.txt", "/d/mixer.txt"},
      {"/d", "fonts/NotoSansCJKsc-Regular.otf", "/d/fonts/NotoSansCJKsc-Regular.otf"},
      {"/d", "", "/d/"},
      {"/d/", "\\", "/d/"},
      {"", "x", "/x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << "folder '" << c.folder << "' name '" << c.name << "'";
  }
}

// The order of the members matters: client_env_ takes the address of env_, so it is built after it
// and destroyed before it, and the temporary folder outlives both.
class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    // The default paths lie under the home folder, so with home in the temporary folder they are
    // created there and go with it.
    env_.home = tmp_.Join("home");
    // Drops whatever an earlier test in the same process had worked out.
    ResetFoldersForTests();
  }

  TempDir tmp_;
  VarEnv env_;
  test_support::ScopedClientEnv client_env_{&env_};
};

TEST_F(FoldersTest, DataFolderFromOverrideIsCreatedOnFirstUse) {
  const std::string data = tmp_.Join("data");
  env_.vars["CUEPAD_DATA_DIR"] = data;
  ASSERT_FALSE(platform::DefaultEnv()->Exists(data));

  // Without a name the data folder ends in a slash, while the temp index folder below does not.
  EXPECT_EQ(DataFolder(), data + "/");
  EXPECT_TRUE(platform::DefaultEnv()->IsFolder(data));
  EXPECT_EQ(DataFolder("ipaddress.txt"), data + "/ipaddress.txt");
  EXPECT_EQ(DataFolder("\\ipaddress.txt"), DataFolder("ipaddress.txt"));
  EXPECT_EQ(TempIndexFolder(), data + "/temp");
  EXPECT_FALSE(platform::DefaultEnv()->Exists(data + "/temp"));  // made by the frame, not here
}

// The variable wins over the user-dirs file, and the file over ~/Documents. A line in the file
// counts only if its quoted path is closed and is absolute or starts with $HOME; otherwise the
// default stands.
TEST_F(FoldersTest, DataFolderUnderTheDocumentsFolder) {
  const std::string home = *env_.home;
  struct Case {
    const char* what;
    std::string documents_var;
    std::string user_dirs;  // content of <config>/user-dirs.dirs; empty: no file
    bool config_home_var;   // the file lives under $XDG_CONFIG_HOME, not ~/.config
    std::string documents;
  };
  // The closing slash of "docs/" must not be doubled in the result, and the absolute case has no
  // newline at its end, so a last line without one must still be read.
  const Case cases[] = {
      {"default", "", "", false, home + "/Documents"},
      {"XDG_DOCUMENTS_DIR", tmp_.Join("docs/"), "XDG_DOCUMENTS_DIR=\"$HOME/Ignored\"\n", false, tmp_.Join("docs")},
      {"user-dirs $HOME", "", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       false, home + "/Dokumente"},
      {"user-dirs absolute, XDG_CONFIG_HOME", "", "XDG_DOCUMENTS_DIR=\"" + tmp_.Join("abs docs") + "\"", true,
       tmp_.Join("abs docs")},
      {"user-dirs escaped quote", "", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", false, home + "/My \"Docs\""},
      {"user-dirs relative path ignored", "", "XDG_DOCUMENTS_DIR=\"Docs\"\n", false, home + "/Documents"},
      {"user-dirs unclosed quote ignored", "", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", false, home + "/Documents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env_.vars.clear();
    if (!c.documents_var.empty()) env_.vars["XDG_DOCUMENTS_DIR"] = c.documents_var;
    std::string config = home + "/.config";
    if (c.config_home_var) {
      config = tmp_.Join("xdg config");
      env_.vars["XDG_CONFIG_HOME"] = config;
    }
    // Several cases expect the same ~/Documents, so a folder or user-dirs file left by the case
    // before would let a wrong answer pass. The config folder is removed separately because it may
    // lie outside home.
    platform::DefaultEnv()->DeleteFolderTree(home, true);
    platform::DefaultEnv()->DeleteFolderTree(config, true);
    if (!c.user_dirs.empty()) {
      ASSERT_TRUE(platform::DefaultEnv()->CreateFolder(config));
      ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(config + "/user-dirs.dirs", c.user_dirs));
    }
    ResetFoldersForTests();
    EXPECT_EQ(DataFolder(), c.documents + "/Cuepad Client/");
    EXPECT_TRUE(platform::DefaultEnv()->IsFolder(c.documents + "/Cuepad Client"));
  }
}

TEST_F(FoldersTest, FoldersAreWorkedOutOnce) {
  env_.vars["CUEPAD_DATA_DIR"] = tmp_.Join("first");
  EXPECT_EQ(DataFolder(), tmp_.Join("first/"));
  env_.vars["CUEPAD_DATA_DIR"] = tmp_.Join("second");
  EXPECT_EQ(DataFolder(), tmp_.Join("first/"));
  ResetFoldersForTests();
  EXPECT_EQ(DataFolder(), tmp_.Join("second/"));
}

// Answers are kept for each environment: no reset is made here, yet the fake gets its own paths
// and the first one's answer is back after the block.
TEST_F(FoldersTest, AnotherInstalledEnvHasItsOwnFolders) {
  env_.vars["CUEPAD_DATA_DIR"] = tmp_.Join("real");
  EXPECT_EQ(DataFolder(), tmp_.Join("real/"));
  {
    platform::FakeEnv fake;
    fake.SetEnvVar("CUEPAD_DATA_DIR", "/fake/data");
    // Declared after the fake, so it is undone before the fake is destroyed.
    platform::ScopedEnv scoped(&fake);
    EXPECT_EQ(DataFolder("x.txt"), "/fake/data/x.txt");
    EXPECT_TRUE(fake.IsFolder("/fake/data"));
    fake.SetExecutableFolder("/usr/bin");
    EXPECT_EQ(ProgramFolder(), "/usr/lib/cuepad-client");
  }
  EXPECT_EQ(DataFolder(), tmp_.Join("real/"));
}

TEST_F(FoldersTest, LongPathsAreNeverCut) {
  // Each part of the path stays under the usual 255-byte limit for one name; only the whole is
  // long, over 900 characters with the file name.
  std::string data = tmp_.path();
  while (data.size() < 700) data += "/a-rather-long-folder-name-0123456789";
  env_.vars["CUEPAD_DATA_DIR"] = data;
  const std::string name = std::string(200, 'n') + ".txt";

  EXPECT_EQ(DataFolder(name), data + "/" + name);
  EXPECT_TRUE(platform::DefaultEnv()->IsFolder(data));
  // Written through DataFolder and measured through a path built by hand, so both must name the
  // same file.
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(DataFolder(name), "x"));
  EXPECT_EQ(platform::DefaultEnv()->FileSize(data + "/" + name), 1);
}

// A closing "bin" is replaced by "lib/cuepad-client", and an executable already in that folder
// keeps it. For "/bin" the prefix is empty, which gives "/lib/cuepad-client".
TEST_F(FoldersTest, ProgramFolder) {
  const char* const from_executable[][2] = {
      {"/opt/cuepad/bin", "/opt/cuepad/lib/cuepad-client"},
      {"/opt/cuepad/lib/cuepad-client", "/opt/cuepad/lib/cuepad-client"},
      {"/bin", "/lib/cuepad-client"},
  };
  for (const auto& c : from_executable) {
    ResetFoldersForTests();
    env_.executable_folder = c[0];
    EXPECT_EQ(ProgramFolder(), c[1]) << c[0];
  }
  EXPECT_FALSE(platform::DefaultEnv()->Exists("/opt/cuepad/lib/cuepad-client"));

  ResetFoldersForTests();
  // The override wins over the executable's folder still set by the loop, and loses its closing
  // slashes.
  env_.vars["CUEPAD_PROGRAM_DIR"] = tmp_.Join("prog//");
  EXPECT_EQ(ProgramFolder(), tmp_.Join("prog"));
  EXPECT_FALSE(platform::DefaultEnv()->Exists(tmp_.Join("prog")));
}

// The prefix is the program folder without its last two parts: "/srv/room/lib/cuepad-client/"
// gives "/srv/room", and so "/srv/room/share/cuepad".
TEST_F(FoldersTest, InstalledDataFolderLiesBesideTheProgramFolderUnderTheSamePrefix) {
  struct Case {
    const char* executable_folder;
    const char* program_dir_var;  // CUEPAD_PROGRAM_DIR, "" when unset
    const char* installed;
  };
  const Case cases[] = {
      {"/usr/bin", "", "/usr/share/cuepad"},
      {"/opt/cuepad/lib/cuepad-client", "", "/opt/cuepad/share/cuepad"},
      {"/bin", "", "/share/cuepad"},
      {"/usr/bin", "/srv/room/lib/cuepad-client/", "/srv/room/share/cuepad"},
  };
  for (const Case& c : cases) {
    ResetFoldersForTests();
    env_.executable_folder = c.executable_folder;
    env_.vars["CUEPAD_PROGRAM_DIR"] = c.program_dir_var;
    EXPECT_EQ(InstalledDataFolder(), c.installed) << c.executable_folder << " " << c.program_dir_var;
  }
  // The last case's variables still hold, hence the /srv/room prefix.
  EXPECT_EQ(InstalledDataFolder("\\cjst.js"), "/srv/room/share/cuepad/cjst.js");

  ResetFoldersForTests();
  env_.vars["CUEPAD_SHARE_DIR"] = tmp_.Join("tables/");
  EXPECT_EQ(InstalledDataFolder("dict-zi.js"), tmp_.Join("tables/dict-zi.js"));
  EXPECT_FALSE(platform::DefaultEnv()->Exists(tmp_.Join("tables")));
}

TEST_F(FoldersTest, WindowsDataFolderIsCreatedOnFirstUse) {
  const std::string home = *env_.home;
  EXPECT_EQ(WindowsDataFolder(), home + "/.local/share/Cuepad Client");
  EXPECT_TRUE(platform::DefaultEnv()->IsFolder(home + "/.local/share/Cuepad Client"));

  ResetFoldersForTests();
  env_.vars["XDG_DATA_HOME"] = tmp_.Join("share");
  EXPECT_EQ(WindowsDataFolder("\\x.reg"), tmp_.Join("share/Cuepad Client/x.reg"));
  EXPECT_TRUE(platform::DefaultEnv()->IsFolder(tmp_.Join("share/Cuepad Client")));
}

// No reset stands between the two calls, so the temp folder has to follow TMPDIR as it changes,
// unlike the kept folders.
TEST_F(FoldersTest, UserTempFolder) {
  EXPECT_EQ(UserTempFolder(), "/tmp");
  env_.vars["TMPDIR"] = tmp_.Join("t/");
  EXPECT_EQ(UserTempFolder(), tmp_.Join("t"));
}

// The path is returned even when the folder could not be made, and the failure is not remembered:
// once the blocker is gone, the next call creates the folder without a reset.
TEST_F(FoldersTest, DataFolderThatCannotBeCreatedIsTriedAgain) {
  // A file where a parent folder should be: creation fails, even for root.
  const std::string blocker = tmp_.Join("blocker");
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(blocker, "x"));
  env_.vars["CUEPAD_DATA_DIR"] = blocker + "/data";
  EXPECT_EQ(DataFolder("a.txt"), blocker + "/data/a.txt");
  EXPECT_FALSE(platform::DefaultEnv()->IsFolder(blocker + "/data"));

  ASSERT_TRUE(platform::DefaultEnv()->DeleteFile(blocker));
  DataFolder();
  EXPECT_TRUE(platform::DefaultEnv()->IsFolder(blocker + "/data"));
}

TEST_F(FoldersTest, DeleteFolderTreeKeepsOrRemovesTheTop) {
  platform::Env* env = platform::DefaultEnv();
  const std::string top = tmp_.Join("tree");
  ASSERT_TRUE(env->CreateFolder(top + "/sub/deeper"));
  ASSERT_TRUE(env->WriteFileAtomic(top + "/a.txt", "a"));
  ASSERT_TRUE(env->WriteFileAtomic(top + "/sub/deeper/b.txt", "b"));

  EXPECT_TRUE(DeleteFolderTree(top, false));
  std::vector<platform::DirEntry> entries;
  // The listing itself must succeed, since the entries would also be empty if the top folder were
  // gone.
  ASSERT_TRUE(env->ListFolder(top, &entries));
  EXPECT_TRUE(entries.empty());

  EXPECT_TRUE(DeleteFolderTree(top, true));
  EXPECT_FALSE(env->Exists(top));
}

}  // namespace
