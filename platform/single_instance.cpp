/*
 * Takes a non-blocking exclusive flock on a file and keeps the descriptor in fd_, since the lock
 * lasts only while that open file does.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime_folder.h"

namespace platform {

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

InstanceLockResult SingleInstanceLock::Acquire(const std::string& name, const std::string& folder) {
  // An object that already holds a lock returns at once, whatever name is passed, and path_ stays
  // as it was.
  if (fd_ >= 0) return InstanceLockResult::kAcquired;
  std::string dir = folder.empty() ? UserRuntimeFolder() : folder;
  if (dir.empty() || name.empty() || name.find('/') != std::string::npos) return InstanceLockResult::kUnavailable;
  path_ = dir + "/" + name + ".lock";
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return InstanceLockResult::kUnavailable;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    // Saved first, because close may overwrite errno.
    int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? InstanceLockResult::kAlreadyRunning : InstanceLockResult::kUnavailable;
  }
  fd_ = fd;
  return InstanceLockResult::kAcquired;
}

}  // namespace platform
