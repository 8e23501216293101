/*
 * Finds an updater on removable drives or on the player and weighs its version against this
 * program's, without starting anything. The drive search ends in a path on the drive itself. The
 * player takes two steps: CheckPlayerUpdate compares versions and sets the updater's name, then
 * FetchPlayerUpdater downloads the file of that name into the data folder.
 */
#include "update/media_update.h"

#include <set>

#include "base/folders.h"
#include "base/log.h"
#include "base/program_version.h"
#include "link/player_http.h"
#include "platform/code_page.h"
#include "platform/drive_watcher.h"
#include "platform/env.h"
#include "update/version_file.h"
#include "update/version_text.h"

namespace {

constexpr char16_t kPlayerUpdateFolder[] = u"orvaneupdate/";

bool IsFile(platform::Env* env, const std::string& path) { return env->Exists(path) && !env->IsFolder(path); }

}  // namespace

bool FindRemovableUpdater(const std::vector<std::string>& drives, std::string* path) {
  platform::Env* env = platform::CurrentEnv();
  const std::set<std::string> removable = platform::CurrentRemovableDrives();
  for (const std::string& drive : drives) {
    // The list may name drives that are fixed or already gone; only those in the current removable
    // set are searched.
    if (removable.count(drive) == 0) continue;
    const std::string folder = JoinPath(drive, kMediaUpdateFolder);
    const std::string version_file = JoinPath(folder, kVersionFileName);
    const std::string in_folder = JoinPath(folder, kMediaUpdaterName);
    if (env->Exists(version_file)) {
      const std::u16string version = ReadStickVersionFile(version_file);
      if (!VersionTextPresent(version)) continue;
      const int result = CompareVersions(version, kProgramVersion);
      Log("Removable %d : strUpdate(%s), strVersion (%s) => %s\n", result, U8(version).c_str(),
          U8(kProgramVersion).c_str(), path->c_str());
      if (result > 0 && IsFile(env, in_folder)) {
        *path = in_folder;
        return true;
      }
      // A version file settles the matter for this drive, so the copy at its root is not tried.
      continue;
    }
    if (IsFile(env, in_folder)) {
      *path = in_folder;
      return true;
    }
    const std::string at_root = JoinPath(drive, kMediaUpdaterName);
    if (IsFile(env, at_root)) {
      *path = at_root;
      return true;
    }
  }
  return false;
}

int CheckPlayerUpdate(const std::u16string& address, std::string* updater_name) {
  CPlayerHttp player;
  player.SetAddress(address);
  const std::u16string version_name = platform::Utf8ToUtf16(kVersionFileName);
  if (!player.FileOnPlayer(version_name, kPlayerUpdateFolder)) return 0;
  const std::string local_copy = DataFolder(kVersionFileName);
  if (!player.Download(version_name, local_copy, kPlayerUpdateFolder)) return 0;
  const std::u16string version = ReadPlayerVersionFile(local_copy);
  // Deleted before the text is judged, so the returns below leave no copy behind.
  platform::CurrentEnv()->DeleteFile(local_copy);
  if (!VersionTextPresent(version)) return 0;
  const int result = CompareVersions(version, kProgramVersion);
  *updater_name = kMediaUpdaterName;
  Log("Local %d : strUpdate(%s), strVersion (%s) => %s\n", result, U8(version).c_str(), U8(kProgramVersion).c_str(),
      updater_name->c_str());
  return result;
}

std::string FetchPlayerUpdater(const std::u16string& address, const std::string& updater_name) {
  platform::Env* env = platform::CurrentEnv();
  const std::string local_copy = DataFolder(updater_name);
  // Removing the old copy first keeps a failed download from passing off an earlier updater as the
  // new one.
  env->DeleteFile(local_copy);
  CPlayerHttp player;
  player.SetAddress(address);
  if (!player.Download(platform::Utf8ToUtf16(updater_name), local_copy, kPlayerUpdateFolder)) return {};
  return IsFile(env, local_copy) ? local_copy : std::string();
}
