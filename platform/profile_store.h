// The settings store: integer and string values under a section, as the
// profile functions of the client read and write them. Backed by an INI file
// (IniProfileStore) or by memory (MemoryProfileStore, for tests).
//
// Readers get the default when a value is missing or unreadable. Writers
// replace the whole file atomically, keeping every other section and key.
// Thread-safe: one mutex per store.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/env.h"

namespace platform {

class ProfileStore {
 public:
  ProfileStore() = default;
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;
  virtual ~ProfileStore() = default;

  virtual int GetProfileInt(const std::string& section, const std::string& key, int default_value) = 0;
  virtual std::u16string GetProfileString(const std::string& section, const std::string& key,
                                          const std::u16string& default_value) = 0;
  // Return false when the value could not be stored.
  virtual bool WriteProfileInt(const std::string& section, const std::string& key, int value) = 0;
  virtual bool WriteProfileString(const std::string& section, const std::string& key,
                                  const std::u16string& value) = 0;
};

// Settings in an INI file (UTF-8). The file is read once at construction
// (inih) and rewritten whole, by temp file and rename, on every write.
// read_only stores refuse writes.
std::unique_ptr<ProfileStore> NewIniProfileStore(Env* env, const std::string& path, bool read_only = false);

// Settings in memory only.
std::unique_ptr<ProfileStore> NewMemoryProfileStore();

}  // namespace platform
