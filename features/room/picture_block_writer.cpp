/*
 * Writes pictures and overlay commands into the shared block in the order a polling reader needs:
 * pixels and record, then length and command, then the sequence word through Bump. A reader that
 * sees a new sequence so finds the rest already stored. Nothing is locked, and a later call
 * overwrites the channel without waiting for the last command to be handled.
 */
#include "features/room/picture_block_writer.h"

#include <algorithm>
#include <cstring>

namespace picture_block {

void BlockWriter::Bump(int c) const {
  Channel ch(block_, c);
  // The sum is unsigned so that 2147483647 wraps to the lowest negative number without signed
  // overflow.
  std::int32_t next = static_cast<std::int32_t>(static_cast<std::uint32_t>(ch.Header(kWordSequence)) + 1);
  if (next == 0) next = 1;  // 0 is what a fresh block holds
  ch.SetHeader(kWordSequence, next);
}

void BlockWriter::Still(const std::vector<std::uint32_t>& pixels, bool translucent) {
  Channel ch(block_, kStillChannel);
  const std::size_t n = std::min(pixels.size(), std::size_t(kStillWidth) * kStillHeight);
  std::memcpy(ch.bytes(kHeaderBytes), pixels.data(), n * 4);
  ch.SetHeader(kWordLength, static_cast<std::int32_t>(n * 4));
  ch.SetHeader(kWordHandled, translucent ? 1 : 0);
  ch.SetHeader(kWordState, 0);
  Bump(kStillChannel);
}

void BlockWriter::StillNone() {
  Channel(block_, kStillChannel).SetHeader(kWordState, kStillNone);
  Bump(kStillChannel);
}

void BlockWriter::OpenOverlay(int channel, const OverlayPicture& picture, int x, int y, int ref_w, int ref_h) {
  Channel ch(block_, channel);
  // Room in pixels: (1048576 - 324) / 4 = 262063; pixels past that are cut off.
  const std::size_t room = (ch.room() - kOverlayPixelsAt) / 4;
  const std::size_t n = std::min(picture.pixels.size(), room);
  std::memcpy(ch.bytes(kOverlayPixelsAt), picture.pixels.data(), n * 4);
  // Clearing the whole record leaves the left and top of both rectangles and the updating word at
  // 0, so right and bottom below are simply width and height.
  for (std::size_t w = 0; w < kRecordWords; ++w) ch.SetRecord(static_cast<int>(w), 0);
  ch.SetRecord(kRecWordSize, kRecordSize);
  ch.SetRecord(kRecFormat, picture.format);
  ch.SetRecord(kRecResourceType, kResourceTexture);
  ch.SetRecord(kRecPool, kPoolManaged);
  ch.SetRecord(kRecWidth, picture.width);
  ch.SetRecord(kRecHeight, picture.height);
  ch.SetRecord(kRecReference + 2, ref_w);
  ch.SetRecord(kRecReference + 3, ref_h);
  ch.SetRecord(kRecX, x);
  ch.SetRecord(kRecY, y);
  ch.SetRecord(kRecSource + 2, picture.width);
  ch.SetRecord(kRecSource + 3, picture.height);
  ch.SetHeader(kWordLength, static_cast<std::int32_t>(n * 4));
  Command(channel, kCommandOpen);
}

void BlockWriter::MoveOverlay(int channel, int x, int y) {
  Channel ch(block_, channel);
  ch.SetRecord(kRecX, x);
  ch.SetRecord(kRecY, y);
  Command(channel, kCommandMove);
}

void BlockWriter::CloseOverlay(int channel) { Command(channel, kCommandClose); }

void BlockWriter::Command(int channel, std::int32_t command) const {
  Channel(block_, channel).SetHeader(kWordState, command);
  Bump(channel);
}

}  // namespace picture_block
