// Whether an updater brought on a stick or offered by the player is one the
// installation trusts: a detached Ed25519 signature beside it
// ("CuepadUpdate.sig", the 64 raw bytes that
// `openssl pkeyutl -sign -rawin -inkey KEY -in CuepadUpdate` writes) that
// verifies against one of the installation's public keys.
//
// The keys are the PEM public keys ("-----BEGIN PUBLIC KEY-----") in the
// files of two folders: the installed data folder's "update-keys" (from the
// package) and the folder the setting "UpdateKeyFolder" names, when it names
// one. Only Ed25519 keys count; other files, and keys of other kinds, are
// passed over. Without a key, nothing verifies.
//
// Nothing throws. Thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr char kUpdateKeysFolderName[] = "update-keys";
inline constexpr char kSignatureSuffix[] = ".sig";

// The folders whose keys are trusted, in the order they are tried.
std::vector<std::string> UpdateKeyFolders();

// True when signature is a valid Ed25519 signature of data by a key in one of
// the folders.
bool SignatureVerifies(std::string_view data, std::string_view signature, const std::vector<std::string>& key_folders);
