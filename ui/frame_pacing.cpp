/*
 * Decides turn by turn whether a frame is due, from the change marks, the follow-up, the animation
 * and one deadline. The caller asks Turn, draws when it returns true, and then reports to
 * FrameDrawn. That report clears the marks and starts the next period.
 */
#include "ui/frame_pacing.h"

namespace {

constexpr int kDefaultRefreshHz = 60;
constexpr std::uint32_t kMsPerSecond = 1000;

// The signed difference carries over the clock's wrap: with when 0xFFFFFFFB and now 5 it is 10, so
// the time counts as reached.
bool Reached(std::uint32_t now, std::uint32_t when) { return static_cast<std::int32_t>(now - when) >= 0; }

}  // namespace

void CFramePacer::SetRefreshRate(int refresh_hz) {
  const auto hz = static_cast<std::uint32_t>(refresh_hz > 0 ? refresh_hz : kDefaultRefreshHz);
  // Rounded up: never two frames within one refresh.
  m_periodMs = (kMsPerSecond + hz - 1) / hz;
}

void CFramePacer::RedrawAt(std::uint32_t when) {
  // Only the earliest deadline is kept; a later one is dropped, not queued.
  if (!m_deadlineSet || static_cast<std::int32_t>(when - m_deadline) < 0) m_deadline = when;
  m_deadlineSet = true;
}

bool CFramePacer::Wanted(std::uint32_t now, bool animating) const {
  return m_dirty || m_followUp || animating || (m_deadlineSet && Reached(now, m_deadline));
}

bool CFramePacer::Turn(std::uint32_t now, bool animating) {
  const bool wanted = Wanted(now, animating);
  if (!wanted) m_rested = true;
  const bool due = wanted && (!m_drawnOnce || m_input || now - m_lastFrame >= m_periodMs);
  m_waiting = wanted && !due;
  m_deadlineOnly = due && !m_dirty && !m_followUp && !animating;
  return due;
}

void CFramePacer::FrameDrawn(std::uint32_t now, bool changed) {
  m_drawnOnce = true;
  m_lastFrame = now;
  m_dirty = false;
  m_input = false;
  // What a deadline brings (the room's next step, a notice's end) starts
  // nothing that goes on by itself.
  m_followUp = changed && !m_deadlineOnly;
  m_rested = false;
  m_waiting = false;
  // A deadline still ahead outlives a frame drawn for another reason.
  if (m_deadlineSet && Reached(now, m_deadline)) m_deadlineSet = false;
}

float CFramePacer::ElapsedSeconds(std::uint32_t now) const {
  if (!m_drawnOnce) return 0;
  const std::uint32_t ms = m_rested ? m_periodMs : now - m_lastFrame;
  return static_cast<float>(ms) / static_cast<float>(kMsPerSecond);
}
