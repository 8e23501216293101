// Signatures of updaters against the installation's keys, with keys made in
// the test.
#include "update/update_signature.h"

#include <gtest/gtest.h>

#include "base/app_settings.h"
#include "platform/env.h"
#include "tests/support/shell_sandbox.h"
#include "tests/support/update_keys.h"
#include "update/update_limits.h"

namespace {

constexpr char kUpdater[] = "#!/bin/sh\necho new client\n";

// Only the release key's public half is written to keys(). The stranger makes valid signatures
// too, but its key is in no folder until a test puts it there.
class UpdateSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // usable key.
    ASSERT_TRUE(release.ok());
    ASSERT_TRUE(release.WritePublicKey(keys() + "/release.pem"));
  }
  std::string keys() { return sandbox.dir().Join("keys"); }
  bool Verifies(std::string_view data, std::string_view sig) { return SignatureVerifies(data, sig, {keys()}); }

  test_support::ShellSandbox sandbox;
  test_support::UpdateKey release;
  test_support::UpdateKey stranger;
};

TEST_F(UpdateSignatureTest, OnlyTheReleaseKeysSignatureOfTheSameBytesVerifies) {
  std::string tampered = kUpdater;
  // Index 3 is the 'b' of "/bin", so the length stays the same and only the content differs.
  tampered[3] = 'X';
  std::string flipped = release.Sign(kUpdater);
  // Flipping the lowest bit is certain to change the byte, whatever it was, which a fixed value
  // would not be.
  flipped[10] = static_cast<char>(flipped[10] ^ 1);
  const struct {
    const char* what;
    std::string data;
    std::string sig;
    bool verifies;
  } cases[] = {
      {"signed", kUpdater, release.Sign(kUpdater), true},
      {"no signature", kUpdater, "", false},
      {"another key", kUpdater, stranger.Sign(kUpdater), false},
      {"tampered file", tampered, release.Sign(kUpdater), false},
      {"tampered signature", kUpdater, flipped, false},
      {"signature cut short", kUpdater, release.Sign(kUpdater).substr(0, 63), false},
  };
  for (const auto& c : cases) EXPECT_EQ(Verifies(c.data, c.sig), c.verifies) << c.what;
}

TEST_F(UpdateSignatureTest, KeyFoldersAreTheInstalledOnesAndTheSettings) {
  const std::string sig = stranger.Sign(kUpdater);
  // Files that hold no Ed25519 key are passed over.
  ASSERT_TRUE(platform::CurrentEnv()->WriteFileAtomic(keys() + "/README", "not a key\n"));
  EXPECT_FALSE(SignatureVerifies(kUpdater, sig, UpdateKeyFolders()));
  // With no folders there are no keys, and the signature is refused, not let through.
  EXPECT_FALSE(SignatureVerifies(kUpdater, sig, {}));

  // The installed data folder's update-keys.
  ASSERT_TRUE(stranger.WritePublicKey(sandbox.installed_data_folder() + "/update-keys/vendor.pem"));
  EXPECT_EQ(UpdateKeyFolders().front(), sandbox.installed_data_folder() + "/update-keys");
  EXPECT_TRUE(SignatureVerifies(kUpdater, sig, UpdateKeyFolders()));

  // The folder the setting names, beside it.
  ASSERT_TRUE(WriteSetting(settings::kUpdateKeyFolder, platform::Utf8ToUtf16(keys())));
  // The setting's folder is added at the end and does not replace the installed one, which stays
  // in front.
  EXPECT_EQ(UpdateKeyFolders().back(), keys());
  // keys() now holds the README beside release.pem, so the search has to get past a file without a
  // key to succeed.
  EXPECT_TRUE(SignatureVerifies(kUpdater, release.Sign(kUpdater), UpdateKeyFolders()));
}

}  // namespace
