// The one door from the system's own code to the operating system: files,
// folders, the environment, the millisecond clock and the local time.
//
// The posix implementation (DefaultEnv) is safe to call from any thread. The
// fake (FakeEnv, env_fake.h) keeps files in memory and lets a test set the clock;
// it is safe from several threads too (one mutex).
//
// Paths are UTF-8 with '/' separators. No method throws; failures are return
// values, as each contract says.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/file_fill.h"
#include "platform/file_view.h"

namespace platform {

struct LocalTime {
  unsigned year = 0, month = 0, day = 0;  // month and day from 1
  unsigned hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// The fields of a broken-down time (as localtime_r or gmtime_r give it) with
// the milliseconds added: what every Env's GetLocalTime returns.
LocalTime LocalTimeFromCalendar(const std::tm& tm, unsigned milliseconds);

struct DirEntry {
  std::string name;  // no folder part
  bool is_folder = false;
};

// WriteFileAtomic writes "<path>.tmp-<pid>-<n>" and renames it. A power cut
// can leave such a file behind; true when name (no folder part) is one.
bool IsAtomicWriteTemp(std::string_view name);

class Env {
 public:
  Env() = default;
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;
  virtual ~Env() = default;

  // --- files --------------------------------------------------------------

  // Opens path. Returns nullptr when it cannot be opened as asked.
  virtual std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode) = 0;

  // Reads the whole file into *bytes. Returns false (and clears *bytes) when the
  // file cannot be read.
  virtual bool ReadFile(const std::string& path, std::string* bytes) = 0;

  // The whole file as a view (file_view.h), mapped where possible; nullptr
  // when it cannot be read. By default the file is read whole.
  virtual std::unique_ptr<FileView> ViewFile(const std::string& path);

  // A new file at path (created, or emptied) of size bytes, to be filled in
  // place (file_fill.h); nullptr when it cannot be made or the disk has no
  // room for it. By default a buffer written through OpenFile at Finish.
  virtual std::unique_ptr<FileFill> FillFile(const std::string& path, std::size_t size);

  // Replaces path with bytes as one step: writes a temporary file beside it,
  // flushes it to disk and renames it over path. On failure path is unchanged and
  // no temporary file remains.
  virtual bool WriteFileAtomic(const std::string& path, std::string_view bytes) = 0;

  // True when path names an existing file or folder.
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsFolder(const std::string& path) = 0;

  // Size of a file in bytes, or -1.
  virtual std::int64_t FileSize(const std::string& path) = 0;

  // Deletes one file. Returns false when it did not exist or could not go.
  virtual bool DeleteFile(const std::string& path) = 0;

  // Renames a file or folder, replacing a file at `to`.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;

  // Lists the entries of a folder (without "." and ".."), sorted by name.
  // Returns false when the folder cannot be read.
  virtual bool ListFolder(const std::string& path, std::vector<DirEntry>* entries) = 0;

  // Creates the folder and any missing parents. True when it exists afterwards.
  virtual bool CreateFolder(const std::string& path) = 0;

  // The local date and time the file was last written (on this system the
  // file's modification time: there is no creation time to ask for). False
  // when the file is missing or the time cannot be read. The default knows
  // no times.
  virtual bool FileModifiedTime(const std::string& path, LocalTime* modified);

  // Makes a file readable, writable and executable for its owner only (mode
  // 0700). False when the file is missing or its mode cannot be set. The
  // default keeps no modes and only asks that the file exists.
  virtual bool MakeOwnerExecutable(const std::string& path);

  // Reads path whole into *bytes only when it is a regular file of at most
  // max_bytes: opened without blocking and without following a final
  // symbolic link, then checked on the open file, so a FIFO, a device, a link
  // or a file that is too large is refused without reading from it. False
  // (and *bytes cleared) otherwise. The default checks Exists, IsFolder and
  // FileSize, then reads.
  virtual bool ReadRegularFile(const std::string& path, std::int64_t max_bytes, std::string* bytes);

  // The absolute path with every symbolic link, "." and ".." resolved;
  // empty when path does not exist or cannot be resolved. The default knows
  // no links: path itself when it exists.
  virtual std::string RealPath(const std::string& path);

