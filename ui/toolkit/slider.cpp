/*
 * Maps an integer value to the place of a square thumb on a horizontal track and back, and handles
 * keys, wheel and drags. Value changes all go through SetValueInternal, which clamps, moves the
 * thumb and then sends the event. UpdateRects turns the value into pixels and ValueFromPos turns
 * pixels into a value; both take the travel as the width less the thumb, so they have to change
 * together.
 */
#include "ui/toolkit/slider.h"

#include <algorithm>

#include "ui/toolkit/dialog.h"

CDXUTSlider::CDXUTSlider(CDXUTDialog* pDialog) : CDXUTControl(pDialog) { m_Type = DXUT_CONTROL_SLIDER; }

bool CDXUTSlider::ContainsPoint(gfx::Point pt) {
  // The thumb is as wide as the control is high, so it can reach beyond the box of a control that
  // is narrower than its height; it is therefore tested as well.
  return m_rcBoundingBox.Contains(pt.x, pt.y) || m_rcButton.Contains(pt.x, pt.y);
}

void CDXUTSlider::UpdateRects() {
  CDXUTControl::UpdateRects();
  const int thumb = m_height;
  const int travel = std::max(0, m_width - thumb);
  const int span = m_nMax - m_nMin;
  // With width 120 and height 20 the thumb can travel 100 pixels; value 3 in a range of 0 to 10
  // puts it at 30. An empty span keeps it at the left.
  m_nButtonX = span > 0 ? (m_nValue - m_nMin) * travel / span : 0;
  m_rcButton = gfx::MakeRect(m_x + m_nButtonX, m_y, thumb, m_height);
}

void CDXUTSlider::SetRange(int nMin, int nMax) {
  m_nMin = nMin;
  m_nMax = std::max(nMin, nMax);
  // Clamps the current value into the new range. If that changes the value, an event goes out
  // marked as not from input.
  SetValueInternal(m_nValue, false);
}

int CDXUTSlider::ValueFromPos(int x) const {
  const int thumb = m_height;
  // At least 1, because it is the divisor below.
  const int travel = std::max(1, m_width - thumb);
  const int span = m_nMax - m_nMin;
  // x is where the thumb's left edge should be; round to the nearest step.
  int offset = std::clamp(x - m_x, 0, travel);
  // Adding half the travel rounds to the nearest: with a travel of 100 and a span of 10, offset 34
  // gives 390 / 100 = 3 and offset 36 gives 410 / 100 = 4.
  return m_nMin + (offset * span + travel / 2) / travel;
}

void CDXUTSlider::SetValueInternal(int nValue, bool bFromInput) {
  nValue = std::clamp(nValue, m_nMin, m_nMax);
  if (nValue == m_nValue) {
    // The value may be unchanged while the range around it is new, so the thumb is placed again
    // even though no event is sent.
    UpdateRects();
    return;
  }
  m_nValue = nValue;
  UpdateRects();
  m_pDialog->SendEvent(EVENT_SLIDER_VALUE_CHANGED, bFromInput, this);
}

bool CDXUTSlider::HandleKeyboard(const gfx::InputEvent& e) {
  if (!m_bEnabled || !m_bVisible || e.type != gfx::InputType::kKeyDown) return false;
  // A page is a tenth of the range, but at least 1, so that a range such as 0 to 5 still moves.
  const int page = std::max(1, (m_nMax - m_nMin) / 10);
  switch (e.key) {
    case gfx::VK_HOME:
      SetValueInternal(m_nMin, true);
      return true;
    case gfx::VK_END:
      SetValueInternal(m_nMax, true);
      return true;
    case gfx::VK_LEFT:
    case gfx::VK_DOWN:
      SetValueInternal(m_nValue - 1, true);
      return true;
    case gfx::VK_RIGHT:
    case gfx::VK_UP:
      SetValueInternal(m_nValue + 1, true);
      return true;
    // The page keys follow the value, not a list: page down lowers it and page up raises it.
    case gfx::VK_NEXT:
      SetValueInternal(m_nValue - page, true);
      return true;
    case gfx::VK_PRIOR:
      SetValueInternal(m_nValue + page, true);
      return true;
    default:
      return false;
  }
}

bool CDXUTSlider::HandleMouse(const gfx::InputEvent& e, gfx::Point pt) {
  if (!m_bEnabled || !m_bVisible) return false;
  switch (e.type) {
    case gfx::InputType::kMouseDown:
      if (e.button != gfx::MouseButton::kLeft || !ContainsPoint(pt)) return false;
      // Set before the value can change, so the event of a track press already finds the slider
      // pressed.
      m_bPressed = true;
      if (m_rcButton.Contains(pt.x, pt.y)) {
        m_nDragOffset = pt.x - m_rcButton.left;
      } else {
        // A touch on the track brings the thumb's centre under the finger.
        m_nDragOffset = m_height / 2;
        SetValueInternal(ValueFromPos(pt.x - m_nDragOffset), true);
      }
      if (!m_bHasFocus) m_pDialog->RequestFocus(this);
      return true;
    case gfx::InputType::kMouseUp:
      if (e.button != gfx::MouseButton::kLeft || !m_bPressed) return false;
      m_bPressed = false;
      // The release is reported too, so that the owner can act on the value
      // the finger left (a mixer level is sent only then).
      m_pDialog->SendEvent(EVENT_SLIDER_VALUE_CHANGED, true, this);
      return true;
    case gfx::InputType::kMouseMove:
      if (!m_bPressed) return false;
      // The pointer may leave the control during a drag: only x is used, and ValueFromPos limits
      // it to the travel.
      SetValueInternal(ValueFromPos(pt.x - m_nDragOffset), true);
      return true;
    case gfx::InputType::kMouseWheel:
      if (!m_rcBoundingBox.Contains(pt.x, pt.y)) return false;
      SetValueInternal(m_nValue + e.wheel, true);
      return true;
    default:
      return false;
  }
}

void CDXUTSlider::Render(float fElapsedTime) {
  if (m_Elements.size() < 2) return;
  DXUT_CONTROL_STATE state = CurrentState();
  if (state == DXUT_STATE_HIDDEN) return;
  const float rate = state == DXUT_STATE_PRESSED ? 0.0f : 0.8f;
  m_Elements[0].TextureColor.Blend(state, fElapsedTime, rate);
  m_Elements[1].TextureColor.Blend(state, fElapsedTime, rate);
  // The track is a bar through the middle, a third of the height.
  gfx::Rect track = m_rcBoundingBox;
  const int bar = std::max(2, m_height / 3);
  track.top = m_y + (m_height - bar) / 2;
  track.bottom = track.top + bar;
  // Half a thumb is cut off at each end, so the thumb's centre runs exactly from one end of the
  // bar to the other. At height 20 the bar is 6 high and inset by 10.
  track.left += m_height / 2;
  track.right -= m_height / 2;
  m_pDialog->DrawSprite(&m_Elements[0], &track);
  m_pDialog->DrawSprite(&m_Elements[1], &m_rcButton);
}
