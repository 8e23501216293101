// cuepad-recorder: the disc recorders of this machine, for the client's write
// page.
//
//   cuepad-recorder -list
//   cuepad-recorder -drive N -inject
//   (either may be followed by --sysfs DIR and --mounts FILE, which read
//    another sysfs tree and mounts file: for tests and diagnosis)
//
// -list prints one line per optical drive, in the order of its sr<N> number:
//
//   Recorder 0:HL-DT-ST DVDRAM GH24NSD1, /dev/sr0 [no disc]
//   Recorder 1:ASUS BW-16D1HT, /dev/sr1 [disc] (/media/kiosk/SONGS 2024)
//   Recorder 2:TSSTcorp CDDVDW, /dev/sr2 [disc] ()
//
// The client reads the name between the first ':' and the next ',', takes a
// '(' after the last ']' as a disc in the drive, and lists the folder inside
// the parentheses (the disc's mount point; empty when the disc is not mounted
// or its mount point holds a character the line cannot carry). The name
// therefore never holds ':' ',' '[' ']' '(' or ')'; they become blanks. The
// state in brackets is "no disc", "tray open", "not ready", "disc" or
// "unknown" (the drive cannot be asked: no access); a mounted disc counts as
// in the drive whatever the drive says.
//
// -drive N -inject closes the tray of drive N (the N-th line of -list).
//
// Exit status: 0 after -list (also when there is no drive: no line), 0 when
// the tray took the command, 1 when drive N does not exist or refused it, 2
// for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/program_options.h"
#include "platform/drive_watcher.h"
#include "platform/env.h"
#include "platform/optical_drives.h"

namespace {

constexpr char kRecorderUsage[] =
    "usage: cuepad-recorder -list [--sysfs DIR] [--mounts FILE]\n"
    "       cuepad-recorder -drive N -inject [--sysfs DIR] [--mounts FILE]\n"
    "  -list            one line per optical drive: \"Recorder N:NAME, DEVICE [STATE] (ROOT)\"\n"
    "  -drive N -inject close the tray of drive N\n"
    "  --version, --help\n";

void Usage() { std::fputs(kRecorderUsage, stderr); }

bool LineBreaking(char c) {
  return c == ':' || c == ',' || c == '[' || c == ']' || c == '(' || c == ')' || static_cast<unsigned char>(c) < 0x20;
}

// The name as the line can carry it: no character the client cuts at, blanks
// collapsed.
std::string LineName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (LineBreaking(c)) c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() ? "Optical drive" : out;
}

// A mount point the parentheses can hold, else empty.
std::string LineRoot(const std::string& mount_point) {
  for (char c : mount_point) {
    if (c == '(' || c == ')' || c == ']' || static_cast<unsigned char>(c) < 0x20) return {};
  }
  return mount_point;
}

const char* StateText(platform::DiscState s) {
  switch (s) {
    case platform::DiscState::kNoDisc:
      return "no disc";
    case platform::DiscState::kTrayOpen:
      return "tray open";
    case platform::DiscState::kNotReady:
      return "not ready";
    case platform::DiscState::kDisc:
      return "disc";
    case platform::DiscState::kUnknown:
      break;
  }
  return "unknown";
}

bool ParseIndex(const char* text, int* out) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || n < 0 || n > 1000000) return false;
  *out = static_cast<int>(n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = AnswerStandardOptions(argc, argv, "cuepad-recorder", kRecorderUsage); code >= 0) return code;
  bool list = false, inject = false;
  int drive = -1;
  std::string sysfs = platform::kSysfsRoot;
  std::string mounts_file = platform::kMountsPath;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-list") {
      list = true;
    } else if (a == "-inject") {
      inject = true;
    } else if (a == "-drive" && i + 1 < argc) {
      if (!ParseIndex(argv[++i], &drive)) {
        Usage();
        return 2;
      }
    } else if (a == "--sysfs" && i + 1 < argc) {
      sysfs = argv[++i];
    } else if (a == "--mounts" && i + 1 < argc) {
      mounts_file = argv[++i];
    } else {
      Usage();
      return 2;
    }
  }
  const bool one_use = (list && !inject && drive < 0) || (!list && inject && drive >= 0);
  if (!one_use) {
    Usage();
    return 2;
  }

  std::string mounts;
  platform::CurrentEnv()->ReadFile(mounts_file, &mounts);
  const std::vector<platform::OpticalDrive> drives = platform::ListOpticalDrives(sysfs, platform::kDeviceRoot, mounts);

  if (list) {
    for (std::size_t i = 0; i < drives.size(); ++i) {
      const platform::OpticalDrive& d = drives[i];
      platform::DiscState state = platform::ReadDiscState(d.device);
      if (!d.mount_point.empty()) state = platform::DiscState::kDisc;
      std::string line =
          "Recorder " + std::to_string(i) + ":" + LineName(d.name) + ", " + d.device + " [" + StateText(state) + "]";
      if (state == platform::DiscState::kDisc) line += " (" + LineRoot(d.mount_point) + ")";
      std::printf("%s\n", line.c_str());
    }
    return 0;
  }

  if (static_cast<std::size_t>(drive) >= drives.size()) {
    std::fprintf(stderr, "cuepad-recorder: there is no drive %d (%zu found)\n", drive, drives.size());
    return 1;
  }
  if (!platform::CloseDriveTray(drives[static_cast<std::size_t>(drive)].device)) {
    std::fprintf(stderr, "cuepad-recorder: %s did not close its tray\n",
                 drives[static_cast<std::size_t>(drive)].device.c_str());
    return 1;
  }
  return 0;
}
