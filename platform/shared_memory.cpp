/*
 * Maps a named POSIX shared memory object into this process and returns it as an object whose
 * destructor unmaps it. Open checks the name, creates or opens the object, then checks its owner,
 * mode and size, and maps it last. The descriptor is needed only until the mapping exists, so it
 * is closed straight after mmap. Unmapping leaves the name in place; only Remove or a failed Open
 * that created it unlinks it.
 */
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

class PosixSharedMemory : public SharedMemory {
 public:
  PosixSharedMemory(std::uint8_t* base, std::size_t size, bool created) : base_(base), size_(size), created_(created) {}
  ~PosixSharedMemory() override { munmap(base_, size_); }
  std::uint8_t* data() override { return base_; }
  std::size_t size() const override { return size_; }
  bool created() const override { return created_; }

 private:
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
    // O_EXCL makes creation atomic: when two programs start together, one creates the object and
    // the other gets EEXIST and opens it, so created is true for only one of them.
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
      // The text is built before close, which may overwrite errno.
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
    // The size only ever grows, because shrinking would take pages away from a program that has
    // them mapped. A new object has size 0, so it is extended here and reads as zeros.
    if (static_cast<std::size_t>(st.st_size) < size && ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (error) *error = Why("ftruncate");
      close(fd);
      if (created) shm_unlink(name.c_str());
      return nullptr;
    }
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (base == MAP_FAILED) {
      if (error) *error = Why("mmap");
      if (created) shm_unlink(name.c_str());
      return nullptr;
    }
    return std::make_unique<PosixSharedMemory>(static_cast<std::uint8_t*>(base), size, created);
  }

  bool Remove(const std::string& name) override { return shm_unlink(name.c_str()) == 0; }
};

}  // namespace

SharedMemoryProvider* DefaultSharedMemory() {
  static PosixSharedMemoryProvider* provider = new PosixSharedMemoryProvider();
  return provider;
}

}  // namespace platform
