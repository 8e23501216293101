#include "shell/installed_tables.h"

#include <string>

#include "base/folders.h"
#include "base/log.h"
#include "platform/env.h"

int ProvideInstalledTables() {
  platform::Env* env = platform::CurrentEnv();
  int copied = 0;
  for (const char* name : {kDictZiFile, kCjstFile}) {
    const std::string to = DataFolder(name);
    if (env->Exists(to)) continue;
    const std::string from = InstalledDataFolder(name);
    std::string bytes;
    if (!env->ReadFile(from, &bytes)) {
      Log("Phonetic tables: %s is in neither the data folder nor %s\n", name, InstalledDataFolder().c_str());
      continue;
    }
    if (!env->WriteFileAtomic(to, bytes)) {
      Log("Phonetic tables: %s could not be written\n", to.c_str());
      continue;
    }
    Log("Phonetic tables: %s copied from %s\n", name, from.c_str());
    ++copied;
  }
  return copied;
}
