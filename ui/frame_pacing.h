// When the view draws a frame: at most once per display refresh, and only
// while something on the screen may have changed or something animates. A
// kiosk spends most of its day showing the same picture; drawing it again
// costs the processor and shows nothing new.
//
// What asks for frames:
//   - Invalidate: something the screen shows may have changed (input was
//     routed, the window loop handled a message, a timer or a socket, a part
//     changed what it draws). One frame follows.
//   - RedrawAt: something will change at a time without any event (a notice
//     ends, the keyboard hides, a poll is due). A frame follows once it is due.
//   - animating (asked of FrameDue every turn): the room turns, a picture
//     plays, a caret blinks. A frame every refresh while it lasts.
//   - InvalidateForInput: as Invalidate, but the frame does not wait for
//     the refresh period: the answer to a touch shows as soon as it is drawn.
//   - a frame that showed something new is followed by one more, so that what
//     moves by itself for a while after a change (colours fading between a
//     control's states) runs to its end; a frame that showed nothing new ends
//     the run, and so does a frame drawn only for a deadline (the room's
//     next visible step, a notice's end), which sets nothing fading.
// A frame is never due sooner than one refresh period after the last.
//
// Times are the millisecond clock (platform::Env::TimeGetTime), compared with
// wrap-around. Window thread only.
#pragma once

#include <cstdint>

// A 60 Hz display's refresh, rounded up to whole milliseconds.
inline constexpr std::uint32_t kDefaultFramePeriodMs = 17;

class CFramePacer {
 public:
  // refresh_hz 0 (unknown): 60 Hz.
  void SetRefreshRate(int refresh_hz);
  std::uint32_t period_ms() const { return m_periodMs; }

  void Invalidate() { m_dirty = true; }
  // Input changed what the screen may show: its frame is drawn at the next
  // turn, without waiting for the refresh period to end.
  void InvalidateForInput() { m_dirty = m_input = true; }
  // The frame being drawn answers input.
  bool AnswersInput() const { return m_input; }
  void RedrawAt(std::uint32_t when);

  // Asked every turn: whether a frame is to be drawn now.
  bool Turn(std::uint32_t now, bool animating);
  // After Turn: a frame is wanted but its refresh has not come yet.
  bool Waiting() const { return m_waiting; }
  // A frame was drawn at now; changed: it showed something new.
  void FrameDrawn(std::uint32_t now, bool changed);

  // The seconds a frame drawn now moves the screen's own animations by: the
  // time since the last frame, but after a rest (a turn that wanted no frame)
  // one period, as if the frames had gone on: a fade starts where it would
  // have.
  float ElapsedSeconds(std::uint32_t now) const;

 private:
  bool Wanted(std::uint32_t now, bool animating) const;

  std::uint32_t m_periodMs = kDefaultFramePeriodMs;
  bool m_dirty = true;  // the first frame
  bool m_input = false;
  bool m_deadlineOnly = false;  // the frame due was wanted for a deadline alone
  bool m_followUp = false;
  bool m_deadlineSet = false;
  std::uint32_t m_deadline = 0;
  bool m_drawnOnce = false;
  std::uint32_t m_lastFrame = 0;
  bool m_rested = false;
  bool m_waiting = false;
};
