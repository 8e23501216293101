/*
 * Keeps a whole file system, environment and pair of clocks in memory behind one mutex. Public
 * methods take the mutex, normalize the path and look it up in nodes_, an ordered map from full
 * path to node, where a folder's contents are the keys that begin with its path and a slash.
 * Methods ending in Locked expect the mutex to be held already. File bytes are shared between a
 * node and the handles opened on it, and sets of paths make chosen operations fail. Time moves
 * only when a caller sets or advances it.
 */
#include "platform/env_fake.h"

#include <time.h>

#include <algorithm>

namespace platform {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;

// Both paths must be normalized. The test for '/' after the root keeps whole names apart: "/a"
// covers "/a" and "/a/b" but not "/ab".
bool IsBelowOrAt(const std::string& root, const std::string& norm) {
  if (root == "/") return true;
  return norm == root ||
         (norm.size() > root.size() && norm.compare(0, root.size(), root) == 0 && norm[root.size()] == '/');
}

// Expects a normalized, non-empty path: "/a/b" gives "/a", and "/a" gives "/" because its only
// slash is at 0.
std::string Parent(const std::string& norm) {
  std::size_t slash = norm.find_last_of('/');
  return slash == 0 ? "/" : norm.substr(0, slash);
}

// timegm reads the fields as UTC, so the host's time zone and daylight saving play no part, and
// GetLocalTime can undo it with gmtime_r. 1970-01-02 00:00:01.500 gives 86401 * 1000 + 500 =
// 86401500.
std::int64_t ToEpochMs(const LocalTime& t) {
  struct tm tm = {};
  tm.tm_year = static_cast<int>(t.year) - 1900;
  tm.tm_mon = static_cast<int>(t.month) - 1;
  tm.tm_mday = static_cast<int>(t.day);
  tm.tm_hour = static_cast<int>(t.hour);
  tm.tm_min = static_cast<int>(t.minute);
  tm.tm_sec = static_cast<int>(t.second);
  return static_cast<std::int64_t>(::timegm(&tm)) * kMsPerSecond + t.milliseconds;
}

}  // namespace

// An open handle with its own position. It shares the bytes it was opened on, so it goes on
// working after the path is deleted, renamed or atomically replaced. It locks the mutex of its
// FakeEnv on every call, so the FakeEnv must outlive it.
class FakeEnv::FakeFile final : public File {
 public:
  FakeFile(FakeEnv* env, std::string path, std::shared_ptr<std::string> data, bool readable, bool writable, bool append)
      : env_(env),
        path_(std::move(path)),
        data_(std::move(data)),
        readable_(readable),
        writable_(writable),
        append_(append) {}

  std::int64_t Read(void* buf, std::size_t n) override {
    std::lock_guard<std::mutex> lock(env_->mu_);
    if (!readable_) return -1;
    // The position can lie past the end, after a seek or after another handle truncated the file.
    // Testing it first keeps the subtraction below from wrapping.
    if (pos_ >= data_->size()) return 0;
    std::size_t count = std::min(n, data_->size() - pos_);
    std::copy_n(data_->data() + pos_, count, static_cast<char*>(buf));
    pos_ += count;
    return static_cast<std::int64_t>(count);
  }

