/*
 * Draws a label with element 0 through its dialog, and has the dialog work out the caption's
 * layout on request.
 */
#include "ui/toolkit/static_text.h"

#include "ui/toolkit/dialog.h"

CDXUTStatic::CDXUTStatic(CDXUTDialog* pDialog) : CDXUTControl(pDialog) { m_Type = DXUT_CONTROL_STATIC; }

void CDXUTStatic::Render(float fElapsedTime) {
  if (!m_bVisible || m_Elements.empty()) return;
  DXUT_CONTROL_STATE state = m_bEnabled ? DXUT_STATE_NORMAL : DXUT_STATE_DISABLED;
  CDXUTElement& e = m_Elements[0];
  e.FontColor.Blend(state, fElapsedTime);
  m_pDialog->DrawCaption(m_strText, &e, &m_rcBoundingBox);
}

// Goes through the virtual CaptionElement and CaptionRect, so a derived control is measured by its
// own overrides.
bool CDXUTStatic::GetCaptionLayout(DXUTCaptionLayout* pOut) {
  CDXUTElement* e = CaptionElement();
  if (e == nullptr || m_pDialog == nullptr) return false;
  return m_pDialog->FitCaption(m_strText, e, CaptionRect(), pOut);
}
