// The shared picture channel over the fake shared memory and the null device,
// with the block written as the other program writes it: the sequence
// handshake, the still and its alpha, overlays opened, moved and closed with
// their acknowledgement and scaling, the bounds on what the block says, fast
// opens folded onto one texture, a block that another program shrinks (here
// and on real shared memory), and a block that cannot be opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "features/room/picture_block_writer.h"
#include "features/room/picture_channel.h"
#include "platform/shared_memory.h"
#include "platform/shared_memory_fake.h"
#include "tests/support/shell_sandbox.h"
#include "ui/gfx/null_device.h"

using namespace picture_block;

namespace {

// Opaque 32-bit values with alpha in the top byte, so a pixel that was copied compares equal as a
// whole, alpha included.
constexpr gfx::Color kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
const char kName[] = "/picture-channel-test";

std::vector<std::uint32_t> Fill(std::size_t n, gfx::Color c) { return std::vector<std::uint32_t>(n, c); }

// Sides are widened to size_t before they are multiplied. The format stays at the struct's
// default; tests that need another one set it afterwards.
OverlayPicture Picture(int w, int h, gfx::Color c) {
  OverlayPicture p;
  p.width = w;
  p.height = h;
  p.pixels = Fill(std::size_t(w) * std::size_t(h), c);
  return p;
}

// Two parties share one block here: writer plays the other program through its own mapping, and
// channel is the code under test. Nothing passes between them but the block's bytes, so a test
// writes, calls Poll, then looks at the channel, or at what Handled reads back. The members memory
// and now stand before channel because it keeps a pointer to the one and its clock advances the
// other; being declared earlier, they also outlive it.
class PictureChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The other program's view of the same block.
    other = memory.Open(kName, kBlockSize, nullptr);
    // A fatal failure in SetUp keeps the test body from running, so the writer below is never
    // built on a null mapping.
    ASSERT_NE(other, nullptr);
    writer = std::make_unique<BlockWriter>(other->data());
    ASSERT_TRUE(channel.Open());
    ASSERT_TRUE(channel.OnCreated(&device));
    sprite = device.CreateSprite();
  }

  // The quads one frame draws: the still, then the overlays.
  std::vector<gfx::DrawRecord> Frame(bool list_panel = false, int filter = 1) {
    // The device's records are emptied first, so what is returned belongs to this frame alone. The
    // still is drawn before the overlays, so it comes first in the list when it is shown. The list
    // is returned by value, and a later Frame leaves an earlier result as it was.
    device.records().clear();
    PictureDrawContext c;
    c.width = 1920;
    c.height = 1080;
    c.list_panel_visible = list_panel;
    c.filter_setting = filter;
    channel.DrawPictures(sprite.get(), c);
    channel.DrawCallOverlays(sprite.get(), c);
    return device.records();
  }

  gfx::Color StillPixel(int x, int y) {
    // The cast relies on the null device making MemoryTextures, and the texture must exist. Rows
    // lie kStillWidth pixels apart: (0, 1) is index kStillWidth, the first pixel of the second
    // row.
    auto* t = static_cast<gfx::MemoryTexture*>(channel.PictureTexture());
    return t->Pixels()[std::size_t(y) * kStillWidth + x];
  }

  test_support::ShellSandbox sandbox;
  platform::FakeSharedMemory memory;
  std::unique_ptr<platform::SharedMemory> other;
  std::unique_ptr<BlockWriter> writer;
  // A second passes between any two looks at the clock: no open here comes
  // too soon after another (the folding of fast opens has a test of its own).
  std::int64_t now = 0;
  // The step is added before the value is returned, so the first look gives 1000, the next 2000,
  // each far beyond kReopenMs after the last.
  CPictureChannel channel{&memory, kName, [this] { return now += 1000; }};
  gfx::NullDevice device;
  std::unique_ptr<gfx::Sprite> sprite;
};

