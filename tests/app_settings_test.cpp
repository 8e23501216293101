/*
 * Checks where the settings files live, what is read when nothing is stored, and that values
 * survive a write and a fresh read. The fixture points the environment at a temporary folder, and
 * ResetAppSettingsForTests drops what the process remembers, which lets one test act as two runs
 * of the program. The client's own settings can be written and moved to another store; the Quillon
 * settings are read once and must stay untouched by the client's writes.
 */
#include "base/app_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/env.h"
#include "platform/profile_store.h"
#include "tests/support/client_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/var_env.h"

namespace {

using test_support::TempDir;
using test_support::VarEnv;

class AppSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    env_.home = tmp_.Join("home");
    env_.vars["CUEPAD_CONFIG_DIR"] = tmp_.Join("config");
    // Comes after the folders are set, so nothing remembered from an earlier test or another
    // folder is used.
    ResetAppSettingsForTests();
  }

  std::string CompanyFolder() { return tmp_.Join("config/Orvane Multimedia Inc."); }

  TempDir tmp_;
  VarEnv env_;
  // Declared after env_, whose address it takes: members are built in this order and destroyed in
  // reverse, so env_ outlives it.
  test_support::ScopedClientEnv client_env_{&env_};
};

TEST_F(AppSettingsTest, SettingsFileFollowsTheConfigFolder) {
  EXPECT_EQ(AppSettingsPath(), CompanyFolder() + "/Cuepad.ini");
  EXPECT_EQ(QuillonSettingsPath(), CompanyFolder() + "/Quillon.ini");
  // Taking the variables away one by one shows their rank: CUEPAD_CONFIG_DIR first, then
  // XDG_CONFIG_HOME, then ".config" under the home folder. No reset is needed between the steps,
  // so the path is worked out anew on each call.
  env_.vars.erase("CUEPAD_CONFIG_DIR");
  env_.vars["XDG_CONFIG_HOME"] = tmp_.Join("xdg");
  EXPECT_EQ(AppSettingsPath(), tmp_.Join("xdg/Orvane Multimedia Inc./Cuepad.ini"));
  env_.vars.erase("XDG_CONFIG_HOME");
  EXPECT_EQ(AppSettingsPath(), tmp_.Join("home/.config/Orvane Multimedia Inc./Cuepad.ini"));
}

TEST_F(AppSettingsTest, DefaultsWhenNothingIsStored) {
  const IntSetting ints[] = {settings::kFrameMaximize, settings::kWindowedStyle, settings::kCapsLock, settings::kAlbum};
  for (const IntSetting& s : ints) EXPECT_EQ(ReadSetting(s), 0) << s.key;
  EXPECT_EQ(ReadSetting(settings::kApplicationLook), 216);
  EXPECT_EQ(ReadSetting(settings::kCodePage), 1252);
  const StringSetting strings[] = {settings::kAddress, settings::kTimestamp, settings::kStrVersion};
  for (const StringSetting& s : strings) EXPECT_EQ(ReadSetting(s), u"") << s.key;
  // Pins the key exactly as it is spelled in the file; with another spelling, values already
  // stored under this one would no longer be found.
  EXPECT_STREQ(settings::kOnKeyboard.key, "onKeyborad");
  EXPECT_STREQ(settings::kApplicationLook.section, "Workspace");
  // Reading creates no file.
  EXPECT_FALSE(platform::DefaultEnv()->Exists(AppSettingsPath()));
}

