// The manifest check and the fetch of the update program, against a local
// HTTPS service on 127.0.0.1 whose test CA is made at test time.
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <ctime>
#include <utility>

#include "platform/code_page.h"
#include "platform/env.h"
#include "tests/support/client_env.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/update_service.h"
#include "update/auto_updater.h"
#include "update/update_limits.h"

namespace {

using Entries = std::vector<std::u16string>;

constexpr char kProgramBody[] = "#!/bin/sh\necho updated\n";
// SHA-256 of kProgramBody.
std::string ProgramSha() {
  // The digest is worked out on the first call and kept for later ones. It comes from
  // Sha256OfFile, which ShaLine uses too, so both give the same text for the same bytes.
  static const std::string sha = [] {
    test_support::TempDir d;
    platform::DefaultEnv()->WriteFileAtomic(d.Join("p"), kProgramBody);
    return Sha256OfFile(d.Join("p"));
  }();
  return sha;
}

// The service serves www(), and the updater stores what it fetches in download(). A test writes a
// manifest into download(), has an updater evaluate it, then asks that same updater to fetch. The
// evaluation has to come first: entry texts have no field for the SHA256, so the fetch depends on
// what the manifest said.
class UpdateManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env()->CreateFolder(www());
    env()->CreateFolder(download());
  }

  platform::Env* env() { return platform::CurrentEnv(); }
  std::string www() { return sandbox.dir().Join("www"); }
  std::string download() { return sandbox.dir().Join("Update_001"); }

  void StartService() { ASSERT_TRUE(service.Start(www())) << "openssl and python3 are needed"; }
  // The manifest's SHA256 line for a file the service holds.
  std::string ShaLine(const std::string& name) { return "\nSHA256=" + Sha256OfFile(www() + "/" + name); }

  // The folder goes into the URL ahead of the file name and picks how the service answers, as with
  // "short/", "nolength/" or "drip/". The host comes from the service, so the tests start it
  // first. The connection check is answered with true, which keeps the machine's own network state
  // out of the result.
  std::unique_ptr<CAutoUpdater> Updater(bool trust_test_ca = true, const std::string& folder = "") {
    auto updater = std::make_unique<CAutoUpdater>(UpdateHttpOptions{"https", trust_test_ca ? service.ca_file() : ""});
    updater->set_internet_connected([] { return true; });
    updater->SetUpdateServerURL("https://" + service.host() + "/" + folder);
    return updater;
  }

  void WriteManifest(const std::string& text) { ASSERT_TRUE(env()->WriteFileAtomic(download() + "/update.ini", text)); }

  // The manifest's entries and answer, with the question's caption and text
  // when one was asked.
  bool Evaluate(CAutoUpdater& updater, Entries* entries, bool silent, bool answer) {
    // Cleared first, so that an empty text afterwards means this call asked nothing, rather than
    // showing a question left from an earlier call.
    asked.clear();
    return updater.EvaluateManifest(download() + "/update.ini", entries, silent,
                                    [this, answer](const std::u16string& caption, const std::u16string& text) {
                                      asked = caption + u"|" + text;
                                      return answer;
                                    });
  }

  // Names go into the archive as given, which lets a test store one such as "../x". The result of
  // zipClose counts because closing writes the central directory, without which the file is no
  // readable zip.
  static bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
    zipFile z = zipOpen(path.c_str(), 0);
    if (z == nullptr) return false;
    for (const auto& [name, body] : files) {
      if (zipOpenNewFileInZip(z, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6) != ZIP_OK) {
        return false;
      }
      zipWriteInFileInZip(z, body.data(), static_cast<unsigned>(body.size()));
      zipCloseFileInZip(z);
    }
    return zipClose(z, nullptr) == ZIP_OK;
  }

  static bool OwnerExecutableOnly(const std::string& path) {
    struct stat st;
    // The mask drops the file type bits and the rest must match exactly: 0755 fails just as 0600
    // does.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0700;
  }

  // Only regular files in the download folder (the manifest aside) that are
  // executable: whatever could run.
  std::vector<std::string> RunnableFiles() {
    std::vector<platform::DirEntry> entries;
    env()->ListFolder(download(), &entries);
    std::vector<std::string> out;
    for (const auto& e : entries) {
      struct stat st;
      const std::string p = download() + "/" + e.name;
      // Only the type and mode decide; no name is left out. Folders normally carry execute bits
      // too, hence the test for a regular file. One execute bit of the three is enough: 0644 &
      // 0111 is 0, while 0744 & 0111 is not.
      if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) out.push_back(e.name);
    }
    return out;
  }

  // Declared before the service, so it is destroyed after it: the folder being served outlives its
  // server.
  test_support::ShellSandbox sandbox;
  test_support::UpdateService service;
  std::u16string asked;
};