  bool Write(std::string_view data) override {
    std::lock_guard<std::mutex> lock(env_->mu_);
    // The failure set is consulted on each write, so a test can make writes fail while the file is
    // already open. The path checked is the one given at opening, even after a rename.
    if (!writable_ || Covers(env_->fail_writes_, path_)) return false;
    // In append mode every write lands at the current end, whatever Seek did before.
    if (append_) pos_ = data_->size();
    if (pos_ > data_->size()) data_->resize(pos_, '\0');  // a hole after a seek past the end
    // Overwrites what is there and appends the rest: with "abcdef" at position 4, writing "XYZ"
    // has an overlap of 2, turns "ef" into "XY", appends "Z" and leaves the position at 7.
    std::size_t overlap = std::min(data.size(), data_->size() - pos_);
    data_->replace(pos_, overlap, data.data(), overlap);
    data_->append(data.data() + overlap, data.size() - overlap);
    pos_ += data.size();
    return true;
  }

  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
    std::lock_guard<std::mutex> lock(env_->mu_);
    std::int64_t base = origin == SeekOrigin::kBegin     ? 0
                        : origin == SeekOrigin::kCurrent ? static_cast<std::int64_t>(pos_)
                                                         : static_cast<std::int64_t>(data_->size());
    std::int64_t target = base + offset;
    // A target before the start fails and leaves the position as it was; one past the end is
    // accepted and fills with zeros only when something is written.
    if (target < 0) return -1;
    pos_ = static_cast<std::size_t>(target);
    return target;
  }

  std::int64_t Tell() override {
    std::lock_guard<std::mutex> lock(env_->mu_);
    return static_cast<std::int64_t>(pos_);
  }

  bool Flush() override {
    std::lock_guard<std::mutex> lock(env_->mu_);
    // Nothing is buffered, so this only reports the injected failure; a handle opened for reading
    // succeeds.
    return !writable_ || !Covers(env_->fail_writes_, path_);
  }

 private:
  FakeEnv* env_;
  std::string path_;
  // Co-owned with the node, which may drop its share first.
  std::shared_ptr<std::string> data_;
  bool readable_, writable_, append_;
  std::size_t pos_ = 0;
};

FakeEnv::FakeEnv() : local_ms_(ToEpochMs(LocalTime{2024, 1, 1, 0, 0, 0, 0})) {}
FakeEnv::~FakeEnv() = default;

