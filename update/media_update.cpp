/*
 * Finds and vets updates that come from a removable drive or from the player instead of the web.
 * For a drive, FindRemovableUpdater picks the updater and TrustedStickUpdaterCopy turns it into a
 * verified private copy to run. For the player, CheckPlayerUpdate compares versions and names the
 * updater, and FetchPlayerUpdater downloads it with its signature. Both ways meet in
 * ReadTrustedUpdater, where a signature that does not verify ends the update.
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
#include "platform/runtime_folder.h"
#include "update/update_limits.h"
#include "update/update_signature.h"
#include "update/version_file.h"
#include "update/version_text.h"

namespace {

constexpr char16_t kPlayerUpdateFolder[] = u"orvaneupdate/";

bool IsFile(platform::Env* env, const std::string& path) { return env->Exists(path) && !env->IsFolder(path); }

// Whether real_path (resolved) lies inside the folder real_mount (resolved).
bool Inside(const std::string& real_mount, const std::string& real_path) {
  // RealPath results that came back empty are inside nothing.
  if (real_mount.empty() || real_path.empty()) return false;
  // The closing slash keeps "/media/usb1" from matching "/media/usb10/x"; a mount that already
  // ends in one, such as "/", gets no second. The mount itself does not count as inside.
  const std::string top = real_mount.back() == '/' ? real_mount : real_mount + "/";
  return real_path.compare(0, top.size(), top) == 0 && real_path.size() > top.size();
}

// path resolved, when it exists and every link on the way keeps it on the
// stick at real_mount; else empty (logged when it exists but leads away).
std::string OnStick(platform::Env* env, const std::string& real_mount, const std::string& path) {
  // A missing file is passed over without a log line. Callers go on with the resolved path
  // returned here, not with the one that may hold links.
  if (!env->Exists(path)) return {};
  const std::string real = env->RealPath(path);
  if (Inside(real_mount, real)) return real;
  Log("Removable: %s leads out of the drive (%s): passed over\n", path.c_str(), real.c_str());
  return {};
}

// The signature file beside an updater, read within its limit.
bool ReadSignature(const std::string& updater, std::string* signature) {
  return platform::CurrentEnv()->ReadRegularFile(updater + kSignatureSuffix, kSignatureFileMaxBytes, signature);
}

// Reads the updater and checks its signature; its bytes when both hold.
bool ReadTrustedUpdater(const std::string& path, std::string* bytes) {
  platform::Env* env = platform::CurrentEnv();
  // The limit is in bytes; the shift by 20 in the log turns it into MB, so 209715200 shows as 200.
  const std::int64_t limit = UpdateMaxBytes();
  if (!env->ReadRegularFile(path, limit, bytes)) {
    Log("Update %s is not a regular file of at most %lld MB: nothing runs\n", path.c_str(),
        static_cast<long long>(limit >> 20));
    return false;
  }
  std::string signature;
  if (!ReadSignature(path, &signature)) {
    Log("Update %s has no signature %s%s: nothing runs\n", path.c_str(), path.c_str(), kSignatureSuffix);
    bytes->clear();
    return false;
  }
  // The signature is checked over the bytes in memory, the same ones handed back to the caller;
  // they are cleared on failure so that unverified content does not get out.
  if (!SignatureVerifies(*bytes, signature, UpdateKeyFolders())) {
    Log("Update %s: its signature does not verify against the installation's keys: nothing runs\n", path.c_str());
    bytes->clear();
    return false;
  }
  Log("Update %s: signature verified\n", path.c_str());
  return true;
}

}  // namespace

// Drives are tried in the order given and the first fitting updater wins. When none fits, the
// result is false and *path is left as it was.
bool FindRemovableUpdater(const std::vector<std::string>& drives, std::string* path) {
  platform::Env* env = platform::CurrentEnv();
  const std::set<std::string> removable = platform::CurrentRemovableDrives();
  for (const std::string& drive : drives) {
    if (removable.count(drive) == 0) continue;
    const std::string mount = env->RealPath(drive);
    if (mount.empty()) continue;
    const std::string folder = JoinPath(drive, kMediaUpdateFolder);
    const std::string version_file = JoinPath(folder, kVersionFileName);
    const std::string in_folder = JoinPath(folder, kMediaUpdaterName);
    // A version file decides for its whole drive: if it leads off the drive, holds no version or
    // is not newer, the drive is passed over, and the updater in the drive's top folder is not
    // tried.
    if (env->Exists(version_file)) {
      const std::string real_version_file = OnStick(env, mount, version_file);
      if (real_version_file.empty()) continue;
      const std::u16string version = ReadStickVersionFile(real_version_file);
      if (!VersionTextPresent(version)) continue;
      const int result = CompareVersions(version, kProgramVersion);
      Log("Removable %d : strUpdate(%s), strVersion (%s) => %s\n", result, U8(version).c_str(),
          U8(kProgramVersion).c_str(), path->c_str());
      // Only a version above the program's own goes on; an equal one compares as 0 and the updater
      // is not even looked up.
      const std::string real_updater = result > 0 ? OnStick(env, mount, in_folder) : std::string();
      if (!real_updater.empty() && IsFile(env, real_updater)) {
        *path = real_updater;
        return true;
      }
      continue;
    }
    // Without a version file nothing is compared: the updater in the update folder is taken first,
    // then the one at the top of the drive.
    for (const std::string& candidate : {in_folder, JoinPath(drive, kMediaUpdaterName)}) {
      const std::string real_updater = OnStick(env, mount, candidate);
      if (!real_updater.empty() && IsFile(env, real_updater)) {
        *path = real_updater;
        return true;
      }
    }
  }
  return false;
}

std::string TrustedStickUpdaterCopy(const std::string& stick_path) {
  std::string bytes;
  if (!ReadTrustedUpdater(stick_path, &bytes)) return {};
  const std::string folder = platform::PrivateTempFolder();
  if (folder.empty()) {
    Log("Update %s: no private temporary folder to copy it to: nothing runs\n", stick_path.c_str());
    return {};
  }
  platform::Env* env = platform::CurrentEnv();
  const std::string copy = JoinPath(folder, kMediaUpdaterName);
  // Written from the verified bytes rather than copied from the stick again, so a stick changed or
  // pulled out meanwhile cannot alter what runs. It becomes executable only after the whole file
  // is written.
  if (!env->WriteFileAtomic(copy, bytes) || !env->MakeOwnerExecutable(copy)) {
    Log("Update %s cannot be copied to %s: nothing runs\n", stick_path.c_str(), copy.c_str());
    env->DeleteFile(copy);
    return {};
  }
  return copy;
}

// Above 0 means the player has a newer version. 0 means the same version, but also no version
// file, a failed download or no version text; *updater_name is set only when versions were
// compared, whatever the outcome.
int CheckPlayerUpdate(const std::u16string& address, std::string* updater_name) {
  CPlayerHttp player;
  player.SetAddress(address);
  const std::u16string version_name = platform::Utf8ToUtf16(kVersionFileName);
  if (!player.FileOnPlayer(version_name, kPlayerUpdateFolder)) return 0;
  const std::string local_copy = DataFolder(kVersionFileName);
  if (!player.Download(version_name, local_copy, kPlayerUpdateFolder, kVersionFileMaxBytes,
                       UpdateTextTimeLimitSeconds())) {
    return 0;
  }
  const std::u16string version = ReadPlayerVersionFile(local_copy);
  // The text is already in memory, so the file is removed before the version is judged and no
  // later return leaves it behind.
  platform::CurrentEnv()->DeleteFile(local_copy);
  if (!VersionTextPresent(version)) return 0;
  const int result = CompareVersions(version, kProgramVersion);
  *updater_name = kMediaUpdaterName;
  Log("Local %d : strUpdate(%s), strVersion (%s) => %s\n", result, U8(version).c_str(), U8(kProgramVersion).c_str(),
      updater_name->c_str());
  return result;
}

// Program and signature go together, so that a leftover signature is not paired with another
// program.
void DeletePlayerUpdater(const std::string& updater_name) {
  platform::Env* env = platform::CurrentEnv();
  const std::string local_copy = DataFolder(updater_name);
  env->DeleteFile(local_copy);
  env->DeleteFile(local_copy + kSignatureSuffix);
}

std::string FetchPlayerUpdater(const std::u16string& address, const std::string& updater_name) {
  // Clears what an earlier fetch left, so the files checked below come from this one.
  DeletePlayerUpdater(updater_name);
  const std::string local_copy = DataFolder(updater_name);
  CPlayerHttp player;
  player.SetAddress(address);
  const std::u16string remote = platform::Utf8ToUtf16(updater_name);
  // The signature is requested only once the program has arrived, under the smaller limits for
  // text. If either fails, both local files are removed.
  if (!player.Download(remote, local_copy, kPlayerUpdateFolder, UpdateMaxBytes(), UpdateProgramTimeLimitSeconds()) ||
      !player.Download(remote + platform::Utf8ToUtf16(kSignatureSuffix), local_copy + kSignatureSuffix,
                       kPlayerUpdateFolder, kSignatureFileMaxBytes, UpdateTextTimeLimitSeconds())) {
    Log("Update %s from the player was not fetched whole: nothing runs\n", updater_name.c_str());
    DeletePlayerUpdater(updater_name);
    return {};
  }
  std::string bytes;
  // The downloaded file is read back from disk and verified before it is made executable. On
  // success the signature stays beside it until DeletePlayerUpdater is called.
  if (!ReadTrustedUpdater(local_copy, &bytes) || !platform::CurrentEnv()->MakeOwnerExecutable(local_copy)) {
    DeletePlayerUpdater(updater_name);
    return {};
  }
  return local_copy;
}