TEST_F(UpdateManifestTest, EntryListAndTheDecision) {
  CAutoUpdater updater(UpdateHttpOptions{});
  // The entry put in beforehand shows that a missing manifest leaves the caller's list alone,
  // while a manifest that is read replaces it.
  Entries entries{u"kept"};
  EXPECT_FALSE(Evaluate(updater, &entries, false, true));  // no manifest yet
  EXPECT_EQ(entries, Entries{u"kept"});

  WriteManifest(
      "[HEADER]\nAPPTITLE=Cuepad Client\nFILENUMBER=3\nFILENAME=CUEPAD\nFILEVERSION=1.0.46.84\nAPPFOLDER=/opt/cuepad\n"
      "[UPDATE]\nFILENAME=Freshen\nVERSION=2.1\nBUILDDATE=2024-03-05\nLOCALDIR=bin\n"
      "[FILE1]\nFILENAME=cuepad\nVERSION=1.0.46.84\nBUILDDATE=2024-03-04\nLOCALDIR=.\nCHECKSUM=abc\n"
      "[FILE3]\nFILENAME=media/a.png\nCHECKSUM=def\n");
  // The answer no makes the result false, yet the list is filled. Absent keys leave empty fields:
  // media/a.png has no version, build date or folder, so four bars stand between its name and
  // "def". The gap between FILE1 and FILE3 does not end the list, and the section's number is not
  // kept.
  EXPECT_FALSE(Evaluate(updater, &entries, false, false));
  EXPECT_EQ(entries,
            (Entries{u"[HEADER]|Cuepad Client|3|CUEPAD|1.0.46.84|/opt/cuepad", u"[UPDATE]|Freshen|2.1|2024-03-05|bin",
                     u"[FILE]|cuepad|1.0.46.84|2024-03-04|.|abc", u"[FILE]|media/a.png||||def"}));
  EXPECT_EQ(asked,
            u" v1.0.46.84 Update now is available|An update of cuepad is now available. Proceed with the update?");
  EXPECT_TRUE(Evaluate(updater, &entries, false, true));
  EXPECT_TRUE(Evaluate(updater, &entries, true, false));  // silent: no question
  EXPECT_EQ(asked, u"");
  // The offer rests on 84 being greater than 83 in the last part of the version. CUEPAD matches
  // cuepad, so case does not count in the name.
  EXPECT_NE(sandbox.LogText().find("UPDATE HEADER : Update(CUEPAD,1.0.46.84) File(cuepad,1.0.46.83)"),
            std::string::npos);

  // Not newer, another program, no header: never offered.
  for (const char* header : {"FILENAME=cuepad\nFILEVERSION=1.0.46.83", "FILENAME=other\nFILEVERSION=99.0",
                             "FILENAME=cuepad.exe\nFILEVERSION=99.0", "FILEVERSION=99.0"}) {
    WriteManifest(std::string("[HEADER]\nAPPTITLE=T\n") + header + "\n");
    // Run silently and with yes as the answer, so a false result comes from the header and not
    // from a refusal.
    EXPECT_FALSE(Evaluate(updater, &entries, true, true)) << header;
    EXPECT_EQ(asked, u"") << header;
  }
  WriteManifest("[HEADER]\nFILENAME=cuepad\nFILEVERSION=99.0\n");  // no APPTITLE: no header entry
  EXPECT_FALSE(Evaluate(updater, &entries, true, true));
}

