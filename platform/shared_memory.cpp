#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr mode_t kOwnerOnly = 0600;

std::string Why(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Holds the object's descriptor beside the mapping: Read and Write go
// through it (pread and pwrite on a shared memory object stop at its end,
// where a touch of the mapping would fault).
class PosixSharedMemory : public SharedMemory {
 public:
  PosixSharedMemory(int fd, std::uint8_t* base, std::size_t size, bool created)
      : fd_(fd), base_(base), size_(size), created_(created) {}
  ~PosixSharedMemory() override {
    munmap(base_, size_);
    close(fd_);
  }
  std::uint8_t* data() override { return base_; }
  std::size_t size() const override { return size_; }
  bool created() const override { return created_; }

  bool Read(std::size_t offset, void* into, std::size_t length) override {
    auto* at = static_cast<std::uint8_t*>(into);
    while (length > 0) {
      const ssize_t n = pread(fd_, at, length, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // an error, or the object ends before the bytes asked for
      at += n;
      offset += static_cast<std::size_t>(n);
      length -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool Write(std::size_t offset, const void* from, std::size_t length) override {
    // pwrite past the end would grow the object: its size is looked at
    // first. A shrink between the two is the other program's race to lose;
    // it cannot fault here.
    struct stat st {};
    if (fstat(fd_, &st) != 0 || static_cast<std::size_t>(st.st_size) < offset + length) return false;
    const auto* at = static_cast<const std::uint8_t*>(from);
    while (length > 0) {
      const ssize_t n = pwrite(fd_, at, length, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += n;
      offset += static_cast<std::size_t>(n);
      length -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  std::uint8_t* base_;
  std::size_t size_;
  bool created_;
};

class PosixSharedMemoryProvider : public SharedMemoryProvider {
 public:
  std::unique_ptr<SharedMemory> Open(const std::string& name, std::size_t size, std::string* error) override {
    if (name.size() < 2 || name[0] != '/' || name.find('/', 1) != std::string::npos || size == 0) {
      if (error) *error = "not a shared memory name: " + name;
      return nullptr;
    }
    bool created = true;
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    }
    if (fd < 0) {
      if (error) *error = Why("shm_open");
      return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      if (error) *error = Why("fstat");
      close(fd);
      return nullptr;
    }
    // Only our own user may write what this program shows.
    if (st.st_uid != geteuid()) {
      if (error) *error = "the object belongs to another user";
      close(fd);
      return nullptr;
    }
    if ((st.st_mode & 077) != 0 && fchmod(fd, kOwnerOnly) != 0) {
      if (error) *error = Why("fchmod");
      close(fd);
      return nullptr;
    }
    if (static_cast<std::size_t>(st.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (error) *error = Why("ftruncate");
      close(fd);
      if (created) shm_unlink(name.c_str());
      return nullptr;
    }
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
      if (error) *error = Why("mmap");
      close(fd);
      if (created) shm_unlink(name.c_str());
      return nullptr;
    }
    return std::make_unique<PosixSharedMemory>(fd, static_cast<std::uint8_t*>(base), size, created);
  }

  bool Remove(const std::string& name) override { return shm_unlink(name.c_str()) == 0; }
};

}  // namespace

SharedMemoryProvider* DefaultSharedMemory() {
  static PosixSharedMemoryProvider* provider = new PosixSharedMemoryProvider();
  return provider;
}

}  // namespace platform
