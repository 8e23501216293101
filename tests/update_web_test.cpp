// The web update launcher in process, against a local HTTPS service on
// 127.0.0.1 (test CA made at test time); the update program's start goes to
// the fake process runner.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/app_settings.h"
#include "platform/env.h"
#include "platform/process_fake.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/update_service.h"
#include "update/update_http.h"
#include "update/web_update.h"

namespace {

TEST(UpdateWebPageTest, ServerNameFromPage) {
  // The name is cut at the closing tag and trimmed: "name:  update.example.com </p>" gives
  // "update.example.com".
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"<p>Successful end</p><p>name:  update.example.com </p>", u"update.example.com"},
      {u"Successful end\nname: host", u"host"},   // no </p>: to the end
      {u"<p>name: update.example.com</p>", u""},  // no "Successful end"
      {u"Successful end, no name", u""},
  };
  for (const auto& [page, name] : cases) EXPECT_EQ(ServerNameFromPage(page), name);
  EXPECT_TRUE(PlainHostText(u"127.0.0.1:8443"));
  EXPECT_TRUE(PlainHostText(u"[::1]:443"));
  // Each of these has something beyond host and port: a path, a space, a user part or a fragment.
  // A char16_t string does not print as text, so a failure shows its length, such as 11 for
  // "evil.com/x?".
  for (const char16_t* bad : {u"", u"evil.com/x?", u"a b", u"user@host", u"host#frag"}) {
    EXPECT_FALSE(PlainHostText(bad)) << std::u16string_view(bad).size();
  }
}

class UpdateWebTest : public ::testing::Test {
 protected:
  // The service starts before Configure, which writes the service's host and CA file into the
  // client settings.
  void SetUp() override {
    ASSERT_TRUE(env()->CreateFolder(sandbox.dir().Join("config/Orvane Multimedia Inc.")));
    ASSERT_TRUE(env()->CreateFolder(www() + "/freshen/cuepad/x86/update"));
    ASSERT_TRUE(service.Start(www())) << "openssl and python3 are needed";
    Configure("https");
  }
  // Drops the settings read from this sandbox so that the next test does not see them.
  void TearDown() override { ResetAppSettingsForTests(); }

  platform::Env* env() { return platform::CurrentEnv(); }
  std::string www() { return sandbox.dir().Join("www"); }
  std::string download() { return sandbox.dir().Join("Update_001"); }
  // The name is a path under www; SetUp makes the folders for the names used here.
  void Serve(const std::string& name, const std::string& text) {
    ASSERT_TRUE(env()->WriteFileAtomic(www() + "/" + name, text));
  }
  // Can be called again within a test: it rewrites the settings file and then drops the settings
  // already read, without which the old scheme would stay in force.
  void Configure(const std::string& scheme) {
    ASSERT_TRUE(
        test_support::WriteClientUpdateService(sandbox.dir().path(), service.host(), service.ca_file(), scheme));
    ResetAppSettingsForTests();
  }
  // One launcher run, with the download folder prepared anew each time. Every question is answered
  // yes, and messages are kept in told.
  bool Run(int check) {
    FreshenOptions options;
    options.internet_connected = [] { return true; };
    options.ask = [](const std::u16string&, const std::u16string&) { return true; };
    options.tell = [this](const std::u16string& text) { told.push_back(text); };
    PrepareUpdateFolder(download(), kUpdateManifestName);
    return RunFreshen(download(), "Update", "Update.INI", check, false, options);
  }

  std::vector<std::u16string> told;
  test_support::ShellSandbox sandbox;
  test_support::UpdateService service;
  platform::FakeProcessRunner runner;
  // Declared after runner, so it is destroyed first and never points at a runner that is gone.
  platform::ScopedProcessRunner scoped{&runner};
};

