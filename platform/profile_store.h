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
  virtual bool WriteProfileString(const std::string& section, const std::string& key, const std::u16string& value) = 0;
};

// Settings in an INI file (UTF-8). The file is read once at construction
// (inih) and rewritten whole, by temp file and rename, on every write; the
// folder of the file is created first. read_only stores refuse writes.
//
// The file format, and so what a store accepts:
// - Sections and keys are found without regard to ASCII case and keep the
//   spelling and order in which they first appeared; of repeated keys the
//   first wins. Keys above the first section header are kept above it.
//   Comments and blank lines are not kept when the file is rewritten.
// - A value read back loses one pair of enclosing quotes ("..." or '...'), as
//   the Windows profile functions do; values with outer blanks or outer quotes
//   are written inside a pair of double quotes so they read back the same.
// - A write is refused (returns false, nothing changes) when the file would not
//   give the value back exactly: a section, key or value containing CR, LF or
//   NUL; a key or section the parser would split or cut ("=", ":", "]", ";",
//   outer blanks, names over the parser's name length); a value containing a
//   blank followed by ";" (an inline comment to the parser) or too long for the
//   parser's line length (about 200 bytes with the system's inih).
// - GetProfileInt reads blanks, an optional sign and decimal digits from the
//   start of the value and ignores the rest; a missing value, one without
//   digits or one outside the int range gives the default.
// - A failed file write leaves the store and the file as they were.
// env == nullptr means CurrentEnv().
std::unique_ptr<ProfileStore> NewIniProfileStore(Env* env, const std::string& path, bool read_only = false);

// Settings in memory only, accepting exactly what the INI store accepts.
std::unique_ptr<ProfileStore> NewMemoryProfileStore();

}  // namespace platform
