// Removable drives and their arrival.
//
// A removable drive is a mount point whose block device is removable: the
// device's disk (a partition counts as its disk) has "1" in
// /sys/block/<disk>/removable. The set of such mount points stands where the
// Windows client had its drive mask. Arrival is noticed by polling
// /proc/self/mounts, which the kernel marks whenever the mount table changes;
// the watcher then compares the removable mount points with those it saw
// before.
//
// The readers of the two files are separate so that tests can feed them text.
// The watcher is used by one thread (the window thread); nothing throws.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace platform {

inline constexpr char kMountsPath[] = "/proc/self/mounts";
inline constexpr char kSysBlockPath[] = "/sys/block";

struct MountEntry {
  std::string device;       // "/dev/sdb1"
  std::string mount_point;  // with "\040" and the like decoded
};

// The lines of a mounts file.
std::vector<MountEntry> ParseMounts(const std::string& text);

// The disk of a device node: "/dev/sdb1" → "sdb", "/dev/mmcblk0p1" → "mmcblk0",
// "/dev/nvme0n1p2" → "nvme0n1"; empty for what is not under /dev.
std::string DiskOfDevice(const std::string& device);

// Whether the disk is removable (reads /sys/block/<disk>/removable).
using RemovableDiskTest = std::function<bool(const std::string& disk)>;
bool SysBlockRemovable(const std::string& disk);

// The removable mount points among the entries.
std::set<std::string> RemovableMountPoints(const std::vector<MountEntry>& mounts, const RemovableDiskTest& removable);

// A test and deployment override: when this variable is set, its
// ':'-separated folders are the removable drives. CurrentRemovableDrives then
// gives them as they are (a test stands a plain folder in for a stick), and
// the watcher reports the arrival of a mount on one of them, for a kiosk
// whose sticks the kernel does not mark removable.
inline constexpr char kRemovableDrivesVar[] = "CUEPAD_REMOVABLE_DRIVES";

// The removable mount points of this machine now (or those of
// kRemovableDrivesVar).
std::set<std::string> CurrentRemovableDrives();

class DriveWatcher {
 public:
  DriveWatcher();
  ~DriveWatcher();
  DriveWatcher(const DriveWatcher&) = delete;
  DriveWatcher& operator=(const DriveWatcher&) = delete;

  // Opens the mount table and notes the drives present now. False when the
  // table cannot be opened (the watcher then reports nothing).
  bool Start();

  // Does not wait. When the mount table changed since the last call, fills
  // *arrived with the removable mount points that are new and returns true
  // when there is at least one.
  bool Poll(std::vector<std::string>* arrived);

 private:
  int fd_ = -1;
  std::set<std::string> known_;
};

}  // namespace platform
