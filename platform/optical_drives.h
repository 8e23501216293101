// The machine's optical drives: which there are, what they are called, whether
// a disc is in, where it is mounted, and closing a tray.
//
// The drives are the block devices "sr<N>" of sysfs (<sysfs>/class/block),
// in the order of N; the name is the vendor and model the drive reports
// (<sysfs>/class/block/sr<N>/device/vendor and .../model), trimmed and
// joined by a blank. The mount point comes from a mounts file's text (the
// lines of /proc/self/mounts). The disc's state and the tray go through the
// CD-ROM ioctls on the device node.
//
// The readers take their roots as arguments so that tests can feed sample
// trees; files are read through CurrentEnv(). Nothing throws.
#pragma once

#include <string>
#include <vector>

namespace platform {

inline constexpr char kSysfsRoot[] = "/sys";
inline constexpr char kDeviceRoot[] = "/dev";

struct OpticalDrive {
  std::string block_name;   // "sr0"
  std::string device;       // "/dev/sr0"
  std::string name;         // "HL-DT-ST DVDRAM GH24NSD1"; empty when sysfs tells none
  std::string mount_point;  // where the disc is mounted; empty when it is not
};

// The optical drives under sysfs_root, each with its device node under
// device_root and its mount point from mounts_text. Empty when there is none
// (or the folder cannot be read).
std::vector<OpticalDrive> ListOpticalDrives(const std::string& sysfs_root, const std::string& device_root,
                                            const std::string& mounts_text);

enum class DiscState {
  kUnknown,  // the drive cannot be asked (no access, no such device)
  kNoDisc,
  kTrayOpen,
  kNotReady,  // still reading the disc
  kDisc,
};

// The drive status ioctl on the device node.
DiscState ReadDiscState(const std::string& device);

// The close-tray ioctl on the device node. True when the drive took it.
bool CloseDriveTray(const std::string& device);

}  // namespace platform
