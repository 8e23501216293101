/*
 * Turns key and mouse input into a press and a click, and draws the face, outline and caption. A
 * press only sets m_bPressed; the release clears it and calls OnClick, which reports through the
 * dialog, while a hot key clicks at once. Render blends the element colours towards the current
 * state before drawing with them.
 */
#include "ui/toolkit/button.h"

#include "ui/toolkit/dialog.h"

namespace {
constexpr int kOutline = 2;  // pixels
}

CDXUTButton::CDXUTButton(CDXUTDialog* pDialog) : CDXUTStatic(pDialog) { m_Type = DXUT_CONTROL_BUTTON; }

void CDXUTButton::OnClick() { m_pDialog->SendEvent(EVENT_BUTTON_CLICKED, true, this); }

void CDXUTButton::OnHotkey() {
  if (m_pDialog->m_bKeyboardInput) m_pDialog->RequestFocus(this);
  OnClick();
}

bool CDXUTButton::HandleKeyboard(const gfx::InputEvent& e) {
  if (!m_bEnabled || !m_bVisible) return false;
  if (e.key != gfx::VK_SPACE && e.key != gfx::VK_RETURN) return false;
  if (e.type == gfx::InputType::kKeyDown) {
    m_bPressed = true;
    return true;
  }
  // Needs a press taken here first, so a key that went down elsewhere does not click on its
  // release.
  if (e.type == gfx::InputType::kKeyUp && m_bPressed) {
    m_bPressed = false;
    OnClick();
    return true;
  }
  return false;
}

bool CDXUTButton::HandleMouse(const gfx::InputEvent& e, gfx::Point pt) {
  if (!m_bEnabled || !m_bVisible) return false;
  if (e.button != gfx::MouseButton::kLeft) return false;
  if (e.type == gfx::InputType::kMouseDown && ContainsPoint(pt)) {
    m_bPressed = true;
    if (!m_bHasFocus) m_pDialog->RequestFocus(this);
    return true;
  }
  // A release outside the button still ends the press and is consumed, but does not click.
  if (e.type == gfx::InputType::kMouseUp && m_bPressed) {
    // Cleared before OnClick, so the click's handler finds the button released.
    m_bPressed = false;
    if (!m_pDialog->m_bKeyboardInput) CDXUTDialog::ClearFocus();
    if (!e.cancelled && ContainsPoint(pt)) OnClick();
    return true;
  }
  return false;
}

void CDXUTButton::Render(float fElapsedTime) {
  if (m_Elements.size() < 2) return;
  DXUT_CONTROL_STATE state = CurrentState();
  if (state == DXUT_STATE_HIDDEN) return;
  // Pressing shows at once; every other change fades in.
  const float rate = state == DXUT_STATE_PRESSED ? 0.0f : 0.8f;
  CDXUTElement& face = m_Elements[0];
  CDXUTElement& outline = m_Elements[1];
  face.TextureColor.Blend(state, fElapsedTime, rate);
  face.FontColor.Blend(state, fElapsedTime, rate);
  outline.TextureColor.Blend(state, fElapsedTime, rate);
  outline.FontColor.Blend(state, fElapsedTime, rate);
  m_pDialog->DrawSprite(&face, &m_rcBoundingBox);
  const gfx::Rect& r = m_rcBoundingBox;
  const gfx::Color c = outline.TextureColor.Current;
  m_pDialog->DrawRect({r.left, r.top, r.right, r.top + kOutline}, c);
  m_pDialog->DrawRect({r.left, r.bottom - kOutline, r.right, r.bottom}, c);
  // The side strips stop short of the top and bottom ones, so a translucent colour is not blended
  // twice at the corners: with height 40 they run from 2 to 38.
  m_pDialog->DrawRect({r.left, r.top + kOutline, r.left + kOutline, r.bottom - kOutline}, c);
  m_pDialog->DrawRect({r.right - kOutline, r.top + kOutline, r.right, r.bottom - kOutline}, c);
  const gfx::Rect text = CaptionRect();
  m_pDialog->DrawCaption(m_strText, &face, &text);
}

gfx::Rect CDXUTButton::CaptionRect() const {
  gfx::Rect text = m_rcBoundingBox;
  // Only the sides move in; the caption keeps the full height.
  text.Inflate(-kOutline * 2, 0);
  return text;
}
