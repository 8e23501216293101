// CPictureChannel: the pictures another program on this computer puts on the
// touch screen through the shared picture block (picture_block.h) — a
// full-screen still and two call overlays that it opens, moves and closes.
//
// Open maps the block (created, or opened when the other program made it
// first). Every frame move polls it: a channel is acted on only when its
// sequence word changed. The still's pixels are copied into the 640 × 480
// picture texture; an overlay's open makes its texture from the record and
// pixels, a close drops it, and every overlay command is acknowledged in
// header word 13. The frame render draws the still scaled to the back buffer
// (translucent while the list panel shows) and, above the dialogs, each
// overlay whose last handled command was a move.
//
// Everything read from the block is bounded before use: the other program
// may write anything. A pixel length past the channel or past the texture, an
// overlay of a side of 0 or above 4096, or of a format that cannot be shown,
// is refused and logged; nothing of it is drawn.
//
// The other program may also shrink the block. So the block is never read
// through its mapping: each poll copies the channels' words out of it
// (SharedMemory::Read), the draws read that copy, pixels are copied out the
// same way, and the acknowledgement goes back with Write. A block shorter
// than its size shows no pictures until it is whole again.
//
// An overlay opened again at the size it has keeps its texture, and opens
// that come faster than one every kReopenMs are folded: the last one is made
// when the time has passed.
//
// Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/room/picture_block.h"
#include "platform/shared_memory.h"
#include "ui/view_parts.h"

class CPictureChannel : public IViewPictureChannel {
 public:
  // The shortest time between two overlay textures made from opens.
  static constexpr std::int64_t kReopenMs = 50;

  // memory: where the block is mapped from (DefaultSharedMemory, or a fake);
  // name: the object's name; now_ms: a monotonic clock in milliseconds (the
  // steady clock when empty).
  explicit CPictureChannel(platform::SharedMemoryProvider* memory, std::string name = picture_block::ChannelName(),
                           std::function<std::int64_t()> now_ms = {});
  ~CPictureChannel() override;

  bool Open() override;
  bool OnCreated(gfx::Device* device) override;
  void OnDestroyed() override;
  void Poll() override;
  void DrawPictures(gfx::Sprite* sprite, const PictureDrawContext& context) override;
  void DrawCallOverlays(gfx::Sprite* sprite, const PictureDrawContext& context) override;
  bool TakeChanged() override;

  // What is shown (tests).
  bool PictureShown() const { return m_pictureShown; }
  gfx::Texture* PictureTexture() const { return m_pictureTexture.get(); }
  gfx::Texture* OverlayTexture(int channel) const { return m_overlays[Slot(channel)].texture.get(); }

 private:
  struct Overlay {
    std::unique_ptr<gfx::Texture> texture;
    // The record words the draw reads, as the last poll saw them.
    std::array<std::int32_t, picture_block::kRecordWords> seen{};
    // When the texture was last made from an open, and whether an open that
    // came sooner than kReopenMs after it waits to be made.
    std::int64_t madeAt = 0;
    bool made = false;
    bool pending = false;
  };
  static std::size_t Slot(int channel) { return channel == picture_block::kOverlayChannel2 ? 1 : 0; }
  bool CopyWords();
  void LoseBlock();
  void PollStill();
  void PollOverlay(int channel);
  void OpenOverlay(int channel);
  bool CopyStill();
  bool MakeOverlay(int channel);
  // Copies `length` pixel bytes at `at` of channel c into the texture.
  bool CopyPixels(gfx::Texture* texture, int c, std::size_t at, std::size_t length);

  platform::SharedMemoryProvider* m_memory;
  std::string m_name;
  std::function<std::int64_t()> m_nowMs;
  std::unique_ptr<platform::SharedMemory> m_block;
  bool m_blockWhole = true;
  // The channels' words as the last poll copied them, and the channels over them.
  alignas(4) std::array<std::array<std::uint8_t, picture_block::kWordsBytes>, 4> m_words{};
  std::array<picture_block::Channel, 4> m_channels;
  std::vector<std::uint8_t> m_pixels;
  std::array<std::int32_t, 4> m_lastSequence{};
  gfx::Device* m_device = nullptr;
  std::unique_ptr<gfx::Texture> m_pictureTexture;
  gfx::Rect m_pictureSource{0, 0, picture_block::kStillWidth, picture_block::kStillHeight};
  bool m_pictureShown = false;
  std::int32_t m_pictureState = picture_block::kStillNone;
  std::int32_t m_translucency = 0;
  std::array<Overlay, 2> m_overlays;
  bool m_changed = false;
};

// The channel on this computer's shared memory.
std::unique_ptr<IViewPictureChannel> MakePictureChannel();
