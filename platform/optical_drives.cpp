/*
 * Lists the optical drives by combining three sources: block device names and attributes from
 * sysfs, device paths built from the given root, and mount points from the mounts text. Disc state
 * and tray closing work separately, each opening the device node just for one ioctl and keeping no
 * descriptor between calls.
 */
#include "platform/optical_drives.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/drive_watcher.h"
#include "platform/env.h"

namespace platform {
namespace {

constexpr char kBlockPrefix[] = "sr";

// The N of "sr<N>"; -1 for any other name.
long DriveNumber(const std::string& name) {
  // The array's size counts its closing NUL, which is no part of the prefix.
  const std::size_t prefix = sizeof(kBlockPrefix) - 1;
  if (name.size() <= prefix || name.compare(0, prefix, kBlockPrefix) != 0) return -1;
  long n = 0;
  for (std::size_t i = prefix; i < name.size(); ++i) {
    // The cap is tested before the next digit is added, so n stays at or below 10000009 and cannot
    // overflow a long.
    if (name[i] < '0' || name[i] > '9' || n > 1000000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::string Trimmed(std::string text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// An unreadable attribute gives an empty string, just as a blank one does.
std::string ReadAttribute(const std::string& path) {
  std::string bytes;
  if (!CurrentEnv()->ReadFile(path, &bytes)) return {};
  return Trimmed(std::move(bytes));
}

int OpenDrive(const std::string& device) {
  // Without O_NONBLOCK an empty drive refuses the open itself.
  return open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

std::vector<OpticalDrive> ListOpticalDrives(const std::string& sysfs_root, const std::string& device_root,
                                            const std::string& mounts_text) {
  std::vector<OpticalDrive> drives;
  const std::string block = sysfs_root + "/class/block";
  std::vector<DirEntry> entries;
  if (!CurrentEnv()->ListFolder(block, &entries)) return drives;
  std::vector<std::pair<long, std::string>> found;
  for (const DirEntry& e : entries) {
    const long n = DriveNumber(e.name);
    if (n >= 0) found.emplace_back(n, e.name);
  }
  // Pairs compare by number first, so sr2 comes before sr10, which sorting by name would reverse.
  std::sort(found.begin(), found.end());
  const std::vector<MountEntry> mounts = ParseMounts(mounts_text);
  for (const auto& [n, block_name] : found) {
    OpticalDrive d;
    d.block_name = block_name;
    d.device = device_root + "/" + block_name;
    const std::string attributes = block + "/" + block_name + "/device/";
    const std::string vendor = ReadAttribute(attributes + "vendor");
    const std::string model = ReadAttribute(attributes + "model");
    // The blank goes in only when both parts exist; with one missing, the other stands alone.
    d.name = vendor.empty() ? model : model.empty() ? vendor : vendor + " " + model;
    for (const MountEntry& m : mounts) {
      // Paths are compared as text, so the mounts text must name the device as device_root plus
      // block name; the first match wins.
      if (m.device == d.device) {
        d.mount_point = m.mount_point;
        break;
      }
    }
    drives.push_back(std::move(d));
  }
  return drives;
}

DiscState ReadDiscState(const std::string& device) {
  const int fd = OpenDrive(device);
  if (fd < 0) return DiscState::kUnknown;
  // A failed ioctl returns -1, which matches no case below and ends as kUnknown.
  const int status = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  close(fd);
  switch (status) {
    case CDS_NO_DISC:
      return DiscState::kNoDisc;
    case CDS_TRAY_OPEN:
      return DiscState::kTrayOpen;
    case CDS_DRIVE_NOT_READY:
      return DiscState::kNotReady;
    case CDS_DISC_OK:
      return DiscState::kDisc;
    default:
      return DiscState::kUnknown;
  }
}

bool CloseDriveTray(const std::string& device) {
  const int fd = OpenDrive(device);
  if (fd < 0) return false;
  const int rc = ioctl(fd, CDROMCLOSETRAY, 0);
  close(fd);
  return rc == 0;
}

}  // namespace platform
