/*
 * Reads and writes settings kept as sections of key=value lines, and checks both the values
 * returned and the exact text left in the file. Most tests use a fake environment that holds files
 * in memory and can be told to fail; the round trip uses a real folder. A write goes through to
 * the file at once, so tests open a second store on the same path to see what was really saved.
 * Lookups ignore case, the first of repeated keys wins, and a refused or failed write leaves both
 * store and file as they were.
 */
#include "platform/profile_store.h"

#include <gtest/gtest.h>

#include "platform/env_fake.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::FakeEnv;
using platform::NewIniProfileStore;

const char kPath[] = "/config/Orvane Multimedia Inc./Cuepad.ini";

// The marker tells a file that does not exist from one that is empty.
std::string FileText(FakeEnv& env, const std::string& path = kPath) {
  std::string bytes;
  return env.GetFile(path, &bytes) ? bytes : "<missing>";
}

TEST(ProfileStoreTest, MissingFileGivesDefaultsAndFirstWriteMakesTheFolder) {
  FakeEnv env;
  auto store = NewIniProfileStore(&env, kPath);
  EXPECT_EQ(store->GetProfileInt("Settings", "Language", 7), 7);
  EXPECT_EQ(store->GetProfileString("Settings", "ServerIP", u"none"), u"none");
  ASSERT_TRUE(store->WriteProfileInt("Settings", "Language", 2));
  EXPECT_TRUE(env.IsFolder("/config/Orvane Multimedia Inc."));
  EXPECT_EQ(FileText(env), "[Settings]\nLanguage=2\n");
}

TEST(ProfileStoreTest, RoundTripThroughTheFile) {
  test_support::TempDir dir;
  // The folder "sub" does not exist yet; the first write has to make it.
  const std::string path = dir.Join("sub/Cuepad.ini");
  {
    // This store is gone before the next one opens, so the values checked below must have come
    // from the file.
    auto store = NewIniProfileStore(platform::DefaultEnv(), path);
    ASSERT_TRUE(store->WriteProfileInt("Settings", "Volume", -12));
    ASSERT_TRUE(store->WriteProfileString("Settings", "Title", u"\u65e5\u672c caf\u00e9"));
    // Blanks at the ends, outer quotes and an empty value are what a plain key=value line would
    // lose when trimmed, so they test how values are protected on disk.
    ASSERT_TRUE(store->WriteProfileString("Settings", "Padded", u"  two spaces  "));
    ASSERT_TRUE(store->WriteProfileString("Settings", "Quoted", u"\"q\""));
    ASSERT_TRUE(store->WriteProfileString("Settings", "Empty", u""));
    // A semicolon with no blank before it is part of the value, unlike the " ;" that the refusal
    // test uses.
    ASSERT_TRUE(store->WriteProfileString("Settings", "Path", u"C:\\media\\a;b"));
  }
  auto store = NewIniProfileStore(platform::DefaultEnv(), path);
  EXPECT_EQ(store->GetProfileInt("Settings", "Volume", 0), -12);
  EXPECT_EQ(store->GetProfileString("Settings", "Title", u""), u"\u65e5\u672c caf\u00e9");
  EXPECT_EQ(store->GetProfileString("Settings", "Padded", u""), u"  two spaces  ");
  EXPECT_EQ(store->GetProfileString("Settings", "Quoted", u""), u"\"q\"");
  // A key stored as empty is not a missing key, so the default "x" must not appear.
  EXPECT_EQ(store->GetProfileString("Settings", "Empty", u"x"), u"");
  EXPECT_EQ(store->GetProfileString("Settings", "Path", u""), u"C:\\media\\a;b");
  // Names are found without regard to case.
  EXPECT_EQ(store->GetProfileInt("SETTINGS", "volume", 0), -12);
}

