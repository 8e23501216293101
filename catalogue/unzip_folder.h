// Unpacking a zip archive into a folder (the player's prebuilt index files).
//
// The archive is read whole through platform::CurrentEnv() and unpacked with
// minizip from memory; each entry is written into the folder through the Env
// (temporary file and rename), replacing a file of the same name.
//
// Entry names never leave the folder: a name that is absolute ("/x", "C:x"),
// that holds a ".." part, or that is empty is refused, logged and skipped
// ('\' counts as '/'). Entries whose name ends in '/' are folders.
#pragma once

#include <string>
#include <vector>

struct UnzipResult {
  bool opened = false;             // the archive could be read as a zip
  int written = 0;                 // files written
  std::vector<std::string> refused;  // names refused as unsafe
  int failed = 0;                  // entries that could not be read or written
  std::string last_file;           // the last file written, relative to the folder
  bool ok() const { return opened && failed == 0 && refused.empty(); }
};

// True when name, as an archive entry, stays inside the folder it is unpacked
// into; *relative is then the name with '/' separators.
bool SafeEntryName(const std::string& name, std::string* relative);

UnzipResult Unzip2Folder(const std::string& archive_path, const std::string& folder);