TEST_F(UpdateManifestTest, ProgramAndArchiveThatPassEveryCheck) {
  StartService();
  ASSERT_TRUE(env()->WriteFileAtomic(www() + "/Freshen", kProgramBody));
  ASSERT_TRUE(WriteZip(www() + "/Freshen.zip", {{"Freshen", kProgramBody}}));
  auto updater = Updater();

  Entries entries{u"[HEADER]|T|0|cuepad|9.0|", u"[UPDATE]|Freshen|||"};
  WriteManifest("[UPDATE]\nFILENAME=Freshen\nSHA256=" + ProgramSha() + "\n");
  // Called so that the updater takes in the manifest; its answer is not looked at, and the list it
  // fills is replaced by a handmade one below.
  Evaluate(*updater, &entries, true, true);
  entries = {u"[UPDATE]|Freshen|||", u"[FILE]|x||||"};
  EXPECT_EQ(updater->FetchUpdateProgram(&entries, download()), download() + "/Freshen");
  EXPECT_EQ(entries, Entries{u"[FILE]|x||||"});  // the update entry is taken out
  EXPECT_TRUE(OwnerExecutableOnly(download() + "/Freshen"));

  // A zip holding one program: its path, and the archive is gone.
  env()->DeleteFile(download() + "/Freshen");
  // The digest is that of the archive as downloaded, not of the program inside. The program from
  // the step before was deleted, so the one found afterwards must have been unpacked.
  WriteManifest("[UPDATE]\nFILENAME=Freshen.zip" + ShaLine("Freshen.zip") + "\n");
  Evaluate(*updater, &entries, true, true);
  entries = {u"[UPDATE]|Freshen.zip|||"};
  EXPECT_EQ(updater->FetchUpdateProgram(&entries, download()), download() + "/Freshen");
  EXPECT_FALSE(env()->Exists(download() + "/Freshen.zip"));
  EXPECT_TRUE(OwnerExecutableOnly(download() + "/Freshen"));
  EXPECT_NE(sandbox.LogText().find("UPDATE DECOMPRESS : (" + download() + "/Freshen)"), std::string::npos);

  // A reply without Content-Length keeps its whole body.
  env()->DeleteFile(download() + "/Freshen");
  auto unsized = Updater(true, "nolength/");
  WriteManifest("[UPDATE]\nFILENAME=Freshen" + ShaLine("Freshen") + "\n");
  Evaluate(*unsized, &entries, true, true);
  entries = {u"[UPDATE]|Freshen|||"};
  EXPECT_EQ(unsized->FetchUpdateProgram(&entries, download()), download() + "/Freshen");
  std::string bytes;
  ASSERT_TRUE(env()->ReadFile(download() + "/Freshen", &bytes));
  EXPECT_EQ(bytes, kProgramBody);
}