TEST(ProfileStoreTest, RewriteKeepsOtherSectionsKeysAndTheirOrder) {
  FakeEnv env;
  ASSERT_TRUE(env.SetFile(kPath,
                          "; written by hand\n"
                          "top=1\n"
                          "[Settings]\n"
                          "Zeta = z\n"
                          "alpha=a\n"
                          "alpha=second copy\n"
                          "[Other]\n"
                          "key='quoted'\n"));
  auto store = NewIniProfileStore(&env, kPath);
  EXPECT_EQ(store->GetProfileString("Settings", "ALPHA", u""), u"a");  // the first copy wins
  EXPECT_EQ(store->GetProfileString("Other", "key", u""), u"quoted");
  // The write finds the key despite its case and keeps the file's own spelling and place: the
  // result is "Zeta=new", still first in its section.
  ASSERT_TRUE(store->WriteProfileString("settings", "ZETA", u"new"));
  // A new key goes to the end of its section, before [Other], while the new section written next
  // goes to the end of the file.
  ASSERT_TRUE(store->WriteProfileInt("Settings", "Added", 5));
  ASSERT_TRUE(store->WriteProfileInt("Third", "n", 0));
  // A rewrite puts out what the store holds, not the old text: the comment, the second alpha, the
  // blanks around "=" and the unneeded quotes are gone. The key above the first section stays on
  // top.
  EXPECT_EQ(FileText(env),
            "top=1\n"
            "\n[Settings]\n"
            "Zeta=new\n"
            "alpha=a\n"
            "Added=5\n"
            "\n[Other]\n"
            "key=quoted\n"
            "\n[Third]\n"
            "n=0\n");
}

TEST(ProfileStoreTest, GetProfileIntReadsTheLeadingInteger) {
  struct Case {
    const char* text;
    int expected;
  };
  // Reading stops at the first character that is no digit, so "42abc" gives 42 and "0x10" gives 0.
  // Text with no digit at the start or right after the sign gives the default, here -1, and so
  // does a number outside int: 2147483647 is read, 2147483648 is not.
  const Case cases[] = {{"12", 12},
                        {"42abc", 42},
                        {"-7", -7},
                        {"+5", 5},
                        {"0x10", 0},
                        {"abc", -1},
                        {"", -1},
                        {"- 3", -1},
                        {"2147483647", 2147483647},
                        {"-2147483648", -2147483647 - 1},
                        {"2147483648", -1},
                        {"99999999999999999999", -1}};
  FakeEnv env;
  std::string text = "[S]\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // One key for each row, k0 to k11, so the index finds the row again in the second loop.
    text += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
  }
  ASSERT_TRUE(env.SetFile(kPath, text));
  auto store = NewIniProfileStore(&env, kPath);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(store->GetProfileInt("S", "k" + std::to_string(i), -1), cases[i].expected) << cases[i].text;
  }
  EXPECT_EQ(store->GetProfileInt("S", "missing", 99), 99);
}

TEST(ProfileStoreTest, RefusesWhatWouldNotReadBackTheSame) {
  FakeEnv env;
  auto ini = NewIniProfileStore(&env, kPath);
  auto memory = platform::NewMemoryProfileStore();
  // Both kinds of store must refuse the same input; otherwise code tested with the memory store
  // could fail on a real file.
  for (auto* store : {ini.get(), memory.get()}) {
    ASSERT_TRUE(store->WriteProfileString("Settings", "Name", u"before"));
    EXPECT_FALSE(store->WriteProfileString("Settings", "Name", u"two\nlines"));
    EXPECT_FALSE(store->WriteProfileString("Settings", "Name", u"carriage\rreturn"));
    // A blank and a semicolon start a comment when the line is read, which would leave just
    // "text".
    EXPECT_FALSE(store->WriteProfileString("Settings", "Name", u"text ;comment"));
    EXPECT_FALSE(store->WriteProfileString("Settings", "Name", std::u16string(400, u'x')));
    // Read back, this line would split at the first "=" into key "a" and value "b=v".
    EXPECT_FALSE(store->WriteProfileString("Settings", "a=b", u"v"));
    EXPECT_FALSE(store->WriteProfileString("Settings", " lead", u"v"));
    EXPECT_FALSE(store->WriteProfileString("Settings", "", u"v"));
    // The header would end at the inner "]" and name another section.
    EXPECT_FALSE(store->WriteProfileString("Set]tings", "k", u"v"));
    EXPECT_FALSE(store->WriteProfileString("Sett\nings", "k", u"v"));
    EXPECT_FALSE(store->WriteProfileInt("", "k", 1));
    EXPECT_EQ(store->GetProfileString("Settings", "Name", u""), u"before");
  }
  EXPECT_EQ(FileText(env), "[Settings]\nName=before\n");
}

TEST(ProfileStoreTest, ReadOnlyStoreRefusesWrites) {
  FakeEnv env;
  ASSERT_TRUE(env.SetFile("/cfg/Quillon.ini", "[Settings]\nKey=abc\n"));
  auto store = NewIniProfileStore(&env, "/cfg/Quillon.ini", /*read_only=*/true);
  EXPECT_EQ(store->GetProfileString("Settings", "Key", u""), u"abc");
  EXPECT_FALSE(store->WriteProfileString("Settings", "Key", u"changed"));
  EXPECT_FALSE(store->WriteProfileInt("Settings", "Other", 1));
  // The refused write must not linger in memory either, where it would hide what the file says.
  EXPECT_EQ(store->GetProfileString("Settings", "Key", u""), u"abc");
  EXPECT_EQ(FileText(env, "/cfg/Quillon.ini"), "[Settings]\nKey=abc\n");
}

