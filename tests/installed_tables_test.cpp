// The phonetic tables a fresh data folder is given from the installed data
// folder, and the tables a data folder already has kept as they are.
#include "shell/installed_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/env.h"
#include "tests/support/shell_sandbox.h"

namespace {

// Stages table files with Install and Put, runs ProvideInstalledTables, then checks the number of
// tables it says it copied, the bytes in the data folder and the log. Staging has to come before
// the call, since the copying happens during it. gtest builds a new fixture, and so a new sandbox
// object, for each test.
class InstalledTablesTest : public ::testing::Test {
 protected:
  // Creates the parent folder first, taken as the path up to its last slash. A failed ASSERT
  // leaves only this helper: the test is marked failed but runs on.
  void Put(const std::string& path, const std::string& bytes) {
    platform::Env* env = platform::DefaultEnv();
    ASSERT_TRUE(env->CreateFolder(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(env->WriteFileAtomic(path, bytes));
  }
  void Install(const std::string& name, const std::string& bytes) {
    Put(sandbox.installed_data_folder() + "/" + name, bytes);
  }
  std::string Data(const std::string& name) {
    std::string bytes;
    platform::DefaultEnv()->ReadFile(sandbox.dir().Join("data/" + name), &bytes);
    return bytes;
  }

  test_support::ShellSandbox sandbox;
};

TEST_F(InstalledTablesTest, AnEmptyDataFolderGetsBothTables) {
  Install("dict-zi.js", "dict[0x4e00]=\"yī\";\n");
  Install("cjst.js", "var cjst = {\n");

  EXPECT_EQ(ProvideInstalledTables(), 2);
  EXPECT_EQ(Data("dict-zi.js"), "dict[0x4e00]=\"yī\";\n");
  EXPECT_EQ(Data("cjst.js"), "var cjst = {\n");
  EXPECT_NE(sandbox.LogText().find("Phonetic tables: dict-zi.js copied from " + sandbox.installed_data_folder()),
            std::string::npos);

  // A second start finds them there and copies nothing.
  EXPECT_EQ(ProvideInstalledTables(), 0);
}

TEST_F(InstalledTablesTest, TheVenuesOwnTableStaysAndOnlyTheMissingOneIsCopied) {
  Install("dict-zi.js", "installed dict");
  Install("cjst.js", "installed cjst");
  // Differs from the installed text, so an overwrite would show in the bytes as well as in the
  // count.
  Put(sandbox.dir().Join("data/cjst.js"), "the venue's cjst");

  EXPECT_EQ(ProvideInstalledTables(), 1);
  EXPECT_EQ(Data("dict-zi.js"), "installed dict");
  EXPECT_EQ(Data("cjst.js"), "the venue's cjst");
}

TEST_F(InstalledTablesTest, ATableInNeitherFolderIsLoggedAsMissing) {
  Install("cjst.js", "installed cjst");

  // The 1 is cjst.js: a table with no source does not stop the other from being copied.
  EXPECT_EQ(ProvideInstalledTables(), 1);
  // Asks Exists, as Data does not report whether the read succeeded.
  EXPECT_FALSE(platform::DefaultEnv()->Exists(sandbox.dir().Join("data/dict-zi.js")));
  EXPECT_NE(sandbox.LogText().find("Phonetic tables: dict-zi.js is in neither the data folder nor " +
                                   sandbox.installed_data_folder()),
            std::string::npos)
      << sandbox.LogText();
}

}  // namespace
