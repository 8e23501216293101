/*
 * Turns the text of the mount table into the set of removable mount points and reports the ones
 * that appear. ParseMounts splits the table into entries, DiskOfDevice reduces each device to its
 * disk, and a test passed in decides whether that disk counts. DriveWatcher keeps one descriptor
 * open on the table and the last set it computed; Start must succeed before Poll can report
 * anything. An override variable replaces the disk test with a list of folders.
 */
#include "platform/drive_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <sstream>

#include "platform/env.h"

namespace platform {
namespace {

// Mount tables write space, tab, newline and backslash as octal escapes.
std::string DecodeMountField(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// Starts at offset 0 on each call, since the previous reading left the descriptor at the end. On
// false, *text may hold a part of the table.
bool ReadWholeFd(int fd, std::string* text) {
  text->clear();
  if (::lseek(fd, 0, SEEK_SET) < 0) return false;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof(buf));
    if (n < 0) return false;
    if (n == 0) return true;
    text->append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::vector<MountEntry> ParseMounts(const std::string& text) {
  std::vector<MountEntry> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, mount_point;
    // Splitting comes before decoding: a mount point written as "/media/my\040stick" is still one
    // field here and gains its space only afterwards. Lines with fewer than two fields are
    // skipped.
    if (!(fields >> device >> mount_point)) continue;
    out.push_back(MountEntry{DecodeMountField(device), DecodeMountField(mount_point)});
  }
  return out;
}

std::string DiskOfDevice(const std::string& device) {
  const std::string prefix = "/dev/";
  if (device.compare(0, prefix.size(), prefix) != 0) return {};
  std::string name = device.substr(prefix.size());
  if (name.empty() || name.find('/') != std::string::npos) return {};
  // mmcblk0p1, nvme0n1p2, loop0p1: the disk name ends in a digit and the
  // partition follows a 'p'.
  const std::size_t p = name.rfind('p');
  // For "mmcblk0p1" the last 'p' is at 7 with '0' before it and "1" after it, which gives
  // "mmcblk0". In "loop0" an 'o' precedes the 'p', so the name falls through to the list below.
  if (p != std::string::npos && p > 0 && p + 1 < name.size() && std::isdigit(static_cast<unsigned char>(name[p - 1]))) {
    bool digits = true;
    for (std::size_t i = p + 1; i < name.size(); ++i)
      digits = digits && std::isdigit(static_cast<unsigned char>(name[i]));
    if (digits) return name.substr(0, p);
  }
  // Disks whose own name ends in a number have no partition without the 'p'.
  for (const char* numbered : {"mmcblk", "nvme", "loop", "nbd", "md"}) {
    if (name.rfind(numbered, 0) == 0) return name;
  }
  // sdb1, vda2: letters then the partition number.
  std::size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  // "sdb1" becomes "sdb". A name without a trailing number, or with no letter before it such as
  // "dm-0", stays whole.
  if (end > 0 && end < name.size() && std::isalpha(static_cast<unsigned char>(name[end - 1])))
    return name.substr(0, end);
  return name;
}

bool SysBlockRemovable(const std::string& disk) {
  // The name becomes one component of a path, so anything that would lead out of its own folder is
  // refused.
  if (disk.empty() || disk.find('/') != std::string::npos || disk == "." || disk == "..") return false;
  std::string text;
  if (!CurrentEnv()->ReadFile(std::string(kSysBlockPath) + "/" + disk + "/removable", &text)) return false;
  return !text.empty() && text[0] == '1';
}

std::set<std::string> RemovableMountPoints(const std::vector<MountEntry>& mounts, const RemovableDiskTest& removable) {
  std::set<std::string> out;
  for (const MountEntry& m : mounts) {
    const std::string disk = DiskOfDevice(m.device);
    if (!disk.empty() && removable(disk)) out.insert(m.mount_point);
  }
  return out;
}

namespace {

// The drives of the override variable; empty when it is not set.
std::set<std::string> OverrideDrives() {
  const std::string listed = CurrentEnv()->GetEnvVar(kRemovableDrivesVar);
  std::set<std::string> out;
  std::size_t start = 0;
  while (start < listed.size()) {
    std::size_t end = listed.find(':', start);
    if (end == std::string::npos) end = listed.size();
    // Empty pieces are dropped: "/a::/b" gives "/a" and "/b", and a value of colons alone counts
    // as not set.
    if (end > start) out.insert(listed.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The removable mount points of a mount table: with the override, those of
// its mount points that it lists.
std::set<std::string> RemovableInTable(const std::string& table) {
  const std::set<std::string> listed = OverrideDrives();
  if (listed.empty()) return RemovableMountPoints(ParseMounts(table), SysBlockRemovable);
  std::set<std::string> out;
  for (const MountEntry& m : ParseMounts(table)) {
    // Compared as exact text with the decoded mount point, so a listed "/media/a/" does not match
    // "/media/a".
    if (listed.count(m.mount_point) != 0) out.insert(m.mount_point);
  }
  return out;
}

}  // namespace

std::set<std::string> CurrentRemovableDrives() {
  std::set<std::string> listed = OverrideDrives();
  if (!listed.empty()) return listed;
  std::string text;
  if (!CurrentEnv()->ReadFile(kMountsPath, &text)) return {};
  return RemovableInTable(text);
}

DriveWatcher::DriveWatcher() = default;

DriveWatcher::~DriveWatcher() {
  if (fd_ >= 0) ::close(fd_);
}

bool DriveWatcher::Start() {
  // A second call keeps the open descriptor and the known set.
  if (fd_ >= 0) return true;
  fd_ = ::open(kMountsPath, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  std::string text;
  // Reading the table clears its changed mark.
  if (ReadWholeFd(fd_, &text)) known_ = RemovableInTable(text);
  return true;
}

bool DriveWatcher::Poll(std::vector<std::string>* arrived) {
  arrived->clear();
  if (fd_ < 0) return false;
  // The kernel signals a changed mount table as an exceptional condition, not as readable data;
  // the timeout of 0 makes this a mere query.
  pollfd p{fd_, POLLPRI, 0};
  if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLPRI | POLLERR)) == 0) return false;
  std::string text;
  if (!ReadWholeFd(fd_, &text)) return false;
  std::set<std::string> now = RemovableInTable(text);
  for (const std::string& m : now) {
    if (known_.count(m) == 0) arrived->push_back(m);
  }
  // Replaced rather than merged, so a drive that leaves is forgotten and counts as new when it
  // returns: known {A}, then {} and {A} again reports A.
  known_ = std::move(now);
  return !arrived->empty();
}

}  // namespace platform
