// Version texts, the version files of sticks and players, and the search of
// the removable drives (a fake Env whose mount table marks a stick).
#include <gtest/gtest.h>

#include "platform/drive_watcher.h"
#include "platform/env_fake.h"
#include "tests/support/client_env.h"
#include "update/media_update.h"
#include "update/version_file.h"
#include "update/version_text.h"

namespace {

TEST(UpdateVersionsTest, CompareVersions) {
  const struct {
    std::u16string a, b;
    int expected;
  } cases[] = {
      {u"1.0.46.84", u"1.0.46.83", 1},
      {u"1.2", u"1.2.0.0", 0},
      {u"1,0,5", u"1.0.4", 1},
      {u"1.a", u"1.0", kVersionAInvalid},
      {u"1.0", u"", kVersionBInvalid},
      {u"1.0.46.83", u"1.0.47", -1},
      {u"1..2", u"1.2", 0},                      // empty parts are skipped
      {u"1.2.3.4.5", u"1.0", kVersionAInvalid},  // a fifth part
      {u"1.0", u"x", kVersionBInvalid},
      {u"", u"x", kVersionAInvalid},           // a is judged first
      {u"1.99999999999999999999", u"1.9", 1},  // no overflow
      {u"1.010", u"1.9", 1},                   // 10 > 9, leading zeros aside
      {u" 1.0", u"1.0", kVersionAInvalid},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.expected)
        << std::string(c.a.begin(), c.a.end()) << " vs " << std::string(c.b.begin(), c.b.end());
  }
}

TEST(UpdateVersionsTest, LeadingZeroOrNonDigitCountsAsAbsent) {
  EXPECT_TRUE(VersionTextPresent(u"1.0.47.0"));
  EXPECT_FALSE(VersionTextPresent(u"0.9.0.0"));
  EXPECT_FALSE(VersionTextPresent(u"v1.0"));
  EXPECT_FALSE(VersionTextPresent(u""));
}

class UpdateMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.SetFile("/proc/self/mounts",
                "/dev/sda2 / ext4 rw 0 0\n/dev/sdb1 /media/stick vfat rw 0 0\n/dev/sdc1 /media/second vfat rw 0 0\n");
    env.SetFile("/sys/block/sdb/removable", "1\n");
    env.SetFile("/sys/block/sdc/removable", "1\n");
    env.SetFile("/sys/block/sda/removable", "0\n");
  }
  bool Find(const std::vector<std::string>& drives, std::string* path) { return FindRemovableUpdater(drives, path); }

  platform::FakeEnv env;
  test_support::ScopedClientEnv client_env{&env};
};

TEST_F(UpdateMediaTest, VersionFileReadStickAndPlayerWays) {
  const struct {
    const char* text;
    const char16_t* stick;
    const char16_t* player;
  } cases[] = {
      {"Cuepad : 1.0.47.0\r\n", u"1.0.47.0", u"1.0.47.0"},
      {"cuepad:1.0.47.0\r\n", u"", u"1.0.47.0"},  // lower case, no blank: the player's way only
      {"; Cuepad : 9.0\r\n\r\n  Cuepad : 1.0.50.0  \r\n", u"9.0", u"1.0.50.0"},  // comments count on a stick
      {"Other : 2.0\r\nCUEPAD : 3.0\r\n", u"", u"3.0"},
      {"\xEF\xBB\xBFVersion\r\nCuepad : 1.1\r\n", u"1.1", u"1.1"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(env.SetFile("/v/update.txt", c.text));
    EXPECT_EQ(ReadStickVersionFile("/v/update.txt"), c.stick) << c.text;
    EXPECT_EQ(ReadPlayerVersionFile("/v/update.txt"), c.player) << c.text;
  }
  EXPECT_EQ(ReadStickVersionFile("/v/missing.txt"), u"");
}

TEST_F(UpdateMediaTest, StickSearch) {
  std::string path;
  // The updater in the folder without update.txt: taken without a check.
  env.SetFile("/media/stick/orvaneupdate/CuepadUpdate", "#!/bin/sh\n");
  ASSERT_TRUE(Find({"/media/stick"}, &path));
  EXPECT_EQ(path, "/media/stick/orvaneupdate/CuepadUpdate");

  // update.txt naming the running version: passed over though the updater is there.
  env.SetFile("/media/stick/orvaneupdate/update.txt", "Cuepad : 1.0.46.83\r\n");
  EXPECT_FALSE(Find({"/media/stick"}, &path));
  // 0.9.0.0 counts as absent, so the drive is passed over too.
  env.SetFile("/media/stick/orvaneupdate/update.txt", "Cuepad : 0.9.0.0\r\n");
  EXPECT_FALSE(Find({"/media/stick"}, &path));
  // A player's spelling is no version line on a stick.
  env.SetFile("/media/stick/orvaneupdate/update.txt", "cuepad:1.0.47.0\r\n");
  EXPECT_FALSE(Find({"/media/stick"}, &path));
  // A newer version: taken.
  env.SetFile("/media/stick/orvaneupdate/update.txt", "Cuepad : 1.0.47.0\r\n");
  ASSERT_TRUE(Find({"/media/stick"}, &path));
  EXPECT_EQ(path, "/media/stick/orvaneupdate/CuepadUpdate");
  // Newer, but no updater beside it: nothing to offer.
  env.DeleteFile("/media/stick/orvaneupdate/CuepadUpdate");
  EXPECT_FALSE(Find({"/media/stick"}, &path));

  // The root of the drive, when there is no update.txt; the next drive is searched.
  env.SetFile("/media/second/CuepadUpdate", "#!/bin/sh\n");
  ASSERT_TRUE(Find({"/media/stick", "/media/second"}, &path));
  EXPECT_EQ(path, "/media/second/CuepadUpdate");

  // A drive that is not removable is never searched.
  env.SetFile("/opt/CuepadUpdate", "#!/bin/sh\n");
  EXPECT_FALSE(Find({"/opt", "/"}, &path));
}

}  // namespace
