// The view's idle turns: input every turn, a frame only when one is due.
#include <cmath>

#include "platform/env.h"
#include "shell/mainframe.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/edit_box.h"

void CSonglistView::IdleTurn(unsigned) {
  if (s_activeView == nullptr) return;
  const std::uint32_t now = platform::CurrentEnv()->TimeGetTime();
  // Input, and whatever the window loop handled since the last turn (the
  // link's packets and timers, posted results of builds), may have changed
  // what the screen shows.
  if (ProcessInput(now)) m_pacer.InvalidateForInput();
  if (platform::WindowLoop* loop = m_frame->loop()) {
    if (loop->BusyTurns() != m_busyTurnsSeen) {
      m_busyTurnsSeen = loop->BusyTurns();
      m_pacer.Invalidate();
    }
  }
  // Another program may have put a picture on the shared channel.
  if (m_parts.pictures && m_deviceCreated) {
    m_parts.pictures->Poll();
    if (m_parts.pictures->TakeChanged()) m_pacer.Invalidate();
  }
  NoteDeadlines();
  if (m_pacer.Turn(now, Animating())) {
    FrameRender();
    return;
  }
  // A script's next step waits for the frame that shows its last one. Its
  // clock is read now, as after a frame: the steps see time only go on.
  if (!m_pacer.Waiting()) AdvanceAutomation(platform::CurrentEnv()->TimeGetTime());
}

bool CSonglistView::Animating() {
  // A room that says when it next moves visibly asks for that frame itself
  // (NoteDeadlines).
  if (m_parts.scene && m_parts.scene->Animating()) return true;
  if (m_parts.pictures && m_parts.pictures->Animating()) return true;
  // The focused edit box's caret blinks.
  return CDXUTEditBox::IsTextEntryActive();
}

void CSonglistView::NoteDeadlines() {
  if (m_parts.scene && !m_timePaused && m_sceneMoved) {
    const double turn = m_parts.scene->TurnToVisibleMove();
    if (turn >= 0) {
      const double ms = std::ceil(turn / kTurnRadiansPerSecond * 1000.0);
      m_pacer.RedrawAt(m_sceneMoveTime + static_cast<std::uint32_t>(ms));
    }
  }
  if (m_keyboardHideTime != 0) m_pacer.RedrawAt(m_keyboardHideTime);
  if (m_keyboardMode == 2 && m_keyboardShown) m_pacer.RedrawAt(m_keyboardPollTime);
  if (CServerLink* link = m_frame->link()) {
    if (link->state().notice_deadline != 0) m_pacer.RedrawAt(link->state().notice_deadline);
  }
}