// Gives each path one spelling, so it can serve as a map key: "a/./b//../c" becomes "/a/c".
// Relative paths are taken from the root, and ".." at the root is dropped. An empty path stays
// empty, which callers treat as invalid.
std::string FakeEnv::Normalize(const std::string& path) {
  if (path.empty()) return "";
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

// Marking a folder therefore affects everything below it as well.
bool FakeEnv::Covers(const std::set<std::string>& roots, const std::string& norm) {
  for (const std::string& root : roots) {
    if (IsBelowOrAt(root, norm)) return true;
  }
  return false;
}

// The root has no node of its own, so it is special-cased here and in IsFolderLocked.
bool FakeEnv::ExistsLocked(const std::string& norm) const { return norm == "/" || nodes_.count(norm) > 0; }

bool FakeEnv::IsFolderLocked(const std::string& norm) const {
  if (norm == "/") return true;
  auto it = nodes_.find(norm);
  return it != nodes_.end() && it->second.is_folder;
}

bool FakeEnv::ParentIsFolderLocked(const std::string& norm) const { return IsFolderLocked(Parent(norm)); }

bool FakeEnv::MakeFoldersLocked(const std::string& norm) {
  if (norm == "/") return true;
  for (std::size_t pos = 1; pos <= norm.size(); ++pos) {
    // Stops only at the end of each component: "/a/b" is handled as "/a" at 2 and "/a/b" at 4.
    // Folders made before a failure remain.
    if (pos != norm.size() && norm[pos] != '/') continue;
    std::string prefix = norm.substr(0, pos);
    auto it = nodes_.find(prefix);
    if (it == nodes_.end()) {
      // Asked only for a folder that has to be created; an existing one is passed through.
      if (ReadOnlyLocked(prefix)) return false;
      nodes_[prefix].is_folder = true;
    } else if (!it->second.is_folder) {
      return false;
    }
  }
  return true;
}

bool FakeEnv::HasChildrenLocked(const std::string& norm) const {
  std::string prefix = norm == "/" ? "/" : norm + "/";
  // The first key not below "/a/" is a child if there is any, since the map's order keeps keys
  // with a common prefix together. The slash in the prefix excludes the folder itself and a
  // sibling such as "/ab".
  auto it = nodes_.lower_bound(prefix);
  return it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

std::unique_ptr<File> FakeEnv::OpenFile(const std::string& path, OpenMode mode) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  if (norm.empty() || norm == "/") return nullptr;
  bool readable = mode == OpenMode::kRead || mode == OpenMode::kReadWrite;
  bool writable = mode != OpenMode::kRead;
  // kRead and kReadWrite need an existing file; kWrite and kAppend create a missing one, provided
  // its parent folder exists.
  bool creates = mode == OpenMode::kWrite || mode == OpenMode::kAppend;
  if (readable && Covers(fail_reads_, norm)) return nullptr;
  // Paths given to FailWrites are not checked here: the file opens and the later Write fails.
  if (writable && ReadOnlyLocked(norm)) return nullptr;
  auto it = nodes_.find(norm);
  if (it != nodes_.end() && it->second.is_folder) return nullptr;
  if (it == nodes_.end()) {
    if (!creates || !ParentIsFolderLocked(norm)) return nullptr;
    Node node;
    node.data = std::make_shared<std::string>();
    it = nodes_.emplace(norm, std::move(node)).first;
  } else if (mode == OpenMode::kWrite) {
    // Emptied in place, so handles already open on the file see it shrink, unlike after
    // WriteFileAtomic.
    it->second.data->clear();
  }
  return std::make_unique<FakeFile>(this, norm, it->second.data, readable, writable, mode == OpenMode::kAppend);
}

bool FakeEnv::ReadFile(const std::string& path, std::string* bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  bytes->clear();
  std::string norm = Normalize(path);
  auto it = nodes_.find(norm);
  if (it == nodes_.end() || it->second.is_folder || Covers(fail_reads_, norm)) return false;
  *bytes = *it->second.data;
  return true;
}

bool FakeEnv::WriteFileAtomic(const std::string& path, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  // Every check comes before the map is touched, so a failure leaves the old file whole. No
  // temporary name ever appears in nodes_.
  if (norm.empty() || norm == "/" || ReadOnlyLocked(norm) || Covers(fail_writes_, norm)) return false;
  if (!ParentIsFolderLocked(norm) || IsFolderLocked(norm)) return false;
  Node node;
  node.data = std::make_shared<std::string>(bytes);  // a new inode: open handles keep the old bytes
  nodes_[norm] = std::move(node);
  return true;
}

bool FakeEnv::Exists(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  return !norm.empty() && ExistsLocked(norm);
}

bool FakeEnv::IsFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  return !norm.empty() && IsFolderLocked(norm);
}

std::int64_t FakeEnv::FileSize(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = nodes_.find(Normalize(path));
  if (it == nodes_.end() || it->second.is_folder) return -1;
  return static_cast<std::int64_t>(it->second.data->size());
}

bool FakeEnv::DeleteFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  auto it = nodes_.find(norm);
  if (it == nodes_.end() || it->second.is_folder || ReadOnlyLocked(norm)) return false;
  // Drops only the node's share of the bytes; open handles keep theirs.
  nodes_.erase(it);
  return true;
}