TEST_F(PictureChannelTest, StillIsCopiedOncePerSequenceAndHiddenByStateNone) {
  channel.Poll();
  EXPECT_FALSE(channel.PictureShown()) << "a fresh block shows nothing";
  EXPECT_TRUE(Frame().empty());

  writer->Still(Fill(std::size_t(kStillWidth) * kStillHeight, kRed));
  channel.Poll();
  ASSERT_TRUE(channel.PictureShown());
  // Taking the flag also clears it: the same call further down returns false when no new still has
  // come in between.
  EXPECT_TRUE(channel.TakeChanged());
  EXPECT_EQ(StillPixel(0, 0), kRed);
  // The first and last pixels together show that the copy covers the whole texture and not just
  // its beginning.
  EXPECT_EQ(StillPixel(kStillWidth - 1, kStillHeight - 1), kRed);

  // New pixels under the same sequence number are not taken.
  std::vector<std::uint32_t> green = Fill(std::size_t(kStillWidth) * kStillHeight, kGreen);
  // This writes straight behind the header and leaves the sequence number alone, where the
  // writer's Still would announce a new picture. The size is in bytes, four to a pixel.
  std::memcpy(writer->channel(kStillChannel).bytes(kHeaderBytes), green.data(), green.size() * 4);
  channel.Poll();
  EXPECT_EQ(StillPixel(0, 0), kRed);
  EXPECT_FALSE(channel.TakeChanged());

  // A still of fewer pixels replaces only those.
  writer->Still(Fill(kStillWidth, kGreen));
  channel.Poll();
  EXPECT_EQ(StillPixel(kStillWidth - 1, 0), kGreen);
  EXPECT_EQ(StillPixel(0, 1), kRed) << "the rest of the picture stays";

  writer->StillNone();
  channel.Poll();
  EXPECT_FALSE(channel.PictureShown());
  // Hiding the still counts as a change too, so whoever waits on TakeChanged learns that the
  // picture went away.
  EXPECT_TRUE(channel.TakeChanged());
  EXPECT_TRUE(Frame().empty());
}

TEST_F(PictureChannelTest, StillFillsTheScreenWithTheListPanelsAlphaAndTheFilter) {
  writer->Still(Fill(std::size_t(kStillWidth) * kStillHeight, kRed));
  channel.Poll();
  struct Case {
    bool list_panel;
    bool translucent;
    unsigned alpha;
  };
  // The translucent flag matters only while the list panel is visible: it halves 192 to 96, but
  // without the panel the alpha stays 255 whether the flag is set or not.
  for (const Case c : {Case{false, false, 255}, Case{true, false, 192}, Case{true, true, 96}, Case{false, true, 255}}) {
    SCOPED_TRACE(std::to_string(c.list_panel) + " " + std::to_string(c.translucent));
    // The flag travels with the still, so each case writes a new one and polls before it draws.
    writer->Still(Fill(std::size_t(kStillWidth) * kStillHeight, kRed), c.translucent);
    channel.Poll();
    const auto quads = Frame(c.list_panel);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, channel.PictureTexture());
    EXPECT_EQ(quads[0].src, (gfx::Rect{0, 0, kStillWidth, kStillHeight}));
    EXPECT_EQ(quads[0].dst.right, 1920);
    EXPECT_EQ(quads[0].dst.bottom, 1080);
    EXPECT_EQ(gfx::AlphaOf(quads[0].color), c.alpha);
  }
  for (const auto& [setting, filter] : {std::pair{0, gfx::TextureFilter::kPoint},
                                        {1, gfx::TextureFilter::kLinear},
                                        {2, gfx::TextureFilter::kAnisotropic}}) {
    // The filter is set on the texture while the still is drawn, so a frame has to be drawn before
    // it can be checked. The quads themselves are not needed here.
    Frame(false, setting);
    EXPECT_EQ(channel.PictureTexture()->Filter(), filter) << setting;
  }
}

