// Env over POSIX calls. Every method is safe from any thread; a File is used by
// one thread at a time.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/env.h"

namespace platform {
namespace {

// Writes are gathered up to this many bytes before they reach the kernel, so
// line-by-line writers (the log, index files) do not pay one call per line.
constexpr std::size_t kWriteBufferSize = 64 * 1024;

// write() may take only part of the data, so the loop goes on from where it stopped, and a signal
// only repeats the call. When this returns false, some leading bytes may already be in the file.
bool WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t written = ::write(fd, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

// Asks the open descriptor rather than the path, so the answer is about what was really opened.
bool IsFolderFd(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Only writes are buffered here; reads and seeks go straight to the kernel. Each of those
// therefore flushes first, which keeps the kernel's file position equal to the one the caller
// expects.
class PosixFile final : public File {
 public:
  PosixFile(int fd, bool writable) : fd_(fd), writable_(writable) {}
  ~PosixFile() override {
    // A destructor cannot report failure, so a caller that must know whether the last bytes went
    // out calls Flush before letting go of the file.
    FlushBuffer();
    ::close(fd_);
  }

  std::int64_t Read(void* buf, std::size_t n) override {
    if (!FlushBuffer()) return -1;
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      // May be fewer than n bytes; 0 means the end of the file.
      if (got >= 0) return got;
      if (errno != EINTR) return -1;
    }
  }

  bool Write(std::string_view data) override {
    if (!writable_) return false;  // found now, not when the buffer goes out
    // With 60000 bytes held, a piece of 10000 would pass 65536, so the held bytes go out and the
    // piece starts a new buffer. A piece of 70000 is written directly instead, but still after the
    // flush, so bytes reach the file in the order they were given.
    if (buffer_.size() + data.size() > kWriteBufferSize) {
      if (!FlushBuffer()) return false;
      if (data.size() >= kWriteBufferSize) return WriteAll(fd_, data.data(), data.size());
    }
    buffer_.append(data);
    return true;
  }

  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
    // Held bytes belong at the old position, so they must be written before lseek moves it.
    if (!FlushBuffer()) return -1;
    int whence = origin == SeekOrigin::kBegin ? SEEK_SET : origin == SeekOrigin::kCurrent ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
    return pos < 0 ? -1 : static_cast<std::int64_t>(pos);
  }

  // Goes through Seek and so flushes: the position includes bytes that were still buffered, and a
  // failed flush gives -1.
  std::int64_t Tell() override { return Seek(0, SeekOrigin::kCurrent); }

  // Hands the bytes to the kernel only; there is no fsync, so this does not promise they are on
  // the disk.
  bool Flush() override { return FlushBuffer(); }

 private:
  bool FlushBuffer() {
    if (buffer_.empty()) return true;
    bool ok = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();  // a failed piece is dropped, as a failed write() would be
    return ok;
  }

  int fd_;
  bool writable_;
  std::string buffer_;
};

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result can always be opened
// as a folder name.
std::string ParentFolder(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A rename is recorded in the folder, not in the file, so the folder needs its own fsync for the
// new name to survive a power cut. Best effort: by then the file is already in place, and no
// result is reported.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Empties the folder open as dir_fd (which this call closes). Entries are
// examined without following links; a link is removed like a file.
bool EmptyFolderFd(int dir_fd) {
  // On success the DIR owns dir_fd and closedir closes it; only on failure is it still ours to
  // close.
  DIR* dir = ::fdopendir(dir_fd);
  if (dir == nullptr) {
    ::close(dir_fd);
    return false;
  }
  bool ok = true;
  // All names are gathered before anything is deleted, because changing a folder while readdir
  // walks it leaves open which entries are still returned.
  std::vector<std::string> names;
  while (struct dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  // Everything below works relative to this descriptor, so it stays in the same folder even if the
  // path to it is renamed meanwhile.
  int fd = ::dirfd(dir);
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // O_NOFOLLOW makes the open fail if the entry has become a link since fstatat looked at it.
      // The child descriptor passes to the recursive call, which closes it.
      int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0 || !EmptyFolderFd(child)) ok = false;
      // Tried even when emptying failed; a folder that still has entries simply refuses. Failures
      // are noted in ok and the loop goes on, so as much as possible is deleted.
      if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (::unlinkat(fd, name.c_str(), 0) != 0) {
      ok = false;
    }
  }
  ::closedir(dir);
  return ok;
}

// A file mapped for reading, unmapped with the view.
class MappedFileView final : public FileView {
 public:
  // Takes over a successful mapping of size bytes; size must be the mapped length, since the
  // destructor unmaps with it. No descriptor is kept, as a mapping outlives the close of its file.
  MappedFileView(void* at, std::size_t size) : at_(at), size_(size) {
    bytes_ = std::string_view(static_cast<const char*>(at), size);
  }
  ~MappedFileView() override { ::munmap(at_, size_); }

