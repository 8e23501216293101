// Updaters on a stick (a folder named as the removable drives) and what the
// client refuses there: unsigned or wrongly signed updaters, version files
// that are devices, FIFOs or huge, and links that lead off the stick. Real
// files; the updater's start goes to the fake process runner.
#include "update/media_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/process_fake.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/update_keys.h"
#include "update/startup_update.h"
#include "update/update_limits.h"
#include "update/web_update.h"

namespace {

constexpr char kUpdater[] = "#!/bin/sh\necho new client\n";
constexpr char kNewer[] = "Cuepad : 1.0.47.0\r\n";

class MediaUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(release.ok());
    ASSERT_TRUE(release.WritePublicKey(sandbox.installed_data_folder() + "/update-keys/release.pem"));
    ASSERT_TRUE(env()->CreateFolder(stick()));
    ASSERT_TRUE(env()->CreateFolder(sandbox.dir().Join("tmp")));
    sandbox.env.vars["CUEPAD_REMOVABLE_DRIVES"] = stick();
    sandbox.env.vars["TMPDIR"] = sandbox.dir().Join("tmp");
  }

  platform::Env* env() { return platform::CurrentEnv(); }
  std::string stick() { return sandbox.dir().Join("stick"); }
  std::string copy() { return sandbox.dir().Join("tmp") + "/cuepad-" + std::to_string(::geteuid()) + "/CuepadUpdate"; }
  void Write(const std::string& path, std::string_view text) {
    ASSERT_TRUE(env()->CreateFolder(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(env()->WriteFileAtomic(path, text));
  }
  std::string Found() {
    std::string path;
    return FindRemovableUpdater({stick()}, &path) ? path : std::string();
  }
  // Runs the drive-arrival check, answering yes; the questions asked.
  int Arrive() {
    int asked = 0;
    RunArrivedDriveUpdate({stick()}, [&asked](const std::u16string&) { return ++asked, true; });
    return asked;
  }

  test_support::ShellSandbox sandbox;
  test_support::UpdateKey release;
  platform::FakeProcessRunner runner;
  platform::ScopedProcessRunner scoped{&runner};
};

TEST_F(MediaUpdateTest, OnlyAnUpdaterSignedByTheInstallationsKeyIsOfferedAndRun) {
  const std::string updater = stick() + "/orvaneupdate/CuepadUpdate";
  test_support::UpdateKey stranger;
  std::string tampered = kUpdater;
  tampered += "rm -rf ~\n";
  const struct {
    const char* what;
    std::string body;
    std::string sig;  // "-": none
    bool runs;
  } cases[] = {
      {"signed", kUpdater, release.Sign(kUpdater), true},
      {"unsigned", kUpdater, "-", false},
      {"signed by another key", kUpdater, stranger.Sign(kUpdater), false},
      {"changed after signing", tampered, release.Sign(kUpdater), false},
  };
  runner.AddLaunchable(copy());
  for (const auto& c : cases) {
    Write(updater, c.body);
    env()->DeleteFile(updater + ".sig");
    if (c.sig != "-") Write(updater + ".sig", c.sig);
    const std::size_t launched = runner.launched().size();
    EXPECT_EQ(Arrive(), c.runs ? 1 : 0) << c.what;  // no question without a valid signature
    EXPECT_EQ(runner.launched().size(), launched + (c.runs ? 1 : 0)) << c.what;
  }
  // What ran is a private copy of the verified bytes, not the stick's file.
  ASSERT_EQ(runner.launched().size(), 1u);
  EXPECT_EQ(runner.launched()[0], std::vector<std::string>{copy()});
  std::string ran;
  ASSERT_TRUE(env()->ReadFile(copy(), &ran));
  EXPECT_EQ(ran, kUpdater);
  EXPECT_NE(sandbox.LogText().find("signature does not verify against the installation's keys: nothing runs"),
            std::string::npos);
  EXPECT_NE(sandbox.LogText().find("has no signature"), std::string::npos);
}

TEST_F(MediaUpdateTest, AVersionFileThatIsNoSmallRegularFileIsRefusedAtOnce) {
  ASSERT_TRUE(release.WriteSigned(stick() + "/orvaneupdate/CuepadUpdate", kUpdater));
  const std::string version_file = stick() + "/orvaneupdate/update.txt";
  const auto quick = [this](const char* what) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Found(), "") << what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << what;
  };
  // A link to a device that never ends (and leads off the stick).
  ASSERT_EQ(::symlink("/dev/zero", version_file.c_str()), 0);
  quick("/dev/zero");
  ASSERT_TRUE(env()->DeleteFile(version_file));
  // A FIFO that nobody writes to.
  ASSERT_EQ(::mkfifo(version_file.c_str(), 0600), 0);
  quick("FIFO");
  ASSERT_TRUE(env()->DeleteFile(version_file));
  // 1 GB of holes, with the version line at its start.
  Write(version_file, kNewer);
  ASSERT_EQ(::truncate(version_file.c_str(), 1 << 30), 0);
  quick("1 GB sparse file");
  EXPECT_NE(sandbox.LogText().find("is not a regular file of at most 65536 bytes: not read"), std::string::npos);

  // At the limit it is read.
  std::string text = kNewer;
  text.resize(kVersionFileMaxBytes, ' ');
  Write(version_file, text);
  EXPECT_EQ(Found(), env()->RealPath(stick()) + "/orvaneupdate/CuepadUpdate");
}