TEST_F(UpdateManifestTest, NothingRunsThatFailsACheck) {
  StartService();
  ASSERT_TRUE(env()->WriteFileAtomic(www() + "/Freshen", kProgramBody));
  // A good program follows the bad entry, so the empty result expected below shows that one
  // escaping name is enough to refuse the whole archive.
  ASSERT_TRUE(WriteZip(www() + "/Escape.zip", {{"../x", kProgramBody}, {"Freshen", kProgramBody}}));
  ASSERT_TRUE(WriteZip(www() + "/Absolute.zip", {{"/tmp/cuepad-update-test-abs", kProgramBody}}));
  // Each row spoils one thing and keeps the rest in order. The short body, for instance, comes
  // with the right digest of the full file, and 64 times 'a' is a well-formed SHA256 that matches
  // nothing here.
  const struct {
    const char* what;
    std::string manifest;
    bool trust;
    const char* folder;
  } cases[] = {
      {"short body", "FILENAME=Freshen" + ShaLine("Freshen"), true, "short/"},
      {"no SHA256", "FILENAME=Freshen", true, ""},
      {"wrong SHA256", "FILENAME=Freshen\nSHA256=" + std::string(64, 'a'), true, ""},
      {"malformed SHA256", "FILENAME=Freshen\nSHA256=xyz", true, ""},
      {"unverified certificate", "FILENAME=Freshen" + ShaLine("Freshen"), false, ""},
      {"zip entry ../x", "FILENAME=Escape.zip" + ShaLine("Escape.zip"), true, ""},
      {"absolute zip entry", "FILENAME=Absolute.zip" + ShaLine("Absolute.zip"), true, ""},
      {"name with a folder", "FILENAME=../Freshen" + ShaLine("Freshen"), true, ""},
      {"missing on the service", "FILENAME=Missing" + ShaLine("Freshen"), true, ""},
  };
  for (const auto& c : cases) {
    // Emptied for each row, so that no program left by an earlier one is taken for a result of
    // this one.
    env()->DeleteFolderTree(download(), false);
    auto updater = Updater(c.trust, c.folder);
    WriteManifest("[UPDATE]\n" + c.manifest + "\n");
    Entries entries;
    Evaluate(*updater, &entries, true, true);
    // Without an update entry the fetch would have nothing to do, and its empty result would prove
    // nothing.
    ASSERT_FALSE(entries.empty()) << c.what;
    EXPECT_EQ(updater->FetchUpdateProgram(&entries, download()), "") << c.what;
    EXPECT_EQ(RunnableFiles(), std::vector<std::string>{}) << c.what;
    EXPECT_FALSE(env()->Exists(download() + "/Freshen.part")) << c.what;
  }
  // Seen from Update_001, "../x" is a file x in the sandbox folder itself, which RunnableFiles
  // does not look at.
  EXPECT_FALSE(env()->Exists(sandbox.dir().path() + "/x"));
  EXPECT_FALSE(env()->Exists("/tmp/cuepad-update-test-abs"));
  const std::string log = sandbox.LogText();
  // The log covers all rows together, so these texts show that the length, the missing digest and
  // the certificate were each noticed as such.
  EXPECT_NE(log.find("incomplete, removed"), std::string::npos);
  EXPECT_NE(log.find("UPDATE SHA256 is missing from the manifest: nothing will run"), std::string::npos);
  EXPECT_NE(log.find("SSL"), std::string::npos) << log;
}

