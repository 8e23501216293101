// FakeEnv: an Env that keeps files and folders in memory and a clock that only
// moves when told, for tests.
//
// Implements every Env call with the posix semantics the contracts promise:
// - Paths are normalised ("//", ".", ".." and trailing '/' removed); a relative
//   path is taken from "/". The folder "/" always exists.
// - Creating a file needs its folder to exist (CreateFolder makes parents), as
//   on disk. SetFile is the test shortcut that makes missing folders itself.
// - An open File shares the bytes of its file: Seek, Read and Write act on them
//   at once, a file deleted or replaced while open stays readable through the
//   handle, like an unlinked inode. A File must not outlive its FakeEnv.
// - No links: DeleteFolderTree has none to meet.
// - TimeGetTime is a settable 32-bit counter that wraps; SleepMs advances it
//   (and the local time) without waiting.
//
// Faults for testing error paths, each for a path and everything below it:
// SetReadOnly (nothing there can be created, written, deleted or renamed),
// FailWrites (opening works but writing bytes fails, like a full disk) and
// FailReads (files cannot be opened for reading).
//
// Thread-safe: every method, and every File it hands out, takes one mutex.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace platform {

class FakeEnv : public Env {
 public:
  FakeEnv();
  ~FakeEnv() override;

  // --- Env ----------------------------------------------------------------
  std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode) override;
  bool ReadFile(const std::string& path, std::string* bytes) override;
  bool WriteFileAtomic(const std::string& path, std::string_view bytes) override;
  bool Exists(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  std::int64_t FileSize(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool ListFolder(const std::string& path, std::vector<DirEntry>* entries) override;
  bool CreateFolder(const std::string& path) override;
  bool DeleteFolderTree(const std::string& path, bool remove_top) override;
  std::string GetEnvVar(const std::string& name) override;
  std::string HomeFolder() override;        // HOME when set, else "/home/user"
  std::string ExecutableFolder() override;  // "/usr/lib/cuepad-client" unless set
  std::uint32_t TimeGetTime() override;
  LocalTime GetLocalTime() override;        // 2024-01-01 00:00:00.000 unless set
  void SleepMs(std::uint32_t ms) override;  // Advance(ms), returns at once

  // --- test controls --------------------------------------------------------

  // Creates or replaces a file, making missing folders. False when a folder is
  // in the way.
  bool SetFile(const std::string& path, std::string_view bytes);
  // The bytes of a file, or false.
  bool GetFile(const std::string& path, std::string* bytes);
  // Every file and folder path, sorted (folders included, "/" not).
  std::vector<std::string> AllPaths();

  void SetEnvVar(const std::string& name, const std::string& value);
  void UnsetEnvVar(const std::string& name);
  void SetExecutableFolder(const std::string& path);

  void SetTime(std::uint32_t ms);
  // Moves TimeGetTime (wrapping) and the local time forward.
  void Advance(std::uint32_t ms);
  // Sets the local time; month and day from 1. Invalid fields are normalised
  // the way timegm does (e.g. 31 April becomes 1 May).
  void SetLocalTime(const LocalTime& time);

  void SetReadOnly(const std::string& path, bool read_only);
  void FailWrites(const std::string& path, bool fail = true);
  void FailReads(const std::string& path, bool fail = true);
  void ClearFaults();

  // The normal form of a path as this Env stores it ("" for an empty path).
  static std::string Normalize(const std::string& path);

 private:
  class FakeFile;
  struct Node {
    bool is_folder = false;
    std::shared_ptr<std::string> data;  // files only
  };

  bool ExistsLocked(const std::string& norm) const;
  bool IsFolderLocked(const std::string& norm) const;
  bool ParentIsFolderLocked(const std::string& norm) const;
  static bool Covers(const std::set<std::string>& roots, const std::string& norm);
  bool ReadOnlyLocked(const std::string& norm) const { return Covers(read_only_, norm); }
  bool MakeFoldersLocked(const std::string& norm);
  bool HasChildrenLocked(const std::string& norm) const;

  std::mutex mu_;
  std::map<std::string, Node> nodes_;  // by normalised path; "/" is implicit
  std::map<std::string, std::string> env_vars_;
  std::string executable_folder_ = "/usr/lib/cuepad-client";
  std::uint32_t clock_ms_ = 0;
  std::int64_t local_ms_;  // local time as milliseconds since 1970 (as if UTC)
  std::set<std::string> read_only_, fail_writes_, fail_reads_;
};

}  // namespace platform
