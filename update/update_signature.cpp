/*
 * Checks a detached Ed25519 signature over a block of bytes against the PEM public keys found in a
 * list of folders. SignatureVerifies walks the folders and files, KeysOfFile turns a file's text
 * into keys, and VerifiesWith tries them one at a time until one matches. Folders and files that
 * cannot be read are skipped, so having no usable key at all ends in a refusal.
 */
#include "update/update_signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "base/app_settings.h"
#include "base/folders.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "update/update_limits.h"

namespace {

constexpr std::size_t kEd25519SignatureBytes = 64;

struct KeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioDeleter {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct MdContextDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// The Ed25519 keys of one PEM file (a file may hold several).
std::vector<Key> KeysOfFile(const std::string& text) {
  std::vector<Key> keys;
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
  if (!bio) return keys;
  while (EVP_PKEY* key = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr)) {
    if (EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519) {
      // The vector takes ownership here; a key of another type is not kept and has to be freed by
      // hand.
      keys.emplace_back(key);
    } else {
      EVP_PKEY_free(key);
    }
  }
  // The read that found no further key left its note on the error queue.
  ERR_clear_error();
  return keys;
}

bool VerifiesWith(EVP_PKEY* key, std::string_view data, std::string_view signature) {
  std::unique_ptr<EVP_MD_CTX, MdContextDeleter> ctx(EVP_MD_CTX_new());
  // No digest is named because Ed25519 hashes the message itself, and it needs the one-shot
  // EVP_DigestVerify over the whole data. Results other than 1, errors included, count as no
  // match.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

}  // namespace

std::vector<std::string> UpdateKeyFolders() {
  std::vector<std::string> folders{InstalledDataFolder(kUpdateKeysFolderName)};
  const std::string extra = platform::Utf16ToUtf8(ReadSetting(settings::kUpdateKeyFolder));
  if (!extra.empty()) folders.push_back(extra);
  return folders;
}

bool SignatureVerifies(std::string_view data, std::string_view signature, const std::vector<std::string>& key_folders) {
  // Tested before any folder is read: the signature must be the raw 64 bytes, so a hex or PEM text
  // form is refused.
  if (signature.size() != kEd25519SignatureBytes) return false;
  platform::Env* env = platform::CurrentEnv();
  for (const std::string& folder : key_folders) {
    std::vector<platform::DirEntry> entries;
    if (!env->ListFolder(folder, &entries)) continue;
    for (const platform::DirEntry& entry : entries) {
      std::string text;
      if (!env->ReadRegularFile(JoinPath(folder, entry.name), kKeyFileMaxBytes, &text)) continue;
      for (const Key& key : KeysOfFile(text)) {
        if (VerifiesWith(key.get(), data, signature)) return true;
      }
    }
  }
  return false;
}
