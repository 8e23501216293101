// An Ed25519 key pair made for one test with OpenSSL, to sign updaters the
// way a release is signed and to give the client the public half as a PEM
// file in a key folder.
//
//   test_support::UpdateKey key;
//   ASSERT_TRUE(key.WritePublicKey(dir.Join("keys/release.pem")));
//   std::string sig = key.Sign(bytes);  // 64 raw bytes, as CuepadUpdate.sig holds
#pragma once

#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace test_support {

class UpdateKey {
 public:
  UpdateKey();
  ~UpdateKey();
  UpdateKey(const UpdateKey&) = delete;
  UpdateKey& operator=(const UpdateKey&) = delete;

  bool ok() const { return key_ != nullptr; }
  // The public key as PEM, written to path (its folder made).
  bool WritePublicKey(const std::string& path) const;
  // The detached signature of data; empty when signing failed.
  std::string Sign(std::string_view data) const;
  // Writes data to path and its signature to path + ".sig".
  bool WriteSigned(const std::string& path, std::string_view data) const;

 private:
  EVP_PKEY* key_ = nullptr;
};

}  // namespace test_support
