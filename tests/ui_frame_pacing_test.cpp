// The frame pacer on a clock of its own: what brings a frame, the refresh
// period between frames, the rest after an unchanged frame, and the time a
// frame after a rest moves animations by.
#include <gtest/gtest.h>

#include "ui/frame_pacing.h"

namespace {

TEST(FramePacerTest, FramesComeOnlyWhenWantedAndNeverTwicePerRefresh) {
  CFramePacer p;
  p.SetRefreshRate(60);
  ASSERT_EQ(p.period_ms(), 17u);  // rounded up: never two frames within one refresh
  std::uint32_t t = 1000;
  ASSERT_TRUE(p.Turn(t, false));  // the first frame
  p.FrameDrawn(t, true);
  // It changed the screen: one more, but not before the refresh.
  EXPECT_FALSE(p.Turn(t + 16, false));
  EXPECT_TRUE(p.Waiting());
  ASSERT_TRUE(p.Turn(t += 17, false));
  p.FrameDrawn(t, false);
  // Unchanged: rest, however long.
  EXPECT_FALSE(p.Turn(t + 5000, false));
  EXPECT_FALSE(p.Waiting());

  struct Case {
    const char* what;
    void (*ask)(CFramePacer&, std::uint32_t now);
    std::uint32_t due_after;  // ms after now
  };
  const Case cases[] = {
      {"invalidated", [](CFramePacer& q, std::uint32_t) { q.Invalidate(); }, 0},
      {"animating", nullptr, 0},
      {"a deadline", [](CFramePacer& q, std::uint32_t now) { q.RedrawAt(now + 100); }, 100},
      {"two deadlines: the earlier",
       [](CFramePacer& q, std::uint32_t now) {
         q.RedrawAt(now + 300);
         q.RedrawAt(now + 40);
       },
       40},
  };
  for (const Case& c : cases) {
    t += 1000;
    if (c.ask) c.ask(p, t);
    const bool animating = c.ask == nullptr;
    if (c.due_after > 0) {
      EXPECT_FALSE(p.Turn(t + c.due_after - 1, animating)) << c.what;
    }
    EXPECT_TRUE(p.Turn(t + c.due_after, animating)) << c.what;
    p.FrameDrawn(t += c.due_after, false);
    EXPECT_EQ(p.Turn(t + 17, animating), animating) << c.what;  // only animation goes on
  }
  // A deadline is kept across a frame drawn before it.
  p.RedrawAt(t + 500);
  p.Invalidate();
  ASSERT_TRUE(p.Turn(t += 17, false));
  p.FrameDrawn(t, false);
  EXPECT_FALSE(p.Turn(t + 100, false));
  EXPECT_TRUE(p.Turn(t + 500, false));
}

TEST(FramePacerTest, AFrameAfterARestMovesAnimationsByOnePeriod) {
  CFramePacer p;
  p.SetRefreshRate(0);  // unknown: 60 Hz
  EXPECT_EQ(p.ElapsedSeconds(5), 0.0f);
  ASSERT_TRUE(p.Turn(0, false));
  p.FrameDrawn(0, false);
  EXPECT_FALSE(p.Turn(10, false));  // a turn that wanted nothing: a rest
  p.Invalidate();
  ASSERT_TRUE(p.Turn(4000, false));
  EXPECT_FLOAT_EQ(p.ElapsedSeconds(4000), 0.017f);
  p.FrameDrawn(4000, true);
  // Frames in a run move by the time between them.
  ASSERT_TRUE(p.Turn(4040, false));
  EXPECT_FLOAT_EQ(p.ElapsedSeconds(4040), 0.040f);
  p.SetRefreshRate(144);
  EXPECT_EQ(p.period_ms(), 7u);
}

}  // namespace

TEST(FramePacerTest, InputIsAnsweredAtOnceEvenWithinARefresh) {
  CFramePacer p;
  std::uint32_t t = 5000;
  ASSERT_TRUE(p.Turn(t, false));
  p.FrameDrawn(t, false);
  // A change of the view's own waits for the refresh...
  p.Invalidate();
  EXPECT_FALSE(p.Turn(t + 3, false));
  EXPECT_TRUE(p.Waiting());
  // ...a touch does not, and its frame says so.
  p.InvalidateForInput();
  ASSERT_TRUE(p.Turn(t + 3, false));
  EXPECT_TRUE(p.AnswersInput());
  p.FrameDrawn(t + 3, true);
  EXPECT_FALSE(p.AnswersInput());
  // The frame after it keeps the refresh again.
  EXPECT_FALSE(p.Turn(t + 10, false));
  EXPECT_TRUE(p.Turn(t + 20, false));
}

TEST(FramePacerTest, AFrameDrawnForADeadlineAloneWantsNoFollowUp) {
  CFramePacer p;
  std::uint32_t t = 9000;
  ASSERT_TRUE(p.Turn(t, false));
  p.FrameDrawn(t, false);
  p.RedrawAt(t + 40);
  ASSERT_TRUE(p.Turn(t += 40, false));
  p.FrameDrawn(t, true);
  EXPECT_FALSE(p.Turn(t + 17, false));
  EXPECT_FALSE(p.Waiting());
  // A change of the view's own is still followed by one more frame.
  p.Invalidate();
  ASSERT_TRUE(p.Turn(t += 17, false));
  p.FrameDrawn(t, true);
  EXPECT_TRUE(p.Turn(t + 17, false));
}