TEST_F(MediaUpdateTest, LinksOffTheStickAreNotFollowed) {
  const std::string elsewhere = sandbox.dir().Join("elsewhere");
  ASSERT_TRUE(release.WriteSigned(elsewhere + "/CuepadUpdate", kUpdater));
  Write(elsewhere + "/update.txt", kNewer);
  runner.AddLaunchable(copy());

  // orvaneupdate/ itself leads off the stick.
  ASSERT_EQ(::symlink(elsewhere.c_str(), (stick() + "/orvaneupdate").c_str()), 0);
  EXPECT_EQ(Found(), "");
  EXPECT_EQ(Arrive(), 0);
  ASSERT_TRUE(env()->DeleteFile(stick() + "/orvaneupdate"));

  // The updater at the root leads off the stick; so does its signature.
  ASSERT_EQ(::symlink((elsewhere + "/CuepadUpdate").c_str(), (stick() + "/CuepadUpdate").c_str()), 0);
  EXPECT_EQ(Found(), "");
  EXPECT_EQ(Arrive(), 0);
  ASSERT_TRUE(env()->DeleteFile(stick() + "/CuepadUpdate"));
  ASSERT_TRUE(release.WriteSigned(stick() + "/CuepadUpdate", kUpdater));
  ASSERT_TRUE(env()->DeleteFile(stick() + "/CuepadUpdate.sig"));
  ASSERT_EQ(::symlink((elsewhere + "/CuepadUpdate.sig").c_str(), (stick() + "/CuepadUpdate.sig").c_str()), 0);
  EXPECT_NE(Found(), "");
  EXPECT_EQ(Arrive(), 0);
  EXPECT_TRUE(runner.launched().empty());
  EXPECT_NE(sandbox.LogText().find("leads out of the drive"), std::string::npos);

  // A link that stays on the stick is followed.
  ASSERT_TRUE(env()->DeleteFile(stick() + "/CuepadUpdate.sig"));
  ASSERT_TRUE(release.WriteSigned(stick() + "/releases/CuepadUpdate", kUpdater));
  ASSERT_EQ(::symlink((stick() + "/releases").c_str(), (stick() + "/orvaneupdate").c_str()), 0);
  EXPECT_EQ(Arrive(), 1);
  EXPECT_EQ(runner.launched().size(), 1u);
}

TEST_F(MediaUpdateTest, AnUpdaterLargerThanUpdateMaxMBIsRefused) {
  ASSERT_TRUE(WriteSetting(settings::kUpdateMaxMB, 1));
  std::string big(std::size_t{1} << 20, '#');
  big += "\n";
  ASSERT_TRUE(release.WriteSigned(stick() + "/CuepadUpdate", big));
  EXPECT_EQ(Arrive(), 0);
  EXPECT_FALSE(env()->Exists(copy()));
  EXPECT_NE(sandbox.LogText().find("is not a regular file of at most 1 MB: nothing runs"), std::string::npos);
}

TEST_F(MediaUpdateTest, ANoLeavesNoCopyAndAnUpdaterThatCannotStartIsTold) {
  ASSERT_TRUE(release.WriteSigned(stick() + "/CuepadUpdate", kUpdater));
  EXPECT_FALSE(RunArrivedDriveUpdate({stick()}, [](const std::u16string&) { return false; }));
  EXPECT_FALSE(env()->Exists(copy()));
  // The fake runner cannot start the copy: the client goes on and says so.
  std::vector<std::u16string> told;
  EXPECT_FALSE(RunArrivedDriveUpdate(
      {stick()}, [](const std::u16string&) { return true; },
      [&told](const std::u16string& text) { told.push_back(text); }));
  EXPECT_EQ(told, std::vector<std::u16string>{kUpdateProgramNotStarted});
}

}  // namespace
