// One running copy per user: a lock file in the user's runtime folder
// (runtime_folder.h), held with flock for as long as the lock object lives.
// The kernel drops the lock when the process ends, however it ends, so a
// crashed client never blocks the next start.
//
// Nothing here writes to the log: a refused start must leave the running
// copy's log alone.
#pragma once

#include <string>

namespace platform {

enum class InstanceLockResult {
  kAcquired,        // this process is the only copy
  kAlreadyRunning,  // another process holds the lock
  kUnavailable,     // the lock file cannot be made (no runtime folder, ...)
};

class SingleInstanceLock {
 public:
  SingleInstanceLock() = default;
  ~SingleInstanceLock();  // releases the lock
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // Takes the lock named name ("<name>.lock" in folder; the user's runtime
  // folder when folder is empty). Does not wait.
  InstanceLockResult Acquire(const std::string& name, const std::string& folder = {});

  bool held() const { return fd_ >= 0; }
  // The lock file's path after Acquire (also when it was refused).
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace platform