TEST(ProfileStoreTest, FailedFileWriteChangesNothing) {
  FakeEnv env;
  ASSERT_TRUE(env.SetFile(kPath, "[Settings]\nLanguage=1\n"));
  auto store = NewIniProfileStore(&env, kPath);
  env.FailWrites(kPath);
  EXPECT_FALSE(store->WriteProfileInt("Settings", "Language", 3));
  // The store must not keep a value that never reached the file, so the old 1 is still read.
  EXPECT_EQ(store->GetProfileInt("Settings", "Language", 0), 1);
  EXPECT_EQ(FileText(env), "[Settings]\nLanguage=1\n");
  env.ClearFaults();
  // The failure does not stick: the same store can write again once the fault is cleared.
  EXPECT_TRUE(store->WriteProfileInt("Settings", "Language", 3));
  EXPECT_EQ(FileText(env), "[Settings]\nLanguage=3\n");
}

TEST(ProfileStoreTest, UnreadableOrGarbageFilesGiveDefaults) {
  FakeEnv env;
  ASSERT_TRUE(env.SetFile("/a.ini", "[Settings]\nLanguage=4\n"));
  env.FailReads("/a.ini");
  EXPECT_EQ(NewIniProfileStore(&env, "/a.ini")->GetProfileInt("Settings", "Language", 9), 9);

  std::string garbage = "\x01\xff[[[=\n]]\0[Settings]\nLanguage=4\n";
  garbage += std::string(5000, '\xfe');
  ASSERT_TRUE(env.SetFile("/b.ini", garbage));
  auto store = NewIniProfileStore(&env, "/b.ini");
  EXPECT_EQ(store->GetProfileInt("Settings", "Language", 9), 9);  // behind the NUL
  EXPECT_EQ(store->GetProfileString("Settings", "x", u"d"), u"d");

  // The first three bytes are a UTF-8 byte order mark, which must not hide the section header
  // behind it. The bytes ff and fe are not valid UTF-8, and each becomes one U+FFFD.
  ASSERT_TRUE(env.SetFile("/c.ini", "\xef\xbb\xbf[Settings]\nName=\xff\xfe ok\n"));
  EXPECT_EQ(NewIniProfileStore(&env, "/c.ini")->GetProfileString("Settings", "Name", u""), u"\ufffd\ufffd ok");
}

}  // namespace

namespace {

// A spoiled file of 200 000 sections (and a section of as many keys) reads
// and writes in linear time: start-up does not stall on it.
TEST(ProfileStoreTest, HugeFilesStayQuick) {
  FakeEnv env;
  std::string text;
  // Comparing each of 200000 names with the earlier ones would take about 20 billion steps, so
  // sections and keys have to be found without such a search.
  for (int i = 0; i < 200000; ++i) text += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  text += "[Big]\n";
  for (int i = 0; i < 200000; ++i) text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  // Both headers are in lower case: [settings] is found as "Settings", and [s5] repeats the
  // earlier [S5], whose value 5 has to win.
  text += "[settings]\nAlbum=3\n[s5]\nk=again\n";
  env.SetFile(kPath, text);
  auto store = NewIniProfileStore(&env, kPath);
  EXPECT_EQ(store->GetProfileInt("Settings", "Album", 0), 3);
  EXPECT_EQ(store->GetProfileInt("S199999", "k", 0), 199999);
  EXPECT_EQ(store->GetProfileInt("BIG", "KEY123456", 0), 123456);
  EXPECT_EQ(store->GetProfileInt("S5", "k", 0), 5);  // the first of a repeated key
  ASSERT_TRUE(store->WriteProfileInt("Settings", "Album", 4));
  ASSERT_TRUE(store->WriteProfileInt("S7", "new", 1));
  // A fresh store parses the rewritten file, so these reads show that both changes were saved and
  // that the old key k of S7 survived beside the new one.
  auto again = NewIniProfileStore(&env, kPath);
  EXPECT_EQ(again->GetProfileInt("Settings", "Album", 0), 4);
  EXPECT_EQ(again->GetProfileInt("S7", "new", 0), 1);
  EXPECT_EQ(again->GetProfileInt("S7", "k", 0), 7);
}

}  // namespace