bool FakeEnv::Rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string src = Normalize(from), dst = Normalize(to);
  auto it = nodes_.find(src);
  if (it == nodes_.end() || dst.empty() || dst == "/") return false;
  if (ReadOnlyLocked(src) || ReadOnlyLocked(dst) || !ParentIsFolderLocked(dst)) return false;
  // Comes after the checks, so renaming a path to itself still fails when it is missing or
  // read-only.
  if (src == dst) return true;
  auto target = nodes_.find(dst);
  if (!it->second.is_folder) {
    if (target != nodes_.end() && target->second.is_folder) return false;
    // Copied out before the erase destroys the node. The copy shares the same bytes, so open
    // handles stay tied to the moved file.
    Node node = it->second;
    nodes_.erase(it);
    nodes_[dst] = std::move(node);
    return true;
  }
  // A folder: not into itself, and only over a missing or empty folder.
  if (IsBelowOrAt(src, dst)) return false;
  if (target != nodes_.end()) {
    // This also refuses a target that is an ancestor of the source, because it has at least the
    // source below it.
    if (!target->second.is_folder || HasChildrenLocked(dst)) return false;
    nodes_.erase(target);
  }
  std::vector<std::pair<std::string, Node>> moved;
  moved.emplace_back(dst, it->second);
  nodes_.erase(it);
  std::string prefix = src + "/";
  for (auto i = nodes_.lower_bound(prefix); i != nodes_.end() && i->first.compare(0, prefix.size(), prefix) == 0;) {
    // Cutting at src.size() keeps the slash: moving "/a" to "/b" turns "/a/x/y" into "/b" plus
    // "/x/y".
    moved.emplace_back(dst + i->first.substr(src.size()), i->second);
    i = nodes_.erase(i);
  }
  for (auto& entry : moved) nodes_[entry.first] = std::move(entry.second);
  return true;
}

bool FakeEnv::ListFolder(const std::string& path, std::vector<DirEntry>* entries) {
  std::lock_guard<std::mutex> lock(mu_);
  entries->clear();
  std::string norm = Normalize(path);
  if (norm.empty() || !IsFolderLocked(norm) || Covers(fail_reads_, norm)) return false;
  std::string prefix = norm == "/" ? "/" : norm + "/";
  for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    std::string rest = it->first.substr(prefix.size());
    // Keeps direct children only: below "/a", the key "/a/b" leaves "b", while "/a/b/c" leaves
    // "b/c" and is skipped.
    if (rest.empty() || rest.find('/') != std::string::npos) continue;
    entries->push_back(DirEntry{rest, it->second.is_folder});
  }
  std::sort(entries->begin(), entries->end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return true;
}

bool FakeEnv::CreateFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  return !norm.empty() && MakeFoldersLocked(norm);
}

bool FakeEnv::DeleteFolderTree(const std::string& path, bool remove_top) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  if (norm.empty()) return false;
  // A missing path counts as deleted already.
  if (!ExistsLocked(norm)) return true;
  if (!IsFolderLocked(norm)) {
    // A plain file is its own top, so it goes only when the top may be removed.
    if (!remove_top || ReadOnlyLocked(norm)) return false;
    nodes_.erase(norm);
    return true;
  }
  bool ok = true;
  std::string prefix = norm == "/" ? "/" : norm + "/";
  // Children first (longest paths first), keeping what is read-only and every
  // folder above it.
  std::vector<std::string> below;
  for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    below.push_back(it->first);
  }
  // A path is longer than the folder that holds it, so this order reaches each folder after its
  // contents.
  std::sort(below.begin(), below.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& p : below) {
    if (ReadOnlyLocked(p)) {
      ok = false;
      continue;
    }
    // ok needs no change here: whatever survived inside goes back to a read-only path, which has
    // already cleared it.
    if (nodes_[p].is_folder && HasChildrenLocked(p)) continue;  // something survived inside
    nodes_.erase(p);
  }
  // The root stays even when remove_top is set; only its contents go.
  if (remove_top && norm != "/") {
    if (HasChildrenLocked(norm) || ReadOnlyLocked(norm)) return false;
    nodes_.erase(norm);
  }
  return ok;
}

std::string FakeEnv::GetEnvVar(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = env_vars_.find(name);
  return it != env_vars_.end() ? it->second : "";
}

std::string FakeEnv::HomeFolder() {
  // Takes no lock itself, because GetEnvVar does and a std::mutex must not be locked twice by one
  // thread. An empty HOME counts as unset.
  std::string home = GetEnvVar("HOME");
  return home.empty() ? "/home/user" : home;
}