TEST_F(PictureChannelTest, OverlaysAreDrawnOnlyAfterAMoveAndChannelTwoAtTwiceTheHeight) {
  // A 640 × 480 reference on 1920 × 1080: sx = 3, sy = 2.25.
  writer->OpenOverlay(kOverlayChannel1, Picture(100, 40, kGreen), 10, 20, 640, 480);
  writer->OpenOverlay(kOverlayChannel2, Picture(100, 40, kRed), 10, 20, 640, 480);
  channel.Poll();
  // Poll writes the command it has dealt with back into the block; this is how the other program
  // learns that its open was taken.
  EXPECT_EQ(writer->Handled(kOverlayChannel1), kCommandOpen);
  EXPECT_EQ(writer->Handled(kOverlayChannel2), kCommandOpen);
  ASSERT_NE(channel.OverlayTexture(kOverlayChannel1), nullptr);
  EXPECT_EQ(static_cast<gfx::MemoryTexture*>(channel.OverlayTexture(kOverlayChannel1))->Pixels()[0], kGreen);
  EXPECT_TRUE(Frame().empty()) << "opened but never moved";

  // The move replaces the 10, 20 given at the open. Left is 100 × 3 = 300, top 40 × 2.25 = 90,
  // right 300 + 100 × 3 = 600 and bottom 90 + 90 = 180.
  writer->MoveOverlay(kOverlayChannel1, 100, 40);
  writer->MoveOverlay(kOverlayChannel2, 100, 40);
  channel.Poll();
  EXPECT_EQ(writer->Handled(kOverlayChannel1), kCommandMove);
  auto quads = Frame();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].texture, channel.OverlayTexture(kOverlayChannel1));
  EXPECT_FLOAT_EQ(quads[0].dst.left, 300);
  EXPECT_FLOAT_EQ(quads[0].dst.top, 90);
  EXPECT_FLOAT_EQ(quads[0].dst.right, 600);
  EXPECT_FLOAT_EQ(quads[0].dst.bottom, 90 + 40 * 2.25f);
  EXPECT_EQ(quads[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(quads[1].texture, channel.OverlayTexture(kOverlayChannel2));
  // Only the height of channel two is doubled, not its position: the top is still 90, while the
  // bottom is 90 + 40 × 4.5 = 270.
  EXPECT_FLOAT_EQ(quads[1].dst.top, 90);
  EXPECT_FLOAT_EQ(quads[1].dst.bottom, 90 + 40 * 4.5f);

  // The draw reads the record every frame: the update flag hides it, a
  // wrong record size stops the overlays after it.
  writer->channel(kOverlayChannel1).SetRecord(kRecUpdating, 1);
  // No Poll comes between the change and the frame, so the draw itself must see the flag. Channel
  // one is skipped and channel two is still drawn.
  EXPECT_EQ(Frame().size(), 1u);
  writer->channel(kOverlayChannel1).SetRecord(kRecUpdating, 0);
  // Channel two's record is intact, yet its overlay goes as well, because the draw stops at the
  // first record with a wrong size instead of passing over it.
  writer->channel(kOverlayChannel1).SetRecord(kRecWordSize, 200);
  EXPECT_TRUE(Frame().empty());
  // The right size is put back so that the close and the frame after it work on a valid record
  // again.
  writer->channel(kOverlayChannel1).SetRecord(kRecWordSize, kRecordSize);

  writer->CloseOverlay(kOverlayChannel1);
  channel.Poll();
  EXPECT_EQ(writer->Handled(kOverlayChannel1), kCommandClose);
  EXPECT_EQ(channel.OverlayTexture(kOverlayChannel1), nullptr);
  quads = Frame();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, channel.OverlayTexture(kOverlayChannel2));
  const std::string log = sandbox.LogText();
  EXPECT_NE(log.find("TouchCallOpen() : 1\n"), std::string::npos) << log;
  // The line is logged at the open, so it carries the position 10, 20 from then and not the later
  // move.
  EXPECT_NE(log.find("OnFrameMove - open 2 (100,40) (640,480) : (10,20,0,0)(0,0,100,40) bUpdate 0\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("TouchCallClose() : 1\n"), std::string::npos) << log;
}

TEST_F(PictureChannelTest, LengthsSidesAndFormatsTheBlockCannotHoldAreRefused) {
  // A still whose length runs past the channel or the texture.
  for (std::uint32_t length :
       {std::uint32_t(kChannelRoom[kStillChannel]), std::uint32_t(kStillWidth * kStillHeight * 4 + 4), 0xFFFFFFF0u}) {
    SCOPED_TRACE(length);
    writer->Still(Fill(std::size_t(kStillWidth) * kStillHeight, kRed));
    // The good still is spoiled before any Poll sees it. The largest length, 0xFFFFFFF0, becomes
    // -16 as a signed word, so a negative length has to be refused as well.
    writer->channel(kStillChannel).SetHeader(kWordLength, std::int32_t(length));
    // Without a new sequence number the changed header could go unnoticed, and the test would pass
    // without the length ever being checked.
    writer->Bump(kStillChannel);
    channel.Poll();
    EXPECT_FALSE(channel.PictureShown());
    EXPECT_TRUE(Frame().empty());
  }

  struct Case {
    const char* what;
    int width, height;
    std::int32_t format;
    std::int64_t length;  // -1: what the picture needs
  };
  // Each row is wrong in one respect. The last asks for 404 bytes where 10 × 10 pixels of four
  // bytes make 400.
  const Case cases[] = {
      {"0 x 0", 0, 0, kFormatA8R8G8B8, -1},
      {"10000 x 10", 10000, 10, kFormatA8R8G8B8, -1},
      {"an unknown format", 10, 10, 50, -1},
      {"a length past the channel", 10, 10, kFormatA8R8G8B8, std::int64_t(kChannelRoom[1])},
      {"a length past the picture", 10, 10, kFormatA8R8G8B8, 10 * 10 * 4 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OverlayPicture p = Picture(10, 10, kGreen);
    p.format = c.format;
    writer->OpenOverlay(kOverlayChannel1, p, 0, 0, 640, 480);
    // The writer has stored a proper 10 × 10 picture; now its record is overwritten, so that what
    // the block claims no longer matches what it holds.
    writer->channel(kOverlayChannel1).SetRecord(kRecWidth, c.width);
    writer->channel(kOverlayChannel1).SetRecord(kRecHeight, c.height);
    // With -1 the length stays as OpenOverlay wrote it.
    if (c.length >= 0) writer->channel(kOverlayChannel1).SetHeader(kWordLength, std::int32_t(c.length));
    channel.Poll();
    EXPECT_EQ(channel.OverlayTexture(kOverlayChannel1), nullptr);
    EXPECT_EQ(writer->Handled(kOverlayChannel1), kCommandOpen) << "refused is handled";
    // A move is what makes an opened overlay visible, so after a refused open it must still draw
    // nothing.
    writer->MoveOverlay(kOverlayChannel1, 0, 0);
    channel.Poll();
    EXPECT_TRUE(Frame().empty());
  }
  const std::string log = sandbox.LogText();
  EXPECT_NE(log.find("Picture channel: overlay 1 of 10000 x 10 refused"), std::string::npos) << log;
  EXPECT_NE(log.find("Picture channel: overlay 1 of format 50 refused"), std::string::npos) << log;
  // Of the three lengths tried, this is the first, the channel's whole room.
  EXPECT_NE(log.find("Picture channel: still picture of 2097152 bytes refused"), std::string::npos) << log;

  // An X8R8G8B8 overlay is shown (opaque).
  OverlayPicture x = Picture(10, 10, 0x0000FF00);
  x.format = kFormatX8R8G8B8;
  writer->OpenOverlay(kOverlayChannel1, x, 0, 0, 640, 480);
  channel.Poll();
  ASSERT_NE(channel.OverlayTexture(kOverlayChannel1), nullptr);
  EXPECT_EQ(channel.OverlayTexture(kOverlayChannel1)->Format(), gfx::TextureFormat::kX8R8G8B8);
}

TEST_F(PictureChannelTest, ANewDeviceShowsWhatTheBlockHolds) {
  writer->Still(Fill(std::size_t(kStillWidth) * kStillHeight, kRed));
  writer->OpenOverlay(kOverlayChannel2, Picture(8, 8, kGreen), 0, 0, 640, 480);
  channel.Poll();
  writer->MoveOverlay(kOverlayChannel2, 5, 5);
  channel.Poll();
  channel.OnDestroyed();
  EXPECT_EQ(channel.PictureTexture(), nullptr);
  // No Poll and no new sequence number follow, so creating the textures must itself read the block
  // again, even for a still that was already taken.
  ASSERT_TRUE(channel.OnCreated(&device));
  EXPECT_EQ(StillPixel(3, 3), kRed);
  // The still and the overlay: that the overlay was moved is remembered across the loss of the
  // device, otherwise it would not be drawn.
  EXPECT_EQ(Frame().size(), 2u);
}

TEST_F(PictureChannelTest, OpensAtTheSameSizeKeepTheTextureAndFastOnesAreFolded) {
  std::int64_t clock = 0;
  // A second channel on the same block, with a clock the test moves by hand. The fixture's own
  // channel is not polled here, so the acknowledgements come from this one.
  CPictureChannel fast(&memory, kName, [&clock] { return clock; });
  ASSERT_TRUE(fast.Open());
  ASSERT_TRUE(fast.OnCreated(&device));
  writer->OpenOverlay(kOverlayChannel1, Picture(20, 10, kGreen), 0, 0, 640, 480);
  fast.Poll();
  gfx::Texture* first = fast.OverlayTexture(kOverlayChannel1);
  ASSERT_NE(first, nullptr);

  // Opened again 10 ms later: acknowledged, but made only when 50 ms passed.
  clock += 10;
  writer->OpenOverlay(kOverlayChannel1, Picture(20, 10, kRed), 0, 0, 640, 480);
  // Only 10 ms have passed, so the open is acknowledged while the texture keeps its green pixels.
  // The other program is not kept waiting by the folding.
  fast.Poll();
  EXPECT_EQ(writer->Handled(kOverlayChannel1), kCommandOpen);
  EXPECT_EQ(static_cast<gfx::MemoryTexture*>(fast.OverlayTexture(kOverlayChannel1))->Pixels()[0], kGreen);
  clock += CPictureChannel::kReopenMs;
  // No new command was written: this Poll carries out the open that was put off.
  fast.Poll();
  EXPECT_EQ(fast.OverlayTexture(kOverlayChannel1), first) << "the same size keeps its texture";
  EXPECT_EQ(static_cast<gfx::MemoryTexture*>(first)->Pixels()[0], kRed);

  // A thousand opens as fast as they come make no more than the time allows.
  for (int i = 0; i < 1000; ++i) {
    // At 2 ms apart, some 25 opens fall within each 50 ms. Whether one is made or put off, the
    // texture must stay the same object.
    clock += 2;
    writer->OpenOverlay(kOverlayChannel1, Picture(20, 10, i % 2 ? kRed : kGreen), 0, 0, 640, 480);
    fast.Poll();
    EXPECT_EQ(fast.OverlayTexture(kOverlayChannel1), first);
  }
  // Another size is a new texture.
  clock += CPictureChannel::kReopenMs;
  writer->OpenOverlay(kOverlayChannel1, Picture(30, 10, kGreen), 0, 0, 640, 480);
  fast.Poll();
  ASSERT_NE(fast.OverlayTexture(kOverlayChannel1), nullptr);
  EXPECT_EQ(fast.OverlayTexture(kOverlayChannel1)->Width(), 30);
}

TEST_F(PictureChannelTest, ABlockShrunkByAnotherProgramShowsNothingUntilItIsWhole) {
  writer->Still(Fill(std::size_t(kStillWidth) * kStillHeight, kRed));
  writer->OpenOverlay(kOverlayChannel1, Picture(8, 8, kGreen), 0, 0, 640, 480);
  channel.Poll();
  writer->MoveOverlay(kOverlayChannel1, 5, 5);
  channel.Poll();
  ASSERT_EQ(Frame().size(), 2u);

  // Nothing at all, a single small piece, an end within the still's channel, and one byte too few:
  // a block short by any of these amounts counts as not whole.
  for (std::size_t size : {std::size_t(0), std::size_t(4096), kChannelOffset[kStillChannel] + 100, kBlockSize - 1}) {
    SCOPED_TRACE(size);
    memory.Resize(kName, size);
    channel.Poll();
    EXPECT_FALSE(channel.PictureShown());
    EXPECT_EQ(channel.OverlayTexture(kOverlayChannel1), nullptr);
    EXPECT_TRUE(Frame().empty());
    memory.Resize(kName, kBlockSize);
    // The still is written afresh once the block has its size back, so the channel has a new
    // sequence number to act on.
    writer->Still(Fill(std::size_t(kStillWidth) * kStillHeight, kRed));
    channel.Poll();
    EXPECT_TRUE(channel.PictureShown());
  }
  const std::string log = sandbox.LogText();
  EXPECT_NE(log.find("Picture channel: the block is shorter than its 12582912 bytes; no pictures while it is"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Picture channel: the block is whole again"), std::string::npos) << log;
}

// On this computer's shared memory: another program's ftruncate under the
// mapping would kill a reader that touched it (SIGBUS).
TEST(PictureChannelSharedMemoryTest, AShrinkUnderTheClientDoesNotKillIt) {
  test_support::ShellSandbox sandbox;
  // The process id in the name keeps test runs going on at the same time apart; Remove then clears
  // a block left behind under the same name.
  const std::string name = "/cuepad-picture-test-" + std::to_string(getpid());
  platform::SharedMemoryProvider* memory = platform::DefaultSharedMemory();
  memory->Remove(name);
  CPictureChannel channel(memory, name, [] { return std::int64_t(0); });
  ASSERT_TRUE(channel.Open());
  gfx::NullDevice device;
  ASSERT_TRUE(channel.OnCreated(&device));
  auto other = memory->Open(name, kBlockSize, nullptr);
  ASSERT_NE(other, nullptr);
  BlockWriter writer(other->data());
  writer.Still(Fill(std::size_t(kStillWidth) * kStillHeight, kRed));
  channel.Poll();
  EXPECT_TRUE(channel.PictureShown());

  // A descriptor of its own reaches the block by name, past the provider, so the channel gets no
  // word of the change in size.
  const int fd = shm_open(name.c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 4096), 0);
  // While the block is short only the channel goes near it. Poll and both draws are tried, since
  // the overlay draw reads its records from the block each frame.
  channel.Poll();
  auto sprite = device.CreateSprite();
  PictureDrawContext context;
  context.width = 1920;
  context.height = 1080;
  channel.DrawPictures(sprite.get(), context);
  channel.DrawCallOverlays(sprite.get(), context);
  EXPECT_FALSE(channel.PictureShown());

  // The block must grow before the writer is used again: it writes straight through its mapping
  // and would itself hit the missing pages.
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kBlockSize)), 0);
  writer.Still(Fill(std::size_t(kStillWidth) * kStillHeight, kGreen));
  channel.Poll();
  EXPECT_TRUE(channel.PictureShown());
  close(fd);
  // A named block outlasts the processes that use it, so it is removed explicitly.
  memory->Remove(name);
}

TEST(PictureChannelOpenTest, ABlockThatCannotBeMappedLeavesTheChannelOut) {
  test_support::ShellSandbox sandbox;
  platform::FakeSharedMemory memory;
  memory.FailOpens("no shared memory here");
  CPictureChannel channel(&memory, kName);
  // A failed open is reported by the return value, and the provider's reason ends up in the log.
  EXPECT_FALSE(channel.Open());
  EXPECT_NE(sandbox.LogText().find("no shared memory here"), std::string::npos) << sandbox.LogText();
}

}  // namespace
