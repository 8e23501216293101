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
// Window thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "features/room/picture_block.h"
#include "platform/shared_memory.h"
#include "ui/view_parts.h"

class CPictureChannel : public IViewPictureChannel {
 public:
  // memory: where the block is mapped from (DefaultSharedMemory, or a fake);
  // name: the object's name.
  explicit CPictureChannel(platform::SharedMemoryProvider* memory, std::string name = picture_block::ChannelName());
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
  };
  static std::size_t Slot(int channel) { return channel == picture_block::kOverlayChannel2 ? 1 : 0; }
  void PollStill();
  void PollOverlay(int channel);
  bool CopyStill();
  bool MakeOverlay(int channel);

  platform::SharedMemoryProvider* m_memory;
  std::string m_name;
  std::unique_ptr<platform::SharedMemory> m_block;
  std::array<picture_block::Channel, 4> m_channels;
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