std::string FakeEnv::ExecutableFolder() {
  std::lock_guard<std::mutex> lock(mu_);
  return executable_folder_;
}

std::uint32_t FakeEnv::TimeGetTime() {
  std::lock_guard<std::mutex> lock(mu_);
  return clock_ms_;
}

LocalTime FakeEnv::GetLocalTime() {
  std::lock_guard<std::mutex> lock(mu_);
  std::int64_t ms = local_ms_;
  // Whole seconds go to gmtime_r and the remainder becomes the milliseconds: 1500 splits into 1 s
  // and 500 ms.
  time_t seconds = static_cast<time_t>(ms / kMsPerSecond);
  struct tm tm = {};
  ::gmtime_r(&seconds, &tm);
  return LocalTimeFromCalendar(tm, static_cast<unsigned>(ms % kMsPerSecond));
}

// Returns at once; both clocks move as if the time had passed, so waiting code runs without delay.
void FakeEnv::SleepMs(std::uint32_t ms) { Advance(ms); }

// Test setup: unlike WriteFileAtomic it creates missing parents and does not ask whether the file
// itself is marked to fail. The bytes go into a new buffer, so handles open on an older file keep
// the old ones.
bool FakeEnv::SetFile(const std::string& path, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  if (norm.empty() || norm == "/" || !MakeFoldersLocked(Parent(norm)) || IsFolderLocked(norm)) return false;
  Node node;
  node.data = std::make_shared<std::string>(bytes);
  nodes_[norm] = std::move(node);
  return true;
}

// Ignores paths given to FailReads, so a test can inspect a file that the code under test cannot
// read.
bool FakeEnv::GetFile(const std::string& path, std::string* bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  bytes->clear();
  auto it = nodes_.find(Normalize(path));
  if (it == nodes_.end() || it->second.is_folder) return false;
  *bytes = *it->second.data;
  return true;
}

// Folders are listed too, in path order; the root is absent because it has no node.
std::vector<std::string> FakeEnv::AllPaths() {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> out;
  for (const auto& entry : nodes_) out.push_back(entry.first);
  return out;
}

void FakeEnv::SetEnvVar(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(mu_);
  env_vars_[name] = value;
}

void FakeEnv::UnsetEnvVar(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  env_vars_.erase(name);
}

void FakeEnv::SetExecutableFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  executable_folder_ = path;
}

// Sets the millisecond counter alone; the local time stays put. SetLocalTime is the reverse, and
// Advance moves both.
void FakeEnv::SetTime(std::uint32_t ms) {
  std::lock_guard<std::mutex> lock(mu_);
  clock_ms_ = ms;
}

void FakeEnv::Advance(std::uint32_t ms) {
  std::lock_guard<std::mutex> lock(mu_);
  clock_ms_ += ms;  // unsigned: wraps after 2^32 ms like the real counter
  local_ms_ += ms;
}

void FakeEnv::SetLocalTime(const LocalTime& time) {
  std::lock_guard<std::mutex> lock(mu_);
  local_ms_ = ToEpochMs(time);
}

// The path need not exist yet. Clearing removes just this exact entry, so a mark set on a folder
// above stays in force.
void FakeEnv::SetReadOnly(const std::string& path, bool read_only) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  if (read_only) {
    read_only_.insert(norm);
  } else {
    read_only_.erase(norm);
  }
}

void FakeEnv::FailWrites(const std::string& path, bool fail) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  if (fail) {
    fail_writes_.insert(norm);
  } else {
    fail_writes_.erase(norm);
  }
}

void FakeEnv::FailReads(const std::string& path, bool fail) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string norm = Normalize(path);
  if (fail) {
    fail_reads_.insert(norm);
  } else {
    fail_reads_.erase(norm);
  }
}

void FakeEnv::ClearFaults() {
  std::lock_guard<std::mutex> lock(mu_);
  read_only_.clear();
  fail_writes_.clear();
  fail_reads_.clear();
}

}  // namespace platform
