// The writing side of the shared picture block: what the program that puts
// pictures on the touch screen does, one command at a time. Each call writes
// the channel's data first and its new sequence number last. Used by
// cuepad-picturesim, and by the tests and the bench to stand in for it.
#pragma once

#include <cstdint>
#include <vector>

#include "features/room/picture_block.h"

namespace picture_block {

struct OverlayPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // ARGB, rows top first
  std::int32_t format = kFormatA8R8G8B8;
};

class BlockWriter {
 public:
  explicit BlockWriter(std::uint8_t* block) : block_(block) {}

  // The 640 × 480 still (fewer pixels leave the rest as it was); translucent
  // asks for the fainter alpha behind the list panel.
  void Still(const std::vector<std::uint32_t>& pixels, bool translucent = false);
  void StillNone();
  // Opens overlay 1 or 2 at (x, y) of a reference screen ref_w × ref_h.
  void OpenOverlay(int channel, const OverlayPicture& picture, int x, int y, int ref_w, int ref_h);
  void MoveOverlay(int channel, int x, int y);
  void CloseOverlay(int channel);

  // The command the client last handled on an overlay channel (word 13).
  std::int32_t Handled(int channel) const { return Channel(block_, channel).Header(kWordHandled); }
  Channel channel(int c) const { return Channel(block_, c); }
  // A new sequence number for channel c (the data of it already written).
  void Bump(int c) const;

 private:
  void Command(int channel, std::int32_t command) const;
  std::uint8_t* block_;
};

}  // namespace picture_block