TEST_F(AppSettingsTest, RoundTripThroughTheFile) {
  EXPECT_TRUE(WriteSetting(settings::kAddress, u"192.168.1.100"));
  EXPECT_TRUE(WriteSetting(settings::kTimestamp, u"Timestamp=5f3a,ListTotal=1200"));
  // Text outside ASCII has to come back unchanged from the file, as does the negative number
  // written below.
  EXPECT_TRUE(WriteSetting(settings::kStrVersion, u"H\u00f4tel \u6771\u4eac"));
  EXPECT_TRUE(WriteSetting(settings::kFrameMaximize, 1));
  EXPECT_TRUE(WriteSetting(settings::kAlbum, -3));
  EXPECT_TRUE(WriteSetting(settings::kLock, 1));
  EXPECT_TRUE(WriteSetting(settings::kOnKeyboard, 2));
  EXPECT_TRUE(WriteSetting(settings::kApplicationLook, 213));
  EXPECT_TRUE(WriteProfileInt("bCapsLock", 1));  // section "Settings" by default

  std::string ini;
  ASSERT_TRUE(platform::DefaultEnv()->ReadFile(CompanyFolder() + "/Cuepad.ini", &ini));
  EXPECT_NE(ini.find("[Settings]"), std::string::npos);
  EXPECT_NE(ini.find("[Workspace]"), std::string::npos);
  EXPECT_NE(ini.find("onKeyborad"), std::string::npos);

  ResetAppSettingsForTests();  // a new process reads the file again
  EXPECT_EQ(ReadSetting(settings::kAddress), u"192.168.1.100");
  // The fallback differs from the stored text, so a value that was not found would show up as
  // "none".
  EXPECT_EQ(GetProfileString("Address", u"none"), u"192.168.1.100");
  EXPECT_EQ(ReadSetting(settings::kTimestamp), u"Timestamp=5f3a,ListTotal=1200");
  EXPECT_EQ(ReadSetting(settings::kStrVersion), u"H\u00f4tel \u6771\u4eac");
  EXPECT_EQ(ReadSetting(settings::kFrameMaximize), 1);
  EXPECT_EQ(ReadSetting(settings::kAlbum), -3);
  EXPECT_EQ(GetProfileInt("Lock", 0), 1);
  EXPECT_EQ(GetProfileInt(kSettingsSection, "onKeyborad", 0), 2);
  EXPECT_EQ(ReadSetting(settings::kApplicationLook), 213);
  // The look was stored under "Workspace", so a search in the default section must return the
  // fallback 7 and not 213.
  EXPECT_EQ(GetProfileInt("ApplicationLook", 7), 7);  // not in "Settings"
  // Written above by its bare key and read here through the setting, which shows that both reach
  // the same entry.
  EXPECT_EQ(ReadSetting(settings::kCapsLock), 1);

  // An empty address is stored as such, not taken for a missing one.
  EXPECT_TRUE(WriteProfileString("Address", u""));
  ResetAppSettingsForTests();
  EXPECT_EQ(GetProfileString("Address", u"none"), u"");
}

TEST_F(AppSettingsTest, ReplacedStoreTakesEveryReadAndWrite) {
  SetAppProfile(platform::NewMemoryProfileStore());
  EXPECT_TRUE(WriteSetting(settings::kWindowedStyle, 1));
  EXPECT_EQ(ReadSetting(settings::kWindowedStyle), 1);
  // The value just read back can't have come from the file, since there is none.
  EXPECT_FALSE(platform::DefaultEnv()->Exists(AppSettingsPath()));

  SetAppProfile(nullptr);  // back to the file
  // The 1 stayed behind in the memory store; the file never received it, so the default returns.
  EXPECT_EQ(ReadSetting(settings::kWindowedStyle), 0);
}

TEST_F(AppSettingsTest, QuillonDefaults) {
  // The temporary folder holds no Quillon file, so both values are the built-in ones.
  EXPECT_EQ(UpdateServerName(), kDefaultUpdateServerName);
  EXPECT_EQ(UpdateServerPort(), u"https");
}

TEST_F(AppSettingsTest, QuillonIsReadOnceAndNeverWritten) {
  platform::Env* env = platform::DefaultEnv();
  // Nothing has written settings yet in this test, so the folder is made before the file is put in
  // it.
  ASSERT_TRUE(env->CreateFolder(CompanyFolder()));
  const std::string quillon = "[Quillon]\nServerName=update.example.test\nServerPort=http\n";
  ASSERT_TRUE(env->WriteFileAtomic(QuillonSettingsPath(), quillon));

  EXPECT_EQ(UpdateServerName(), u"update.example.test");
  EXPECT_EQ(UpdateServerPort(), u"http");

  // Kept for the life of the process, whatever happens to the file.
  ASSERT_TRUE(env->WriteFileAtomic(QuillonSettingsPath(), "[Quillon]\nServerName=other.example.test\n"));
  EXPECT_EQ(UpdateServerName(), u"update.example.test");
  EXPECT_EQ(UpdateServerPort(), u"http");
  // Puts the first bytes back, as both the byte comparison and the last read depend on them.
  ASSERT_TRUE(env->WriteFileAtomic(QuillonSettingsPath(), quillon));

  // Writing the client's own settings leaves the update file alone.
  EXPECT_TRUE(WriteSetting(settings::kAddress, u"localhost"));
  // Uses the update file's own section and key names, yet must land in the client's settings file.
  EXPECT_TRUE(WriteProfileString(kQuillonSection, kServerNameKey, u"written.example.test"));
  std::string bytes;
  ASSERT_TRUE(env->ReadFile(QuillonSettingsPath(), &bytes));
  EXPECT_EQ(bytes, quillon);

  ResetAppSettingsForTests();
  // After the reset the name comes from the Quillon file again, not from the entry of the same
  // name written above.
  EXPECT_EQ(UpdateServerName(), u"update.example.test");
}

}  // namespace
