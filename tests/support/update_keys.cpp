/*
 * Holds one generated Ed25519 key and writes its public half, or data with a detached signature,
 * to files. When key generation failed key_ is null, and the writing and signing methods report
 * failure instead of calling OpenSSL with it.
 */
#include "tests/support/update_keys.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/env.h"

namespace test_support {

UpdateKey::UpdateKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}

UpdateKey::~UpdateKey() { EVP_PKEY_free(key_); }

bool UpdateKey::WritePublicKey(const std::string& path) const {
  if (key_ == nullptr) return false;
  BIO* bio = BIO_new(BIO_s_mem());
  if (bio == nullptr) return false;
  std::string pem;
  if (PEM_write_bio_PUBKEY(bio, key_) == 1) {
    char* data = nullptr;
    // data points into the BIO's own memory, so the bytes are copied into pem before BIO_free.
    const long n = BIO_get_mem_data(bio, &data);
    pem.assign(data, static_cast<std::size_t>(n));
  }
  BIO_free(bio);
  platform::Env* env = platform::DefaultEnv();
  return !pem.empty() && env->CreateFolder(path.substr(0, path.rfind('/'))) && env->WriteFileAtomic(path, pem);
}

std::string UpdateKey::Sign(std::string_view data) const {
  if (key_ == nullptr) return {};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::string sig(64, '\0');
  std::size_t length = sig.size();
  // Ed25519 takes no separate digest, hence the null one, and signs in a single call. length goes
  // in as the buffer's size and comes back as the signature's.
  const bool ok = ctx != nullptr && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_) == 1 &&
                  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &length,
                                 reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) return {};
  sig.resize(length);
  return sig;
}

bool UpdateKey::WriteSigned(const std::string& path, std::string_view data) const {
  platform::Env* env = platform::DefaultEnv();
  // Signed first, so a signing failure leaves neither file written.
  const std::string sig = Sign(data);
  return !sig.empty() && env->CreateFolder(path.substr(0, path.rfind('/'))) && env->WriteFileAtomic(path, data) &&
         env->WriteFileAtomic(path + ".sig", sig);
}

}  // namespace test_support
