/*
 * Keeps the checked state, the layout and the drawing of a box with a caption beside it. A click
 * and SetChecked both end in SetCheckedInternal, which stores the state and reports it through the
 * dialog; RenderBox draws from the two rectangles UpdateRects derived.
 */
#include "ui/toolkit/check_box.h"

#include "ui/toolkit/dialog.h"

CDXUTCheckBox::CDXUTCheckBox(CDXUTDialog* pDialog) : CDXUTButton(pDialog) { m_Type = DXUT_CONTROL_CHECKBOX; }

void CDXUTCheckBox::SetCheckedInternal(bool bChecked, bool bFromInput) {
  m_bChecked = bChecked;
  // Sent after the state is stored, so a handler that calls GetChecked reads the new value.
  m_pDialog->SendEvent(EVENT_CHECKBOX_CHANGED, bFromInput, this);
}

bool CDXUTCheckBox::ContainsPoint(gfx::Point pt) {
  return m_rcBoundingBox.Contains(pt.x, pt.y) || m_rcButton.Contains(pt.x, pt.y);
}

void CDXUTCheckBox::UpdateRects() {
  CDXUTButton::UpdateRects();
  // The box is a square; the caption starts a quarter of its side further on: at height 24, 30
  // pixels from the left edge.
  m_rcButton = gfx::MakeRect(m_x, m_y, m_height, m_height);
  m_rcText = m_rcBoundingBox;
  m_rcText.left += m_height + m_height / 4;
}

void CDXUTCheckBox::RenderBox(float fElapsedTime, bool bRound) {
  if (m_Elements.size() < 2) return;
  DXUT_CONTROL_STATE state = CurrentState();
  if (state == DXUT_STATE_HIDDEN) return;
  const float rate = state == DXUT_STATE_PRESSED ? 0.0f : 0.8f;
  CDXUTElement& box = m_Elements[0];
  CDXUTElement& mark = m_Elements[1];
  box.TextureColor.Blend(state, fElapsedTime, rate);
  box.FontColor.Blend(state, fElapsedTime, rate);
  m_pDialog->DrawSprite(&box, &m_rcButton);
  m_pDialog->DrawCaption(m_strText, &box, &m_rcText);
  if (!m_bChecked) state = DXUT_STATE_HIDDEN;
  mark.TextureColor.Blend(state, fElapsedTime, rate);
  // A square mark for a check box, a smaller one (a dot) for a radio button.
  gfx::Rect inner = m_rcButton;
  // A box 30 wide leaves a 12-pixel round mark (inset 9) or an 18-pixel square one (inset 6).
  int inset = bRound ? m_rcButton.Width() * 3 / 10 : m_rcButton.Width() / 5;
  inner.Inflate(-inset, -inset);
  m_pDialog->DrawSprite(&mark, &inner);
}

void CDXUTCheckBox::Render(float fElapsedTime) { RenderBox(fElapsedTime, false); }