  // Deletes every file below path and every sub-folder after emptying it, and
  // path itself when remove_top. Symbolic links are removed, never followed.
  // Returns false when something could not be deleted (the rest is still tried).
  virtual bool DeleteFolderTree(const std::string& path, bool remove_top) = 0;

  // --- environment ----------------------------------------------------------

  // The value of an environment variable; empty when unset.
  virtual std::string GetEnvVar(const std::string& name) = 0;

  // The user's home folder (from HOME, else the password database).
  virtual std::string HomeFolder() = 0;

  // The folder that holds the running program, without a trailing '/'.
  virtual std::string ExecutableFolder() = 0;

  // --- time -----------------------------------------------------------------

  // Milliseconds since an arbitrary start, as an unsigned 32-bit value that
  // wraps after 49.7 days. Compare two readings by unsigned subtraction.
  virtual std::uint32_t TimeGetTime() = 0;

  // The local date and time to the millisecond.
  virtual LocalTime GetLocalTime() = 0;

  // Sleeps the calling thread.
  virtual void SleepMs(std::uint32_t ms) = 0;
};

// The process-wide posix Env. Never destroyed.
Env* DefaultEnv();

// The Env the system's own code uses: DefaultEnv() unless a test or a tool has
// installed another. Install before other threads start; the installed Env must
// outlive its use.
Env* CurrentEnv();
void SetCurrentEnv(Env* env);  // nullptr restores DefaultEnv()

// Installs an Env for the life of a scope (tests).
class ScopedEnv {
 public:
  explicit ScopedEnv(Env* env) : previous_(CurrentEnv()) { SetCurrentEnv(env); }
  ~ScopedEnv() { SetCurrentEnv(previous_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Env* previous_;
};

// Forwards every call to another Env, so a test can override just the calls it
// cares about.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env* target) : target_(target) {}
  Env* target() const { return target_; }

  std::unique_ptr<File> OpenFile(const std::string& p, OpenMode m) override { return target_->OpenFile(p, m); }
  bool ReadFile(const std::string& p, std::string* b) override { return target_->ReadFile(p, b); }
  std::unique_ptr<FileView> ViewFile(const std::string& p) override { return target_->ViewFile(p); }
  bool WriteFileAtomic(const std::string& p, std::string_view b) override { return target_->WriteFileAtomic(p, b); }
  bool Exists(const std::string& p) override { return target_->Exists(p); }
  bool IsFolder(const std::string& p) override { return target_->IsFolder(p); }
  std::int64_t FileSize(const std::string& p) override { return target_->FileSize(p); }
  bool DeleteFile(const std::string& p) override { return target_->DeleteFile(p); }
  bool Rename(const std::string& f, const std::string& t) override { return target_->Rename(f, t); }
  bool ListFolder(const std::string& p, std::vector<DirEntry>* e) override { return target_->ListFolder(p, e); }
  bool CreateFolder(const std::string& p) override { return target_->CreateFolder(p); }
  bool DeleteFolderTree(const std::string& p, bool t) override { return target_->DeleteFolderTree(p, t); }
  bool FileModifiedTime(const std::string& p, LocalTime* t) override { return target_->FileModifiedTime(p, t); }
  bool MakeOwnerExecutable(const std::string& p) override { return target_->MakeOwnerExecutable(p); }
  bool ReadRegularFile(const std::string& p, std::int64_t m, std::string* b) override {
    return target_->ReadRegularFile(p, m, b);
  }
  std::string RealPath(const std::string& p) override { return target_->RealPath(p); }
  std::string GetEnvVar(const std::string& n) override { return target_->GetEnvVar(n); }
  std::string HomeFolder() override { return target_->HomeFolder(); }
  std::string ExecutableFolder() override { return target_->ExecutableFolder(); }
  std::uint32_t TimeGetTime() override { return target_->TimeGetTime(); }
  LocalTime GetLocalTime() override { return target_->GetLocalTime(); }
  void SleepMs(std::uint32_t ms) override { target_->SleepMs(ms); }

 private:
  Env* target_;
};

}  // namespace platform
