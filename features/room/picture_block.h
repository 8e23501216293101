// The shared picture block: the layout that the client and the program that
// puts pictures on the touch screen both rely on, and word access to it.
//
// A 12 MB block in four channels: 0 reserved (8 MB), 1 and 2 the call
// overlays (1 MB each), 3 the 640 × 480 still picture (2 MB). Every channel
// starts with 16 little-endian 32-bit header words; channel 3's pixels follow
// at byte 64, an overlay's 65-word record at byte 64 and its pixels after the
// record. The other program writes at any time; the sequence word is the only
// handshake (it changes after the rest is written).
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace picture_block {

static_assert(std::endian::native == std::endian::little, "the block's words are little-endian");

// The object's name; CUEPAD_PICTURE_CHANNEL names another (a test sandbox, a
// second screen on one computer).
inline constexpr char kName[] = "/Songpick-{BCBBB450-A82E-4b4c-9EAB-1404777AA456}";
inline constexpr char kNameVariable[] = "CUEPAD_PICTURE_CHANNEL";
inline constexpr std::size_t kBlockSize = 0xC00000;

inline constexpr int kOverlayChannel1 = 1, kOverlayChannel2 = 2, kStillChannel = 3;
inline constexpr std::size_t kChannelOffset[4] = {0, 0x800000, 0x900000, 0xA00000};
inline constexpr std::size_t kChannelRoom[4] = {0x800000, 0x100000, 0x100000, 0x200000};

// Header words.
inline constexpr int kWordSequence = 1;
inline constexpr int kWordState = 2;     // still: -1 none; overlay: the command
inline constexpr int kWordHandled = 13;  // overlay: last command handled; still: translucency
inline constexpr int kWordLength = 14;   // bytes of pixel data
inline constexpr std::size_t kHeaderBytes = 64;

inline constexpr std::int32_t kStillNone = -1;
inline constexpr int kStillWidth = 640, kStillHeight = 480;

inline constexpr std::int32_t kCommandOpen = 1, kCommandMove = 2, kCommandClose = 3;

// The overlay record, words from byte 64 of the channel.
inline constexpr std::int32_t kRecordSize = 260;
inline constexpr std::size_t kRecordWords = kRecordSize / 4;
inline constexpr int kRecWordSize = 0;
inline constexpr int kRecFormat = 1, kRecResourceType = 2, kRecUsage = 3, kRecPool = 4;
inline constexpr int kRecWidth = 7, kRecHeight = 8;
inline constexpr int kRecReference = 13;  // left, top, right, bottom
inline constexpr int kRecX = 17, kRecY = 18, kRecExtra = 19;
inline constexpr int kRecSource = 21;  // left, top, right, bottom
inline constexpr int kRecUpdating = 25;
inline constexpr std::size_t kOverlayPixelsAt = kHeaderBytes + kRecordSize;
// What a reader copies of a channel to read its words: the header and the
// record (the still has no record; the copy is as long for every channel).
inline constexpr std::size_t kWordsBytes = kOverlayPixelsAt;

// Direct3D format codes of the pictures that can be shown.
inline constexpr std::int32_t kFormatA8R8G8B8 = 21, kFormatX8R8G8B8 = 22;
inline constexpr std::int32_t kResourceTexture = 3, kPoolManaged = 1;
inline constexpr std::int32_t kMaxOverlaySide = 4096;

// One channel of a mapped block.
class Channel {
 public:
  Channel() = default;
  Channel(std::uint8_t* block, int channel) : base_(block + kChannelOffset[channel]), room_(kChannelRoom[channel]) {}
  // Channel `channel` over a copy of its first bytes (its header, and an
  // overlay's record) at `copy`: its words read as the block's do.
  static Channel OverCopy(std::uint8_t* copy, int channel) {
    Channel c;
    c.base_ = copy;
    c.room_ = kChannelRoom[channel];
    return c;
  }
  bool valid() const { return base_ != nullptr; }
  std::size_t room() const { return room_; }
  std::uint8_t* bytes(std::size_t at) const { return base_ + at; }

  // The sequence is read with acquire so that what the writer wrote before it
  // is seen; the other words need no order.
  std::int32_t Sequence() const { return Load(kWordSequence, std::memory_order_acquire); }
  std::int32_t Header(int word) const { return Load(word, std::memory_order_relaxed); }
  std::int32_t Record(int word) const { return Load(16 + word, std::memory_order_relaxed); }
  void SetHeader(int word, std::int32_t v) const { Store(word, v, std::memory_order_release); }
  void SetRecord(int word, std::int32_t v) const { Store(16 + word, v, std::memory_order_relaxed); }

 private:
  std::int32_t Load(int word, std::memory_order order) const {
    return std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(base_ + 4 * word)).load(order);
  }
  void Store(int word, std::int32_t v, std::memory_order order) const {
    std::atomic_ref<std::int32_t>(*reinterpret_cast<std::int32_t*>(base_ + 4 * word)).store(v, order);
  }

  std::uint8_t* base_ = nullptr;
  std::size_t room_ = 0;
};

// kName, or the name CUEPAD_PICTURE_CHANNEL gives.
std::string ChannelName();

}  // namespace picture_block