 private:
  void* at_;
  std::size_t size_;
};

// A new file whose space is reserved on the disk and mapped for writing: the
// written pages are the file's own, so filling it takes no memory of the
// program and no copy. The reservation first means a full disk fails at
// FillFile rather than at a write into the mapping.
class MappedFileFill final : public FileFill {
 public:
  // Takes over both the descriptor and the mapping. A null at goes with size 0, where there is
  // nothing to map.
  MappedFileFill(int fd, void* at, std::size_t size) : fd_(fd), at_(at) {
    data_ = static_cast<char*>(at);
    size_ = size;
  }
  ~MappedFileFill() override { Close(); }
  // Cuts the file to the bytes really used: reserved 1000 and used 600 leaves 600. A used above
  // size_ is refused with everything still open, so Finish can be called again; after any other
  // outcome fd_ is -1 and further calls return false.
  bool Finish(std::size_t used) override {
    if (fd_ < 0 || used > size_) return false;
    // Unmapped before the truncation, because touching a mapped page beyond the end of the file
    // raises SIGBUS. data_ is cleared with it so no stale pointer stays on offer.
    bool ok = at_ == nullptr || ::munmap(at_, size_) == 0;
    at_ = nullptr;
    data_ = nullptr;
    while (ok && ::ftruncate(fd_, static_cast<off_t>(used)) != 0) {
      if (errno != EINTR) ok = false;
    }
    // close stands first in the expression so that the descriptor is released even after an
    // earlier failure.
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    return ok;
  }

 private:
  // Does nothing after a completed Finish, which has reset both fields. Without Finish the file is
  // not cut and keeps its reserved length.
  void Close() {
    if (at_ != nullptr) ::munmap(at_, size_);
    if (fd_ >= 0) ::close(fd_);
    at_ = nullptr;
    fd_ = -1;
  }
  int fd_;
  void* at_;
};

// Holds no fields, which is what lets threads share one instance; the only state of its own is the
// atomic counter in WriteFileAtomic.
class PosixEnv final : public Env {
 public:
  std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode) override {
    int flags = O_CLOEXEC;
    // kWrite and kAppend create a missing file, while kRead and kReadWrite need an existing one.
    // With O_APPEND each write lands at the end of the file, whatever Seek did before.
    switch (mode) {
      case OpenMode::kRead:
        flags |= O_RDONLY;
        break;
      case OpenMode::kWrite:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
      case OpenMode::kReadWrite:
        flags |= O_RDWR;
        break;
      case OpenMode::kAppend:
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        break;
    }
    int fd = OpenRetry(path, flags);
    if (fd < 0) return nullptr;
    // Opening a folder for reading succeeds in open(), so it has to be turned away here.
    if (IsFolderFd(fd)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd, mode != OpenMode::kRead);
  }

