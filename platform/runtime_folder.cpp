/*
 * Works out the folder afresh from the environment on each call and keeps nothing between calls.
 */
#include "platform/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/env.h"

namespace platform {
namespace {

constexpr mode_t kPrivateFolderMode = 0700;

bool PrivateFolderOfUser(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link that points at a folder fails the S_ISDIR test below.
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string UserRuntimeFolder() {
  Env* env = CurrentEnv();
  std::string runtime = env->GetEnvVar(kRuntimeDirVar);
  while (runtime.size() > 1 && runtime.back() == '/') runtime.pop_back();
  if (!runtime.empty()) return runtime;
  return PrivateTempFolder();
}

std::string PrivateTempFolder() {
  Env* env = CurrentEnv();
  std::string tmp = env->GetEnvVar("TMPDIR");
  while (tmp.size() > 1 && tmp.back() == '/') tmp.pop_back();
  if (tmp.empty()) tmp = "/tmp";
  std::string folder = tmp + "/cuepad-" + std::to_string(::geteuid());
  // EEXIST is let through because mkdir says nothing about the owner or mode of what is already
  // there; the check below decides.
  if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return {};
  return PrivateFolderOfUser(folder) ? folder : std::string();
}

}  // namespace platform
