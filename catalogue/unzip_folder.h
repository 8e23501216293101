// Unpacking a zip archive into a folder (the player's prebuilt index files).
//
// The archive is read through platform::CurrentEnv() with minizip. Each
// entry is inflated whole with libdeflate from its stored bytes (read into a
// buffer of the thread's) straight into its file filled in place
// (Env::FillFile: the disk space reserved first, no copy, no memory of the
// program's own), then checked against its stated size and CRC; where that
// cannot be set up, entries stream through zlib in large blocks, one write
// per block.
// When there are several entries, they are spread over the work threads
// (work_threads.h), each with its own reader of the archive. Each file lands
// under "<name>.part" and is renamed when complete.
//
// Entry names never leave the folder: a name that is absolute ("/x", "C:x"),
// that holds a ".." part, or that is empty is refused, logged and skipped
// ('\' counts as '/'). Entries whose name ends in '/' are folders.
//
// Limits: an archive with more entries than limits.entries, an entry that
// declares or inflates to more than limits.entry_bytes, or entries that
// together pass limits.total_bytes, is not unpacked further (over_limit): a
// bomb costs at most the limits in disk (an entry's stated size is reserved
// while it inflates) and one block of memory per thread, besides the stored
// bytes of the largest entry it took (never more than the archive holds).
//
// UnpackIndexArchive is the fast path's unpack: into a fresh folder beside
// the temp folder, swapped in only when every entry was written, so a power
// cut or a bad archive leaves the old index files as they were.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "catalogue/catalogue_limits.h"

struct UnzipResult {
  bool opened = false;               // the archive could be read as a zip
  int written = 0;                   // files written
  std::vector<std::string> refused;  // names refused as unsafe
  int failed = 0;                    // entries that could not be read or written
  bool over_limit = false;           // a limit was passed: unpacking stopped
  std::int64_t bytes = 0;            // bytes written
  std::string last_file;             // the archive's last file, relative to the folder, when all were written
  bool ok() const { return opened && failed == 0 && refused.empty() && !over_limit; }
};

// True when name, as an archive entry, stays inside the folder it is unpacked
// into; *relative is then the name with '/' separators.
bool SafeEntryName(const std::string& name, std::string* relative);

inline constexpr UnpackLimits kNoUnpackLimits{std::numeric_limits<std::int64_t>::max(),
                                              std::numeric_limits<std::int64_t>::max(),
                                              std::numeric_limits<std::int64_t>::max()};

UnzipResult Unzip2Folder(const std::string& archive_path, const std::string& folder,
                         const UnpackLimits& limits = kNoUnpackLimits);

// The folders beside temp_folder that an index unpack uses: the fresh one it
// fills, and the old one on its way out during the swap.
std::string IndexUnpackStagingFolder(const std::string& temp_folder);
std::string IndexUnpackRetiredFolder(const std::string& temp_folder);

// Unpacks archive into the staging folder and, when the result is ok, swaps
// it in as temp_folder. Otherwise the staging folder is removed and
// temp_folder is left untouched.
UnzipResult UnpackIndexArchive(const std::string& archive_path, const std::string& temp_folder,
                               const UnpackLimits& limits);
