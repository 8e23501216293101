/*
 * Cuts a horizontal strip into four source rectangles, one per button state, and draws the one
 * that fits the button's flags. OnInit has to run before anything is drawn, because Render returns
 * early with fewer than four elements. Render asks CurrentImage for the image and its offset, then
 * blends that element's colours towards the control state.
 */
#include "ui/toolkit/image_button.h"

#include "ui/toolkit/dialog.h"

CDXUTImageButton::CDXUTImageButton(CDXUTDialog* pDialog, int stateWidth)
    : CDXUTButton(pDialog), m_nStateWidth(stateWidth) {
  m_Type = DXUT_CONTROL_IMAGEBUTTON;
}

void CDXUTImageButton::OnInit() {
  // The dialog texture named by the control's id holds the strip.
  m_Elements.resize(4);
  for (int i = 0; i < 4; ++i) {
    // With a state width of 100, i = 2 starts at x = 200, the pressed image.
    gfx::Rect src = gfx::MakeRect(i * m_nStateWidth, 0, m_nStateWidth, kImageButtonStateHeight);
    CDXUTElement& e = m_Elements[std::size_t(i)];
    // Read before the texture is set and handed back to SetFont, so the caption keeps its font,
    // format and colour.
    int font = e.iFont;
    unsigned format = e.dwTextFormat;
    gfx::Color text = e.FontColor.States[DXUT_STATE_NORMAL];
    e.SetTexture(m_ID, &src, kImageButtonTint);
    e.TextureColor.States[DXUT_STATE_DISABLED] = kImageButtonTint;
    e.SetFont(font, text, format);
  }
}

int CDXUTImageButton::CurrentImage(gfx::Point* shift) const {
  *shift = {0, 0};
  // Disabled wins over the pressed and mouse-over flags, and pressed wins over mouse-over.
  if (!m_bEnabled) return 3;
  if (m_bPressed) {
    *shift = {1, 2};
    return 2;
  }
  if (m_bMouseOver) {
    *shift = {-1, -2};
    return 1;
  }
  return 0;
}

void CDXUTImageButton::Render(float fElapsedTime) {
  if (m_Elements.size() < 4) return;
  DXUT_CONTROL_STATE state = CurrentState();
  if (state == DXUT_STATE_HIDDEN) return;
  gfx::Point shift;
  CDXUTElement& e = m_Elements[std::size_t(CurrentImage(&shift))];
  const float rate = state == DXUT_STATE_PRESSED ? 0.0f : 0.8f;
  e.TextureColor.Blend(state, fElapsedTime, rate);
  e.FontColor.Blend(state, fElapsedTime, rate);
  gfx::Rect r = m_rcBoundingBox;
  r.Offset(shift.x, shift.y);
  m_pDialog->DrawSprite(&e, &r);
  m_pDialog->DrawCaption(m_strText, &e, &r);
}
