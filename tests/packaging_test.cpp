// What `cmake --install` lays out under a prefix (the tree the Debian packages
// of scripts/package hold), and the installed programs run from there: the
// client started with an empty data folder finds the phonetic tables beside
// its program folder, and the kiosk session starts the client again whenever
// it ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "tests/support/cuepad_client.h"
#include "tests/support/temp_dir.h"

namespace {

// The programs the install holds; named so that the test is built after them:
// cuepad cuepad-catalogue cuepad-playersim cuepad-picturesim tcping cping
// cuepad-recorder cuepad-mixer-page OskToggle.
const char* const kInstalledPrograms[] = {
    "bin/cuepad",
    "bin/cuepad-kiosk",
    "bin/cuepad-catalogue",
    "bin/cuepad-playersim",
    "bin/cuepad-picturesim",
    "lib/cuepad-client/tcping",
    "lib/cuepad-client/cping",
    "lib/cuepad-client/cuepad-recorder",
    "lib/cuepad-client/cuepad-mixer-page",
    "lib/cuepad-client/OskToggle",
    "lib/cuepad-client/curl",
};

class PackagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix = dir.Join("usr");
    std::string output;
    const int code = Run({CUEPAD_CMAKE_COMMAND, "--install", CUEPAD_BINARY_DIR, "--prefix", prefix}, &output);
    ASSERT_EQ(code, 0) << output;
  }

  static int Run(const std::vector<std::string>& argv, std::string* output, int timeout_ms = 60000) {
    auto child = platform::DefaultProcessRunner()->Start(argv);
    if (!child) return -1;
    const int code = test_support::FinishChild(child.get(), output, timeout_ms);
    if (code == -1) child->Kill();
    return code;
  }

  std::string Installed(const std::string& name) const { return prefix + "/" + name; }
  static std::string Read(const std::string& path) {
    std::string bytes;
    platform::DefaultEnv()->ReadFile(path, &bytes);
    return bytes;
  }
  static std::string Source(const std::string& name) { return Read(std::string(CUEPAD_SOURCE_DIR) + "/" + name); }

  test_support::TempDir dir;
  std::string prefix;
};

TEST_F(PackagingTest, TheInstallHoldsTheClientItsProgramFolderTablesUnitDesktopEntryAndSession) {
  platform::Env* env = platform::DefaultEnv();
  for (const char* program : kInstalledPrograms) {
    EXPECT_TRUE(env->Exists(Installed(program))) << program;
    EXPECT_GT(env->FileSize(Installed(program)), 0) << program;
  }
  for (const char* media : {"room.x", "CustomUI.fx"}) {
    EXPECT_TRUE(env->Exists(Installed(std::string("lib/cuepad-client/media/") + media))) << media;
  }

  const std::string dict = Source("third_party/npm/node_modules/pinyin/data/dict-zi.js");
  ASSERT_FALSE(dict.empty()) << "run scripts/setup";
  EXPECT_EQ(Read(Installed("share/cuepad/dict-zi.js")), dict);
  EXPECT_EQ(Read(Installed("share/cuepad/cjst.js")), Source("data/cjst.js"));

  // The unit and the session name the programs where this install put them.
  const std::string unit = Read(Installed("lib/systemd/user/cuepad.service"));
  for (const std::string& line :
       std::vector<std::string>{"Type=notify", "ExecStart=" + prefix + "/bin/cuepad -maximize", "Restart=on-failure",
                                "WatchdogSec=30", "WantedBy=graphical-session.target"}) {
    EXPECT_NE(unit.find("\n" + line + "\n"), std::string::npos) << line << "\n" << unit;
  }
  const std::string session = Read(Installed("share/xsessions/cuepad-kiosk.desktop"));
  EXPECT_NE(session.find("\nExec=" + prefix + "/bin/cuepad-kiosk\n"), std::string::npos) << session;
  const std::string entry = Read(Installed("share/applications/cuepad.desktop"));
  EXPECT_NE(entry.find("\nExec=cuepad -maximize\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
}

TEST_F(PackagingTest, TheInstalledClientGivesAnEmptyDataFolderThePhoneticTables) {
  // No CUEPAD_PROGRAM_DIR: the client finds its folders from where it lies.
  ASSERT_TRUE(test_support::MakeClientFolders(dir.path()));
  std::string output;
  const int code = Run({"/usr/bin/env", "CUEPAD_DATA_DIR=" + dir.Join("data/"),
                        "CUEPAD_CONFIG_DIR=" + dir.Join("config"), "XDG_RUNTIME_DIR=" + dir.Join("run"),
                        Installed("bin/cuepad"), "--headless", "--exit-after", "1", "-iFreshen", "-IP:127.0.0.1"},
                       &output);
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(Read(dir.Join("data/dict-zi.js")), Read(Installed("share/cuepad/dict-zi.js")));
  EXPECT_EQ(Read(dir.Join("data/cjst.js")), Read(Installed("share/cuepad/cjst.js")));
  const std::string log = test_support::ClientLog(dir.path());
  EXPECT_NE(log.find("Phonetic tables: cjst.js copied from " + prefix + "/share/cuepad/cjst.js"), std::string::npos)
      << log;
}

TEST_F(PackagingTest, TheKioskSessionStartsTheClientAgainWheneverItEnds) {
  // A stand-in client that notes its arguments and ends at once.
  const std::string runs = dir.Join("runs.txt");
  const std::string client = dir.Join("client");
  ASSERT_TRUE(platform::DefaultEnv()->WriteFileAtomic(client, "#!/bin/sh\necho \"$@\" >>'" + runs + "'\nexit 1\n"));
  ASSERT_TRUE(platform::DefaultEnv()->MakeOwnerExecutable(client));
  auto session = platform::DefaultProcessRunner()->Start(
      {"/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "CUEPAD_KIOSK_PROGRAM=" + client, "CUEPAD_KIOSK_RESTART_SECONDS=0",
       Installed("bin/cuepad-kiosk")});
  ASSERT_NE(session, nullptr);
  std::string seen;
  for (int waited = 0; waited < 20000 && seen.size() < 3 * std::string("-maximize\n").size(); waited += 50) {
    platform::DefaultEnv()->SleepMs(50);
    seen = Read(runs);
  }
  session->Kill();
  int ignored = 0;
  session->WaitForExit(5000, &ignored);
  EXPECT_EQ(seen.substr(0, 30), "-maximize\n-maximize\n-maximize\n");
}

}  // namespace
