/*
 * Turns arrow presses, track presses, thumb drags, wheel turns and keys into a position within a
 * range, and draws the bar. Every change of position, range or page size goes through Cap and then
 * UpdateThumbRect, so the position stays legal and the thumb matches it. Input moves also pass
 * through Changed, which tells the dialog; SetTrackPos, SetTrackRange, SetPageSize and ShowItem
 * skip it and send no event. The layout runs in one direction: UpdateRects places the buttons, the
 * track lies between them, and the thumb is placed inside the track.
 */
#include "ui/toolkit/scroll_bar.h"

#include <algorithm>

#include "ui/toolkit/dialog.h"

namespace {
// The least thumb height in pixels, so that a long list still leaves something to grab. A track
// shorter than this limits the thumb further.
constexpr int kMinThumb = 8;

// A solid triangle made of one-pixel rows, pointing up or down.
void DrawArrow(CDXUTDialog* dialog, const gfx::Rect& r, bool up, gfx::Color c) {
  // For a 20 by 20 button at the origin, size is 10 and there are 5 rows from y 8 to 12, which are
  // 2, 4, 6, 8 and 10 pixels wide when pointing up.
  int size = std::min(r.Width(), r.Height()) / 2;
  if (size < 2) return;
  int cx = (r.left + r.right) / 2, top = (r.top + r.bottom) / 2 - size / 4;
  int rows = size / 2;
  for (int i = 0; i < rows; ++i) {
    int half = up ? i : rows - 1 - i;
    dialog->DrawRect({cx - half - 1, top + i, cx + half + 1, top + i + 1}, c);
  }
}
}  // namespace

CDXUTScrollBar::CDXUTScrollBar(CDXUTDialog* pDialog) : CDXUTControl(pDialog) { m_Type = DXUT_CONTROL_SCROLLBAR; }

void CDXUTScrollBar::UpdateRects() {
  CDXUTControl::UpdateRects();
  // The buttons are square until the bar gets short, then each takes at most a third of the
  // height, so they never overlap. A bar 20 wide and 45 high has arrows of 15 and a track of 15.
  const int arrow = std::min(m_width, m_height / 3);
  m_rcUpButton = gfx::MakeRect(m_x, m_y, m_width, arrow);
  m_rcDownButton = gfx::MakeRect(m_x, m_y + m_height - arrow, m_width, arrow);
  m_rcTrack = gfx::Rect{m_x, m_rcUpButton.bottom, m_x + m_width, m_rcDownButton.top};
  UpdateThumbRect();
}

void CDXUTScrollBar::UpdateThumbRect() {
  const int range = m_nEnd - m_nStart;
  if (range > m_nPageSize) {
    const int track = m_rcTrack.Height();
    // The thumb is to the track as the page is to the range. With a range of 100, a page of 10 and
    // a track of 200 the thumb is 20 high; position 45 of the 90 possible puts it 45 * 180 / 90 =
    // 90 below the track's top, and position 90 makes it touch the bottom.
    int thumb = std::max(track * m_nPageSize / range, kMinThumb);
    thumb = std::min(thumb, track);
    const int room = range - m_nPageSize;
    int offset = room > 0 ? (m_nPosition - m_nStart) * (track - thumb) / room : 0;
    m_rcThumb = gfx::Rect{m_rcTrack.left, m_rcTrack.top + offset, m_rcTrack.right, m_rcTrack.top + offset + thumb};
    m_bShowThumb = true;
  } else {
    m_rcThumb = gfx::Rect{m_rcTrack.left, m_rcTrack.top, m_rcTrack.right, m_rcTrack.top};
    m_bShowThumb = false;
  }
}

void CDXUTScrollBar::Cap() {
  // When the range is smaller than a page, end minus page falls below the start. The max keeps the
  // bounds in order, which std::clamp requires.
  const int last = std::max(m_nStart, m_nEnd - m_nPageSize);
  m_nPosition = std::clamp(m_nPosition, m_nStart, last);
}

void CDXUTScrollBar::SetTrackRange(int nStart, int nEnd) {
  m_nStart = nStart;
  m_nEnd = std::max(nStart, nEnd);
  Cap();
  UpdateThumbRect();
}

void CDXUTScrollBar::SetTrackPos(int nPosition) {
  m_nPosition = nPosition;
  Cap();
  UpdateThumbRect();
}

void CDXUTScrollBar::SetPageSize(int nPageSize) {
  m_nPageSize = std::max(1, nPageSize);
  Cap();
  UpdateThumbRect();
}

void CDXUTScrollBar::Changed(int nOld, bool bFromInput) {
  UpdateThumbRect();
  // The old position is compared with the capped one, so a step against either end sends no event.
  if (m_nPosition != nOld && m_bEvents && m_pDialog) m_pDialog->SendEvent(EVENT_SCROLLBAR_CHANGED, bFromInput, this);
}

void CDXUTScrollBar::MoveBy(int nDelta, bool bFromInput) {
  int old = m_nPosition;
  m_nPosition += nDelta;
  Cap();
  Changed(old, bFromInput);
}