TEST_F(UpdateWebTest, AManifestWithoutAnUpdateIsDeletedAndTheClientStarts) {
  // A name without a dot keeps the ServerName setting as the host.
  Serve("freshen/update.php", "<p>Successful end</p><p>name: nodot</p>");
  Serve("freshen/cuepad/x86/update/update.ini", "[HEADER]\nAPPTITLE=C\nFILENAME=cuepad\nFILEVERSION=1.0.46.83\n");
  EXPECT_TRUE(Run(1));
  EXPECT_FALSE(env()->Exists(download() + "/update.ini"));
  EXPECT_TRUE(runner.launched().empty());
  // The host page is asked for before the manifest. Run passes "Update.INI", yet the request is in
  // lower case, while the log keeps the spelling given.
  EXPECT_EQ(service.requests(),
            (std::vector<std::string>{"/freshen/update.php", "/freshen/cuepad/x86/update/update.ini"}));
  EXPECT_NE(sandbox.LogText().find("RunFreshen() : path=Update, file=Update.INI, check=1"), std::string::npos);
}

TEST_F(UpdateWebTest, AnUpdateProgramThatCannotStartLeavesTheClientRunning) {
  // Served before the manifest is written, because the manifest's SHA256 is computed from this
  // file on disk.
  Serve("freshen/cuepad/x86/update/Freshen", "#!/bin/sh\n");
  Serve("freshen/cuepad/x86/update/update.ini",
        "[HEADER]\nAPPTITLE=C\nFILENAME=cuepad\nFILEVERSION=1.0.47\n[UPDATE]\nFILENAME=Freshen\nSHA256=" +
            Sha256OfFile(www() + "/freshen/cuepad/x86/update/Freshen") + "\n");
  EXPECT_TRUE(Run(1));  // the fake runner knows no such program: the start fails
  // An ASSERT, since the next line indexes the first launch. The runner records the attempt even
  // though the start fails.
  ASSERT_EQ(runner.launched().size(), 1u);
  EXPECT_EQ(runner.launched()[0][0], download() + "/Freshen");
  EXPECT_NE(sandbox.LogText().find("could not be started: the client goes on"), std::string::npos);
  EXPECT_EQ(told, std::vector<std::u16string>{kUpdateProgramNotStarted});
}

TEST_F(UpdateWebTest, AManifestWithoutSha256RunsNothing) {
  Serve("freshen/cuepad/x86/update/Freshen", "#!/bin/sh\n");
  Serve("freshen/cuepad/x86/update/update.ini",
        "[HEADER]\nAPPTITLE=C\nFILENAME=cuepad\nFILEVERSION=1.0.47\n[UPDATE]\nFILENAME=Freshen\n");
  EXPECT_TRUE(Run(1));
  EXPECT_TRUE(runner.launched().empty());
  EXPECT_FALSE(env()->Exists(download() + "/Freshen"));
  // One copy is kept so that begin and end belong to the same vector.
  const std::vector<std::string> requests = service.requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/freshen/cuepad/x86/update/Freshen"), 0);
  EXPECT_NE(sandbox.LogText().find("UPDATE SHA256 is missing from the manifest: nothing will run"), std::string::npos);
}

TEST_F(UpdateWebTest, OnlyHttpsIsSpoken) {
  Serve("freshen/cuepad/x86/update/update.ini", "[HEADER]\nAPPTITLE=C\nFILENAME=cuepad\nFILEVERSION=9.0\n");
  for (const char* scheme : {"http", "HTTP", "ftp", "file"}) {
    Configure(scheme);
    EXPECT_TRUE(Run(1)) << scheme;
  }
  // A manifest was on offer all along, so an empty request list shows that the scheme alone
  // stopped the four runs.
  EXPECT_TRUE(service.requests().empty());
  EXPECT_NE(sandbox.LogText().find("ServerPort (http) is not https: no web update"), std::string::npos);
  // The scheme is compared without regard to case. This run also proves that the service was
  // reachable during the refused ones.
  Configure("HTTPS");
  EXPECT_TRUE(Run(1));
  EXPECT_FALSE(service.requests().empty());
}

}  // namespace