  bool ReadFile(const std::string& path, std::string* bytes) override {
    bytes->clear();
    int fd = OpenRetry(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return false;
    }
    // The size is only a hint for the reservation: files under /proc report 0 and still have
    // content, so the loop reads until read() returns 0.
    if (st.st_size > 0) bytes->reserve(static_cast<std::size_t>(st.st_size));
    char buf[64 * 1024];
    for (;;) {
      ssize_t got = ::read(fd, buf, sizeof buf);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        bytes->clear();
        return false;
      }
      bytes->append(buf, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
  }

  std::unique_ptr<FileView> ViewFile(const std::string& path) override {
    int fd = OpenRetry(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return Env::ViewFile(path);  // not a plain file: read as it comes (or fail)
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of 0, so an empty file is marked as failed here and takes the reading
    // path below. MAP_POPULATE reads the pages in now rather than at first touch.
    void* at = size == 0 ? MAP_FAILED : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) return Env::ViewFile(path);
    return std::make_unique<MappedFileView>(at, size);
  }

  std::unique_ptr<FileFill> FillFile(const std::string& path, std::size_t size) override {
    // O_RDWR although the caller only writes: a shared writable mapping needs a descriptor that is
    // open for reading too.
    int fd = OpenRetry(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (IsFolderFd(fd)) {
      ::close(fd);
      return nullptr;
    }
    if (size == 0) return std::make_unique<MappedFileFill>(fd, nullptr, 0);
    int reserved;
    do {
      // Mode 0 also extends the file to size, so every mapped page has file behind it.
      reserved = ::fallocate(fd, 0, 0, static_cast<off_t>(size));
    } while (reserved != 0 && errno == EINTR);
    if (reserved != 0) {
      // Saved first, because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      // A file system that cannot reserve space gets the buffer instead.
      if (error == EOPNOTSUPP || error == ENOSYS) return Env::FillFile(path, size);
      return nullptr;
    }
    // MAP_SHARED carries the writes into the file; a private mapping would keep them in memory.
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at == MAP_FAILED) {
      ::close(fd);
      return Env::FillFile(path, size);
    }
    return std::make_unique<MappedFileFill>(fd, at, size);
  }

  bool WriteFileAtomic(const std::string& path, std::string_view bytes) override {
    // With a trailing slash the temporary name would land inside the folder instead of beside it.
    if (path.empty() || path.back() == '/') return false;
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    // For "a.txt", process 123 and counter 4 the name is "a.txt.tmp-123-4", the form
    // IsAtomicWriteTemp recognises, so the two must change together. O_EXCL refuses a leftover
    // with the same name, and the next attempt takes the next number; any other error ends the
    // call at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
      fd = OpenRetry(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
      if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    // The data must be on disk before the rename, or a power cut could leave path naming a file
    // with missing content.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
      ::unlink(temp.c_str());
      return false;
    }
    SyncFolder(ParentFolder(path));
    return true;
  }

  bool Exists(const std::string& path) override {
    struct stat st;
    // stat follows links, so a link whose target is gone counts as not existing.
    return ::stat(path.c_str(), &st) == 0;
  }

  bool IsFolder(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::int64_t FileSize(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
  }

  bool DeleteFile(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  bool Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool ListFolder(const std::string& path, std::vector<DirEntry>* entries) override {
    entries->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return false;
    }
    while (struct dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      DirEntry item;
      item.name = entry->d_name;
      // The type from readdir saves a stat per entry. Some file systems leave it DT_UNKNOWN, and
      // then fstatat decides; a link with a missing target is listed as a file.
      if (entry->d_type == DT_DIR) {
        item.is_folder = true;
      } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
        // A link to a folder lists as a folder, as it opens as one.
        struct stat st;
        item.is_folder = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
      }
      entries->push_back(std::move(item));
    }
    ::closedir(dir);
    // readdir promises no order; names are compared byte by byte, so "B" comes before "a".
    std::sort(entries->begin(), entries->end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
  }

  bool CreateFolder(const std::string& path) override {
    if (path.empty()) return false;
    if (IsFolder(path)) return true;
    // Makes each prefix in turn: "/a/b" gives "/a" at pos 2 and "/a/b" at pos 4. Starting at 1
    // skips the leading slash, which would give an empty prefix.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
      if (pos != path.size() && path[pos] != '/') continue;
      std::string prefix = path.substr(0, pos);
      if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    // EEXIST above is also what a plain file in the way reports, so the final check decides.
    return IsFolder(path);
  }

  bool DeleteFolderTree(const std::string& given, bool remove_top) override {
    // Without trailing slashes, so that lstat sees a link as a link.
    std::string path = given;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    struct stat st;
    // A missing folder counts as success, since the wanted state already holds.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) {
      // A file or a link in place of the folder: nothing below it to delete.
      return remove_top && ::unlink(path.c_str()) == 0;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = fd >= 0 && EmptyFolderFd(fd);
    // Tried even after a failed emptying. EmptyFolderFd has already closed fd, so none is left to
    // close here.
    if (remove_top && ::rmdir(path.c_str()) != 0) ok = false;
    return ok;
  }

  std::string GetEnvVar(const std::string& name) override {
    const char* value = ::getenv(name.c_str());
    // An unset variable and one set to nothing look the same to the caller.
    return value != nullptr ? value : "";
  }

  std::string HomeFolder() override {
    std::string home = GetEnvVar("HOME");
    if (!home.empty()) return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    std::vector<char> buf(16384);
    // A return of 0 with a null result means the user has no entry. pw_dir points into buf, so it
    // is returned as a string copy before buf goes.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr) {
      return result->pw_dir;
    }
    return "";
  }

  std::string ExecutableFolder() override {
    std::vector<char> buf(4096);
    for (;;) {
      ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
      if (n < 0) return "";
      // readlink cuts a long target silently and adds no terminator. A completely filled buffer
      // may therefore hold a cut path, and the call is repeated with twice the room, 4096 then
      // 8192.
      if (static_cast<std::size_t>(n) < buf.size()) {
        std::string exe(buf.data(), static_cast<std::size_t>(n));
        return ParentFolder(exe);
      }
      buf.resize(buf.size() * 2);
    }
  }

  bool FileModifiedTime(const std::string& path, LocalTime* modified) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    struct tm tm;
    time_t seconds = st.st_mtim.tv_sec;
    if (::localtime_r(&seconds, &tm) == nullptr) return false;
    *modified = LocalTimeFromCalendar(tm, static_cast<unsigned>(st.st_mtim.tv_nsec / 1000000));
    return true;
  }