void CDXUTScrollBar::Scroll(int nDelta) { MoveBy(nDelta, true); }

void CDXUTScrollBar::ShowItem(int nIndex) {
  // An index outside the range is taken as the nearest item, or as the start when the range is
  // empty.
  nIndex = std::clamp(nIndex, m_nStart, std::max(m_nStart, m_nEnd - 1));
  if (nIndex < m_nPosition) {
    m_nPosition = nIndex;
  } else if (nIndex >= m_nPosition + m_nPageSize) {
    // Scrolls just far enough to make the item the last one on the page: with page 10 and position
    // 0, item 12 gives position 3, which shows 3 to 12.
    m_nPosition = nIndex - m_nPageSize + 1;
  }
  Cap();
  UpdateThumbRect();
}

bool CDXUTScrollBar::HandleKeyboard(const gfx::InputEvent& e) {
  if (e.type != gfx::InputType::kKeyDown) return false;
  // A scroll key counts as handled even when the position is already at an end and cannot move.
  switch (e.key) {
    case gfx::VK_UP:
      MoveBy(-1, true);
      return true;
    case gfx::VK_DOWN:
      MoveBy(1, true);
      return true;
    case gfx::VK_PRIOR:
      MoveBy(-m_nPageSize, true);
      return true;
    case gfx::VK_NEXT:
      MoveBy(m_nPageSize, true);
      return true;
    default:
      return false;
  }
}

bool CDXUTScrollBar::HandleMouse(const gfx::InputEvent& e, gfx::Point pt) {
  if (!m_bEnabled || !m_bVisible) return false;
  if (e.type == gfx::InputType::kMouseWheel && m_rcBoundingBox.Contains(pt.x, pt.y)) {
    // A positive wheel value moves toward the start of the range.
    MoveBy(-e.wheel, true);
    return true;
  }
  // Presses and releases must be of the left button, but moves pass whatever button they carry,
  // since a drag is followed through them.
  if (e.button != gfx::MouseButton::kLeft && e.type != gfx::InputType::kMouseMove) return false;
  switch (e.type) {
    case gfx::InputType::kMouseDown:
      if (m_rcUpButton.Contains(pt.x, pt.y)) {
        MoveBy(-1, true);
      } else if (m_rcDownButton.Contains(pt.x, pt.y)) {
        MoveBy(1, true);
      } else if (m_bShowThumb && m_rcThumb.Contains(pt.x, pt.y)) {
        m_bDrag = true;
        // Remembers where in the thumb it was grabbed, so the thumb does not jump to the pointer
        // on the first move.
        m_nDragOffset = pt.y - m_rcThumb.top;
      } else if (m_bShowThumb && m_rcTrack.Contains(pt.x, pt.y)) {
        MoveBy(pt.y < m_rcThumb.top ? -m_nPageSize : m_nPageSize, true);
      } else {
        return false;
      }
      m_bPressed = true;
      return true;
    case gfx::InputType::kMouseUp:
      if (!m_bPressed) return false;
      m_bPressed = false;
      m_bDrag = false;
      return true;
    case gfx::InputType::kMouseMove:
      if (!m_bDrag) return false;
      {
        const int range = m_nEnd - m_nStart - m_nPageSize;
        const int room = m_rcTrack.Height() - m_rcThumb.Height();
        // The inverse of UpdateThumbRect. With range 90 and room 180, a thumb top 91 pixels down
        // gives (91 * 90 + 90) / 180 = 46. Changed then places the thumb from the position, so it
        // rests on item positions, not on every pixel.
        int top = std::clamp(pt.y - m_nDragOffset, m_rcTrack.top, m_rcTrack.top + room);
        int old = m_nPosition;
        if (room > 0 && range > 0) {
          // Round to the nearest item so the thumb follows the finger.
          m_nPosition = m_nStart + ((top - m_rcTrack.top) * range + room / 2) / room;
        }
        Cap();
        Changed(old, true);
      }
      return true;
    default:
      return false;
  }
}

void CDXUTScrollBar::Render(float fElapsedTime) {
  if (m_Elements.size() < 4 || !m_bVisible) return;
  DXUT_CONTROL_STATE state = CurrentState();
  for (CDXUTElement& e : m_Elements) e.TextureColor.Blend(state, fElapsedTime, state == DXUT_STATE_PRESSED ? 0 : 0.8f);
  m_pDialog->DrawSprite(&m_Elements[0], &m_rcTrack);
  m_pDialog->DrawSprite(&m_Elements[1], &m_rcUpButton);
  m_pDialog->DrawSprite(&m_Elements[2], &m_rcDownButton);
  const gfx::Color arrow = m_Elements[0].FontColor.States[m_bEnabled ? DXUT_STATE_NORMAL : DXUT_STATE_DISABLED];
  // The arrows come after the button sprites so that they lie on top of them, and the thumb comes
  // last, over the track.
  DrawArrow(m_pDialog, m_rcUpButton, true, arrow);
  DrawArrow(m_pDialog, m_rcDownButton, false, arrow);
  if (m_bShowThumb) m_pDialog->DrawSprite(&m_Elements[3], &m_rcThumb);
}
