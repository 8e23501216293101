// cuepad-picturesim: stands in for the program that puts pictures on the
// touch screen through the shared picture block, for demos, tests and venue
// checks. Each command is one write of the block with a new sequence number.
//
//   cuepad-picturesim [--wait MS] still FILE.png [--translucent]
//   cuepad-picturesim [--wait MS] still none
//   cuepad-picturesim [--wait MS] overlay 1|2 open FILE.png X Y --reference WxH
//   cuepad-picturesim [--wait MS] overlay 1|2 move X Y
//   cuepad-picturesim [--wait MS] overlay 1|2 close
//
// A still other than 640 × 480 is scaled to it. --translucent asks for the
// fainter picture behind the list panel. An overlay command waits up to
// --wait milliseconds (3000; 0 does not wait) for the client to acknowledge it.
// The block is "/Songpick-{...}", or the one CUEPAD_PICTURE_CHANNEL names.
//
// Exit codes: 0 written (and acknowledged), 1 the block or picture cannot be
// used, 2 a bad command line, 3 an overlay command not acknowledged in time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/program_options.h"
#include "features/room/picture_block.h"
#include "features/room/picture_block_writer.h"
#include "platform/shared_memory.h"
#include "ui/gfx/png_file.h"

using namespace picture_block;

namespace {

constexpr int kExitCannot = 1, kExitUsage = 2, kExitNotAcknowledged = 3;
constexpr int kDefaultWaitMs = 3000;
constexpr int kPollMs = 5;

const char kUsage[] =
    "usage: cuepad-picturesim [--wait MS] still FILE.png [--translucent]\n"
    "       cuepad-picturesim [--wait MS] still none\n"
    "       cuepad-picturesim [--wait MS] overlay 1|2 open FILE.png X Y --reference WxH\n"
    "       cuepad-picturesim [--wait MS] overlay 1|2 move X Y\n"
    "       cuepad-picturesim [--wait MS] overlay 1|2 close\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

bool ToInt(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < -1000000 || v > 1000000) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ReadPng(const std::string& path, gfx::Picture* p) {
  if (gfx::ReadPicture(path, p) && p->width > 0 && p->height > 0) return true;
  std::fprintf(stderr, "cuepad-picturesim: cannot read the picture %s\n", path.c_str());
  return false;
}

// Nearest-pixel scaling to the still's size.
std::vector<std::uint32_t> StillPixels(const gfx::Picture& p) {
  std::vector<std::uint32_t> out(std::size_t(kStillWidth) * kStillHeight);
  for (int y = 0; y < kStillHeight; ++y) {
    const int sy = y * p.height / kStillHeight;
    for (int x = 0; x < kStillWidth; ++x) {
      out[std::size_t(y) * kStillWidth + x] = p.pixels[std::size_t(sy) * p.width + x * p.width / kStillWidth];
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = AnswerStandardOptions(argc, argv, "cuepad-picturesim", kUsage); code >= 0) return code;
  std::vector<std::string> args(argv + 1, argv + argc);
  int wait_ms = kDefaultWaitMs;
  if (args.size() >= 2 && args[0] == "--wait") {
    if (!ToInt(args[1], &wait_ms) || wait_ms < 0) return Usage();
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage();

  // Everything is checked before the block is touched.
  enum class Do { kStill, kStillNone, kOpen, kMove, kClose } what;
  gfx::Picture picture;
  int channel = 0, x = 0, y = 0, ref_w = 0, ref_h = 0;
  bool translucent = false;
  if (args[0] == "still") {
    if (args.size() == 2 && args[1] == "none") {
      what = Do::kStillNone;
    } else if (args.size() == 2 || (args.size() == 3 && args[2] == "--translucent")) {
      what = Do::kStill;
      translucent = args.size() == 3;
      if (!ReadPng(args[1], &picture)) return kExitCannot;
    } else {
      return Usage();
    }
  } else if (args[0] == "overlay" && args.size() >= 3) {
    if (args[1] == "1")
      channel = kOverlayChannel1;
    else if (args[1] == "2")
      channel = kOverlayChannel2;
    else
      return Usage();
    if (args[2] == "open" && args.size() == 8 && args[6] == "--reference") {
      what = Do::kOpen;
      if (!ToInt(args[4], &x) || !ToInt(args[5], &y) || std::sscanf(args[7].c_str(), "%dx%d", &ref_w, &ref_h) != 2 ||
          ref_w <= 0 || ref_h <= 0) {
        return Usage();
      }
      if (!ReadPng(args[3], &picture)) return kExitCannot;
      if (std::size_t(picture.width) * picture.height * 4 > kChannelRoom[channel] - kOverlayPixelsAt) {
        std::fprintf(stderr, "cuepad-picturesim: %s is larger than an overlay channel holds\n", args[3].c_str());
        return kExitCannot;
      }
    } else if (args[2] == "move" && args.size() == 5) {
      what = Do::kMove;
      if (!ToInt(args[3], &x) || !ToInt(args[4], &y)) return Usage();
    } else if (args[2] == "close" && args.size() == 3) {
      what = Do::kClose;
    } else {
      return Usage();
    }
  } else {
    return Usage();
  }

  const std::string name = ChannelName();
  std::string why;
  auto block = platform::DefaultSharedMemory()->Open(name, kBlockSize, &why);
  if (!block) {
    std::fprintf(stderr, "cuepad-picturesim: %s cannot be used: %s\n", name.c_str(), why.c_str());
    return kExitCannot;
  }
  BlockWriter writer(block->data());
  std::int32_t command = 0;
  switch (what) {
    case Do::kStill:
      writer.Still(StillPixels(picture), translucent);
      break;
    case Do::kStillNone:
      writer.StillNone();
      break;
    case Do::kOpen: {
      OverlayPicture overlay;
      overlay.width = picture.width;
      overlay.height = picture.height;
      overlay.pixels = std::move(picture.pixels);
      writer.OpenOverlay(channel, overlay, x, y, ref_w, ref_h);
      command = kCommandOpen;
      break;
    }
    case Do::kMove:
      writer.MoveOverlay(channel, x, y);
      command = kCommandMove;
      break;
    case Do::kClose:
      writer.CloseOverlay(channel);
      command = kCommandClose;
      break;
  }
  if (command == 0 || wait_ms == 0) return 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (writer.Handled(channel) != command) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "cuepad-picturesim: overlay %d: command %d not acknowledged in %d ms\n", channel, command,
                   wait_ms);
      return kExitNotAcknowledged;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  return 0;
}
