/*
 * Turns the pictures another program leaves in shared memory into textures and draws them. A poll
 * copies the block's header words and records into local buffers, compares each channel's sequence
 * word with the last one seen, and loads pixels when it differs. The draws work from those
 * textures and the copied words, and the overlay draw refreshes its copies first. A failed read or
 * write of the block drops everything shown until a poll finds the block whole. OnDestroyed
 * releases the textures but keeps the copied words and the shown state, from which OnCreated
 * rebuilds the pictures.
 */
#include "features/room/picture_channel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#include "base/log.h"

using namespace picture_block;

namespace {

constexpr int kBytesPerPixel = 4;
// Alpha of the still picture: full on its own, 192 behind the list panel, 96 there when the writer
// asked for translucency.
constexpr unsigned kOpaque = 255, kBehindPanel = 192, kBehindPanelTranslucent = 96;

// Copies length bytes, packed rows of the texture's width, into the locked
// texture row by row (its pitch may be wider).
bool CopyInto(gfx::Texture* texture, const std::uint8_t* from, std::size_t length) {
  gfx::LockedRect lr;
  if (!texture->Lock(&lr)) return false;
  const std::size_t row = static_cast<std::size_t>(texture->Width()) * kBytesPerPixel;
  // Ends with the data or the texture, whichever is first; rows the data does not reach keep their
  // old pixels. At 640 wide a row is 2560 bytes, so 6000 bytes fill two rows and 880 bytes of the
  // third.
  for (int y = 0; length > 0 && y < texture->Height(); ++y) {
    const std::size_t n = std::min(row, length);
    std::memcpy(lr.bits + static_cast<std::ptrdiff_t>(y) * lr.pitch, from, n);
    from += n;
    length -= n;
  }
  texture->Unlock();
  return true;
}

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CPictureChannel::CPictureChannel(platform::SharedMemoryProvider* memory, std::string name,
                                 std::function<std::int64_t()> now_ms)
    : m_memory(memory), m_name(std::move(name)), m_nowMs(now_ms ? std::move(now_ms) : SteadyMs) {}

CPictureChannel::~CPictureChannel() = default;

bool CPictureChannel::Open() {
  std::string why;
  m_block = m_memory ? m_memory->Open(m_name, kBlockSize, &why) : nullptr;
  if (!m_block) {
    Log("Picture channel: %s cannot be used (%s); no shared pictures\n", m_name.c_str(), why.c_str());
    return false;
  }
  // Channel 0 is reserved and gets no view. The views point into m_words, so each later CopyWords
  // shows through them without rebinding.
  for (int c = 1; c < 4; ++c) m_channels[std::size_t(c)] = Channel::OverCopy(m_words[std::size_t(c)].data(), c);
  // The result is not needed: a block that is too short still counts as opened, and later polls
  // pick it up once it is whole.
  CopyWords();
  Log("Picture channel: %s %s\n", m_name.c_str(), m_block->created() ? "created" : "opened");
  return true;
}

bool CPictureChannel::OnCreated(gfx::Device* device) {
  m_device = device;
  m_pictureTexture = device->CreateTexture(kStillWidth, kStillHeight, gfx::TextureFormat::kA8R8G8B8);
  if (!m_pictureTexture) return false;
  // A new device has empty textures; what the block holds is shown again.
  if (m_block) {
    if (m_pictureShown) CopyStill();
    // Overlays are remade directly, not through OpenOverlay, so the reopen delay does not hold
    // back a new device. One whose last handled command was a close stays without a texture.
    for (int c : {kOverlayChannel1, kOverlayChannel2}) {
      const std::int32_t handled = m_channels[std::size_t(c)].Header(kWordHandled);
      if (handled == kCommandOpen || handled == kCommandMove) MakeOverlay(c);
    }
  }
  return true;
}

void CPictureChannel::OnDestroyed() {
  m_pictureTexture.reset();
  for (Overlay& o : m_overlays) o.texture.reset();
  m_device = nullptr;
}

// Refreshes the local words that the polls work from. Because a length is checked and used from
// the same copy, the other program cannot change it between the check and the pixel read.
bool CPictureChannel::CopyWords() {
  // The block's last byte first: a block cut anywhere shows nothing.
  std::uint8_t last = 0;
  bool whole = m_block->Read(kBlockSize - 1, &last, 1);
  for (int c = 1; whole && c < 4; ++c)
    whole = m_block->Read(kChannelOffset[c], m_words[std::size_t(c)].data(), kWordsBytes);
  if (!whole) {
    LoseBlock();
    return false;
  }
  if (!m_blockWhole) {
    m_blockWhole = true;
    Log("Picture channel: the block is whole again\n");
  }
  return true;
}

// The block is shorter than its size: nothing of it is shown, and the copy
// of its words says nothing is there, until it is whole again.
void CPictureChannel::LoseBlock() {
  // Logged on the change only, as each poll of a short block comes through here again.
  if (m_blockWhole) {
    m_blockWhole = false;
    Log("Picture channel: the block is shorter than its %zu bytes; no pictures while it is\n", kBlockSize);
  }
  for (auto& words : m_words) words.fill(0);
  // Whatever the block holds when it is whole again is read anew, even where
  // its sequence words come back with the values they had.
  m_lastSequence.fill(std::numeric_limits<std::int32_t>::min());
  // A redraw is asked for only if something was on show; otherwise losing the block changes
  // nothing visible.
  if (m_pictureShown) m_changed = true;
  m_pictureShown = false;
  for (Overlay& o : m_overlays) {
    if (o.texture) m_changed = true;
    o.texture.reset();
    o.pending = false;
  }
}

void CPictureChannel::Poll() {
  if (!m_block || !CopyWords()) return;
  PollStill();
  PollOverlay(kOverlayChannel1);
  PollOverlay(kOverlayChannel2);
}

// Reads through m_pixels, so the texture is locked only once all the bytes have arrived. Callers
// must have bounded length by the channel's room and the texture's size. On a failed read
// LoseBlock has already cleared the overlays and the shown flag when this returns.
bool CPictureChannel::CopyPixels(gfx::Texture* texture, int c, std::size_t at, std::size_t length) {
  m_pixels.resize(length);
  if (!m_block->Read(kChannelOffset[c] + at, m_pixels.data(), length)) {
    LoseBlock();
    return false;
  }
  return CopyInto(texture, m_pixels.data(), length);
}

// Reading clears the flag, so several changes between two calls are reported as one.
bool CPictureChannel::TakeChanged() {
  const bool changed = m_changed;
  m_changed = false;
  return changed;
}

bool CPictureChannel::CopyStill() {
  const Channel& ch = m_channels[kStillChannel];
  // Taken as unsigned so that a negative length becomes huge and fails the check below: -1 reads
  // as 4294967295.
  const std::uint32_t length = static_cast<std::uint32_t>(ch.Header(kWordLength));
  const std::size_t texture_bytes = std::size_t(kStillWidth) * kStillHeight * kBytesPerPixel;
  // The texture's 640 * 480 * 4 = 1228800 bytes is the tighter limit here, as the channel has room
  // for 2097088 after its header.
  if (length > ch.room() - kHeaderBytes || length > texture_bytes) {
    Log("Picture channel: still picture of %u bytes refused (at most %zu)\n", length, texture_bytes);
    return false;
  }
  return m_pictureTexture && CopyPixels(m_pictureTexture.get(), kStillChannel, kHeaderBytes, length);
}

void CPictureChannel::PollStill() {
  const Channel& ch = m_channels[kStillChannel];
  // Looked at before the sequence, so a change of translucency alone causes a redraw without the
  // pixels being copied again.
  const std::int32_t translucency = ch.Header(kWordHandled);
  if (translucency != m_translucency) {
    m_translucency = translucency;
    m_changed = true;
  }
  const std::int32_t sequence = ch.Sequence();
  if (sequence == m_lastSequence[kStillChannel]) return;
  // Stored before the copy, so a refused picture is not tried again at each poll. If the copy
  // finds the block short, LoseBlock replaces this value and the picture is read anew later.
  m_lastSequence[kStillChannel] = sequence;
  m_pictureState = ch.Header(kWordState);
  m_pictureShown = m_pictureState != kStillNone;
  if (m_pictureShown && !CopyStill()) m_pictureShown = false;
  m_changed = true;
}

bool CPictureChannel::MakeOverlay(int channel) {
  Overlay& o = m_overlays[Slot(channel)];
  // The old texture is moved out first, so each early return below destroys it: a refused open
  // leaves the overlay empty instead of showing the previous picture.
  std::unique_ptr<gfx::Texture> texture = std::move(o.texture);
  const Channel& ch = m_channels[std::size_t(channel)];
  if (ch.Record(kRecWordSize) != kRecordSize) return false;
  const std::int32_t format = ch.Record(kRecFormat);
  const std::int32_t width = ch.Record(kRecWidth), height = ch.Record(kRecHeight);
  if (width <= 0 || height <= 0 || width > kMaxOverlaySide || height > kMaxOverlaySide) {
    Log("Picture channel: overlay %d of %d x %d refused (sides 1 to %d)\n", channel, width, height, kMaxOverlaySide);
    return false;
  }
  if (format != kFormatA8R8G8B8 && format != kFormatX8R8G8B8) {
    Log("Picture channel: overlay %d of format %d refused (%d or %d)\n", channel, format, kFormatA8R8G8B8,
        kFormatX8R8G8B8);
    return false;
  }
  const std::uint32_t length = static_cast<std::uint32_t>(ch.Header(kWordLength));
  const std::size_t texture_bytes = std::size_t(width) * std::size_t(height) * kBytesPerPixel;
  // Header and record take 324 bytes of the 1 MB channel, leaving 1048252 for pixels. A full 512 x
  // 512 picture needs 1048576 and is refused, though its sides are allowed.
  if (length > ch.room() - kOverlayPixelsAt || length > texture_bytes) {
    Log("Picture channel: overlay %d of %u bytes refused (at most %zu)\n", channel, length,
        std::min(texture_bytes, ch.room() - kOverlayPixelsAt));
    return false;
  }
  if (m_device == nullptr) return false;
  const gfx::TextureFormat texture_format =
      format == kFormatA8R8G8B8 ? gfx::TextureFormat::kA8R8G8B8 : gfx::TextureFormat::kX8R8G8B8;
  // The same picture size again keeps the texture: only its pixels change.
  if (!texture || texture->Width() != width || texture->Height() != height || texture->Format() != texture_format) {
    texture.reset();
    texture = m_device->CreateTexture(width, height, texture_format);
  }
  if (!texture || !CopyPixels(texture.get(), channel, kOverlayPixelsAt, length)) return false;
  o.texture = std::move(texture);
  return true;
}

// An open: made now, or when kReopenMs have passed since the last one made.
void CPictureChannel::OpenOverlay(int channel) {
  Overlay& o = m_overlays[Slot(channel)];
  const std::int64_t now = m_nowMs();
  // o.made lets the very first open through whatever the clock says. A close does not reset it, so
  // a close and a quick open still wait out the interval.
  if (o.made && now - o.madeAt < kReopenMs) {
    // Only a flag is kept: several opens within the interval end in one, made from the record and
    // pixels present when it runs.
    o.pending = true;
    return;
  }
  o.pending = false;
  o.made = true;
  // Set before the attempt and whatever its result, so refused opens are spaced out too.
  o.madeAt = now;
  MakeOverlay(channel);
}

void CPictureChannel::PollOverlay(int channel) {
  const Channel& ch = m_channels[std::size_t(channel)];
  Overlay& o = m_overlays[Slot(channel)];
  // Comes before the sequence check, because a postponed open has already had its sequence taken
  // and no new one need follow.
  if (o.pending && m_nowMs() - o.madeAt >= kReopenMs) {
    OpenOverlay(channel);
    m_changed = true;
  }
  // The draw reads the record every frame: a change of it is a change of
  // the picture even without a new sequence.
  std::array<std::int32_t, kRecordWords> seen;
  for (std::size_t w = 0; w < kRecordWords; ++w) seen[w] = ch.Record(static_cast<int>(w));
  if (seen != o.seen) {
    o.seen = seen;
    if (o.texture) m_changed = true;
  }

  const std::int32_t sequence = ch.Sequence();
  if (sequence == m_lastSequence[std::size_t(channel)]) return;
  m_lastSequence[std::size_t(channel)] = sequence;
  const std::int32_t command = ch.Header(kWordState);
  // A move has no branch of its own: its new position is in the record, and marking it handled
  // below is what lets the overlay be drawn.
  if (command == kCommandOpen) {
    Log("TouchCallOpen() : %d\n", channel);
    if (ch.Record(kRecWordSize) == kRecordSize) {
      Log("OnFrameMove - open %d (%d,%d) (%d,%d) : (%d,%d,%d,%d)(%d,%d,%d,%d) bUpdate %d\n", channel,
          ch.Record(kRecWidth), ch.Record(kRecHeight), ch.Record(kRecReference + 2) - ch.Record(kRecReference),
          ch.Record(kRecReference + 3) - ch.Record(kRecReference + 1), ch.Record(kRecX), ch.Record(kRecY),
          ch.Record(kRecExtra), ch.Record(kRecExtra + 1), ch.Record(kRecSource), ch.Record(kRecSource + 1),
          ch.Record(kRecSource + 2), ch.Record(kRecSource + 3), ch.Record(kRecUpdating));
      OpenOverlay(channel);
    } else {
      o.texture.reset();
      o.pending = false;
    }
  } else if (command == kCommandClose) {
    Log("TouchCallClose() : %d\n", channel);
    o.texture.reset();
    o.pending = false;
  }
  // Writing the command back tells the other program it was taken, which BlockWriter::Handled
  // reads. A refused open is acknowledged as well.
  if (ch.Header(kWordHandled) != command) {
    // Into the block, and into the copy the draws read.
    if (m_block->Write(kChannelOffset[channel] + 4 * std::size_t(kWordHandled), &command, sizeof command)) {
      ch.SetHeader(kWordHandled, command);
    } else {
      LoseBlock();
      return;
    }
  }
  m_changed = true;
}

void CPictureChannel::DrawPictures(gfx::Sprite* sprite, const PictureDrawContext& context) {
  if (!m_block || !m_pictureShown || !m_pictureTexture || sprite == nullptr) return;
  unsigned alpha = kOpaque;
  if (context.list_panel_visible)
    alpha = m_channels[kStillChannel].Header(kWordHandled) != 0 ? kBehindPanelTranslucent : kBehindPanel;
  m_pictureTexture->SetFilter(gfx::FilterFromSetting(context.filter_setting));
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  sprite->DrawStretched(m_pictureTexture.get(), &m_pictureSource,
                        gfx::RectF{0, 0, float(context.width), float(context.height)},
                        gfx::MakeArgb(alpha, 255, 255, 255));
  sprite->End();
}

void CPictureChannel::DrawCallOverlays(gfx::Sprite* sprite, const PictureDrawContext& context) {
  if (!m_block || sprite == nullptr) return;
  // The draw reads the overlays' records as they are now, as the other
  // program may change where and whether an overlay shows without a command.
  for (int channel : {kOverlayChannel1, kOverlayChannel2}) {
    // Only the words are refreshed; m_lastSequence is left alone, so a command that arrives here
    // is still found by the next poll.
    if (!m_block->Read(kChannelOffset[channel], m_words[std::size_t(channel)].data(), kWordsBytes)) {
      LoseBlock();
      return;
    }
  }
  bool begun = false;
  for (int channel : {kOverlayChannel1, kOverlayChannel2}) {
    const Channel& ch = m_channels[std::size_t(channel)];
    // An open only loads the texture. The overlay appears once a move has been handled, and goes
    // again with a close or a new open.
    if (ch.Header(kWordHandled) != kCommandMove) continue;
    if (ch.Record(kRecWordSize) != kRecordSize) break;
    gfx::Texture* texture = m_overlays[Slot(channel)].texture.get();
    if (ch.Record(kRecUpdating) != 0 || texture == nullptr) continue;
    // Widened to 64 bits because the corners come from the other program, and the difference of
    // two 32-bit values can overflow 32 bits.
    const std::int64_t ref_w = std::int64_t(ch.Record(kRecReference + 2)) - ch.Record(kRecReference);
    const std::int64_t ref_h = std::int64_t(ch.Record(kRecReference + 3)) - ch.Record(kRecReference + 1);
    if (ref_w <= 0 || ref_h <= 0) continue;  // nothing to scale by
    // Cuts the source to the texture, so a rectangle reaching outside it never samples beyond its
    // edges; the drawn size shrinks with it.
    const gfx::Rect src = gfx::Intersect(gfx::Rect{ch.Record(kRecSource), ch.Record(kRecSource + 1),
                                                   ch.Record(kRecSource + 2), ch.Record(kRecSource + 3)},
                                         gfx::Rect{0, 0, texture->Width(), texture->Height()});
    if (src.Empty()) continue;
    // Maps reference units to the screen: with a reference 640 wide on a 1280 wide context sx is
    // 2, so x = 100 lands at 200.
    const float sx = float(context.width) / float(ref_w);
    const float sy = float(context.height) / float(ref_h);
    // Overlay 2 is drawn at double height, while its y position keeps the plain scale: with sy =
    // 1.5, 100 source rows cover 300.
    const float vertical = channel == kOverlayChannel2 ? 2 * sy : sy;
    const float x = float(ch.Record(kRecX)) * sx, y = float(ch.Record(kRecY)) * sy;
    texture->SetFilter(gfx::FilterFromSetting(context.filter_setting));
    // Begun at the first overlay that passes the checks, so a frame with none opens no batch; End
    // below is called only to match.
    if (!begun) sprite->Begin(gfx::SPRITE_ALPHABLEND);
    begun = true;
    sprite->DrawStretched(texture, &src,
                          gfx::RectF{x, y, x + float(src.Width()) * sx, y + float(src.Height()) * vertical},
                          gfx::MakeArgb(255, 255, 255, 255));
  }
  if (begun) sprite->End();
}

std::unique_ptr<IViewPictureChannel> MakePictureChannel() {
  return std::make_unique<CPictureChannel>(platform::DefaultSharedMemory());
}