TEST_F(UpdateManifestTest, ACopyFromTodayIsKeptOneFromAnotherDayIsFetched) {
  StartService();
  ASSERT_TRUE(env()->WriteFileAtomic(www() + "/Freshen", kProgramBody));
  auto updater = Updater();
  WriteManifest("[UPDATE]\nFILENAME=Freshen" + ShaLine("Freshen") + "\n");
  Entries manifest_entries;
  Evaluate(*updater, &manifest_entries, true, true);
  const std::string local = download() + "/Freshen";
  // The copy was written at noon on 5 March 2024, local time.
  std::tm noon{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024. With tm_isdst at -1,
  // mktime works out daylight saving itself.
  noon.tm_year = 124;
  noon.tm_mon = 2;
  noon.tm_mday = 5;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const std::time_t written = std::mktime(&noon);
  auto place_copy = [&](const char* body) {
    ASSERT_TRUE(env()->WriteFileAtomic(local, body));
    // Set after the write, which would otherwise leave the current time on the file.
    utimbuf times{written, written};
    ASSERT_EQ(::utime(local.c_str(), &times), 0);
  };
  const struct {
    const char* entry;
    unsigned today;
    bool fetched;
  } cases[] = {
      {"[UPDATE]|Freshen|2.0||", 5, false},  // a version cannot be compared: the day decides
      {"[UPDATE]|Freshen|||", 5, false},           {"[UPDATE]|Freshen|||", 6, true},  // another day
      {"[UPDATE]|Freshen||2024-03-05|", 5, false},                                    // not older than the build date
      {"[UPDATE]|Freshen||2024-03-06|", 5, true},                                     // older than the build date
  };
  for (const auto& c : cases) {
    // Placed anew for each row because a fetch replaces the file and its time. The body matches
    // the manifest's digest, so only the dates can call for a fetch.
    place_copy(kProgramBody);
    sandbox.env.local_time = platform::LocalTime{2024, 3, c.today, 9, 0, 0, 0};
    // The returned path is the same for a kept and a fetched copy; the number of new requests
    // tells them apart.
    const std::size_t before = service.requests().size();
    Entries entries{platform::Utf8ToUtf16(c.entry)};
    EXPECT_EQ(updater->FetchUpdateProgram(&entries, download()), local) << c.entry << " day " << c.today;
    EXPECT_EQ(service.requests().size() - before, c.fetched ? 1u : 0u) << c.entry << " day " << c.today;
  }
  EXPECT_NE(sandbox.LogText().find("GetLocalTime 1 : (2024-03-06, 2024-03-05)"), std::string::npos);

  // A copy from today that does not have the manifest's SHA256 is fetched again.
  place_copy("old copy");
  sandbox.env.local_time = platform::LocalTime{2024, 3, 5, 9, 0, 0, 0};
  Entries entries{u"[UPDATE]|Freshen|||"};
  const std::size_t before = service.requests().size();
  EXPECT_EQ(updater->FetchUpdateProgram(&entries, download()), local);
  EXPECT_EQ(service.requests().size() - before, 1u);
  EXPECT_EQ(Sha256OfFile(local), ProgramSha());
}

TEST_F(UpdateManifestTest, AManifestTooLargeOrTooSlowIsNotTaken) {
  StartService();
  ASSERT_TRUE(WriteSetting(settings::kUpdateTextTimeLimitSeconds, 1));
  // The header alone would be offered as version 9.0. The padding is one long comment line up to 2
  // MiB (2 << 20 = 2097152 bytes), so size is the reason for refusing it.
  std::string big = "[HEADER]\nAPPTITLE=C\nFILENAME=cuepad\nFILEVERSION=9.0\n;";
  big.resize(std::size_t{2} << 20, 'x');
  ASSERT_TRUE(env()->WriteFileAtomic(www() + "/update.ini", big));
  EXPECT_EQ(Updater()->DownloadManifest("update.ini", download()), kManifestNotFound);
  EXPECT_FALSE(env()->Exists(download() + "/update.ini"));

  // One already there that is too large is not read.
  ASSERT_TRUE(env()->WriteFileAtomic(download() + "/update.ini", big));
  Entries entries;
  EXPECT_FALSE(Evaluate(*Updater(), &entries, true, true));
  EXPECT_TRUE(entries.empty());

  // A service that sends a byte every 5 s is given up at the deadline.
  ASSERT_TRUE(env()->WriteFileAtomic(www() + "/update.ini", "[HEADER]\nAPPTITLE=C\n"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Updater(true, "drip/")->DownloadManifest("update.ini", download()), kManifestNotFound);
  // The bound of 4 s is above the 1 s limit set at the top but below the 5 s between bytes, so the
  // deadline has to cut a wait short and not just be checked when a byte arrives.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  // The oversized manifest was put in this folder earlier; neither it nor a part of the new one
  // may remain.
  EXPECT_FALSE(env()->Exists(download() + "/update.ini"));
}

}  // namespace