  bool MakeOwnerExecutable(const std::string& path) override { return ::chmod(path.c_str(), 0700) == 0; }

  bool ReadRegularFile(const std::string& path, std::int64_t max_bytes, std::string* bytes) override {
    bytes->clear();
    // O_NONBLOCK: opening a FIFO or a device must not wait for a writer.
    const int fd = OpenRetry(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    // Checked on the descriptor that is read below, so the path cannot come to mean another file
    // between check and read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > max_bytes) {
      ::close(fd);
      return false;
    }
    bytes->reserve(static_cast<std::size_t>(st.st_size));
    char buf[64 * 1024];
    bool ok = true;
    for (;;) {
      const ssize_t got = ::read(fd, buf, sizeof buf);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      // A file that grows while it is read is held to the same limit.
      if (static_cast<std::int64_t>(bytes->size()) + got > max_bytes) {
        ok = false;
        break;
      }
      bytes->append(buf, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // Drops the part read before a failure, so the caller never sees a truncated file.
    if (!ok) bytes->clear();
    return ok;
  }

  std::string RealPath(const std::string& path) override {
    // Given a null buffer, realpath allocates the result, which must be freed once copied.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return {};
    std::string out(resolved);
    ::free(resolved);
    return out;
  }

  std::uint32_t TimeGetTime() override {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    std::uint64_t ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // The monotonic clock does not jump when the wall clock is set. The cast keeps the low 32
    // bits, hence the wrap: a reading of 5 after one of 4294967290 is 11 ms later by unsigned
    // subtraction.
    return static_cast<std::uint32_t>(ms);
  }

  LocalTime GetLocalTime() override {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    time_t seconds = ts.tv_sec;
    // On failure all fields are 0; month 0 cannot occur in a real date.
    if (::localtime_r(&seconds, &tm) == nullptr) return LocalTime();
    return LocalTimeFromCalendar(tm, static_cast<unsigned>(ts.tv_nsec / 1000000));
  }

  void SleepMs(std::uint32_t ms) override {
    struct timespec want;
    want.tv_sec = static_cast<time_t>(ms / 1000u);
    // 1500 ms becomes 1 s and 500000000 ns; tv_nsec has to stay below one second.
    want.tv_nsec = static_cast<long>(ms % 1000u) * 1000000L;
    // nanosleep writes the time left back into want, so a signal makes it sleep the remainder, not
    // the whole time again.
    while (::nanosleep(&want, &want) != 0 && errno == EINTR) {
    }
  }

 private:
  // Returns with errno as open left it, which WriteFileAtomic and FillFile's callers of the result
  // rely on to be undisturbed. The mode 0666 matters only when a file is created, and the process
  // umask narrows it.
  static int OpenRetry(const std::string& path, int flags) {
    for (;;) {
      int fd = ::open(path.c_str(), flags, 0666);
      if (fd >= 0 || errno != EINTR) return fd;
    }
  }
};

}  // namespace

Env* DefaultEnv() {
  // A local static is initialised once even when threads race to the first call. It is never
  // deleted, so code that runs during program exit can still use it.
  static Env* const env = new PosixEnv();
  return env;
}

}  // namespace platform
