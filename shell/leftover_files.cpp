/*
 * Finds half-written files by their names, directly inside three folders, and deletes them, then
 * removes the two folders an index unpack can leave. Failures are passed over without stopping the
 * sweep, and only successful deletions are counted.
 */
#include "shell/leftover_files.h"

#include <vector>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "catalogue/unzip_folder.h"
#include "platform/env.h"

namespace {

constexpr std::string_view kPartSuffix = ".part";

// "a/b/c" gives "a/b". A path with no slash gives an empty string, which the sweep skips.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool IsLeftoverFileName(std::string_view name) {
  if (platform::IsAtomicWriteTemp(name)) return true;
  // The name has to be longer than the suffix: "song.part" matches, a bare ".part" does not.
  return name.size() > kPartSuffix.size() && name.substr(name.size() - kPartSuffix.size()) == kPartSuffix;
}

int SweepLeftoverFiles() {
  platform::Env* env = platform::CurrentEnv();
  int swept = 0;
  const std::string data = DataFolder();
  for (const std::string& folder : {data, TempIndexFolder(), ParentOf(AppSettingsPath())}) {
    if (folder.empty()) continue;
    std::vector<platform::DirEntry> entries;
    if (!env->ListFolder(folder, &entries)) continue;
    for (const platform::DirEntry& e : entries) {
      if (e.is_folder || !IsLeftoverFileName(e.name)) continue;
      const std::string path = JoinPath(folder, e.name);
      if (env->DeleteFile(path)) {
        Log("Leftover file %s removed\n", path.c_str());
        ++swept;
      }
    }
  }
  // An unpack that was cut off leaves its staging folder beside the temp
  // folder; the temp folder itself was never touched by it.
  for (const std::string& folder :
       {IndexUnpackStagingFolder(TempIndexFolder()), IndexUnpackRetiredFolder(TempIndexFolder())}) {
    // Checked first, so a folder that does not exist is neither deleted nor counted. A whole tree
    // adds one to the count.
    if (env->IsFolder(folder) && env->DeleteFolderTree(folder, true)) {
      Log("Leftover folder %s removed\n", folder.c_str());
      ++swept;
    }
  }
  return swept;
}
