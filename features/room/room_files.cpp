/*
 * Fills gaps in one folder from another by file name alone, never comparing contents, and runs the
 * program's media folder through that.
 */
#include "features/room/room_files.h"

#include "base/folders.h"
#include "base/log.h"
#include "platform/env.h"

namespace {

constexpr char kMediaFolder[] = "media";

}  // namespace

int CopyMissingFiles(const std::string& from_folder, const std::string& to_folder) {
  platform::Env* env = platform::CurrentEnv();
  std::vector<platform::DirEntry> entries;
  if (!env->ListFolder(from_folder, &entries)) return -1;
  int copied = 0;
  bool made = false;
  for (const platform::DirEntry& e : entries) {
    // Subfolders are not descended into, and dot names are left behind.
    if (e.is_folder || e.name.empty() || e.name[0] == '.') continue;
    const std::string to = JoinPath(to_folder, e.name);
    if (env->Exists(to)) continue;
    // Created at the first file lacking; a failed attempt is repeated for the next one.
    if (!made) made = env->CreateFolder(to_folder);
    std::string bytes;
    // An unreadable file is skipped uncounted; the rest still get their turn.
    if (!env->ReadFile(JoinPath(from_folder, e.name), &bytes)) continue;
    if (env->WriteFileAtomic(to, bytes)) ++copied;
  }
  return copied;
}

void ProvideRoomFiles() {
  const std::string from = JoinPath(ProgramFolder(), kMediaFolder);
  const int copied = CopyMissingFiles(from, DataFolder(kMediaFolder));
  // An unlistable source (-1) stays as silent as nothing to copy (0).
  if (copied > 0) Log("Scene: %d room files copied from %s\n", copied, from.c_str());
}
