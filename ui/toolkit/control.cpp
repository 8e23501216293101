/*
 * Shared control behaviour: leaving the focus on destruction, resetting hover and focus flags,
 * storing element copies, and reducing the state flags to one drawing state.
 */
#include "ui/toolkit/control.h"

#include "ui/toolkit/dialog.h"

CDXUTControl::CDXUTControl(CDXUTDialog* pDialog) : m_pDialog(pDialog) {}

CDXUTControl::~CDXUTControl() { CDXUTDialog::ForgetControl(this); }

void CDXUTControl::Refresh() {
  m_bMouseOver = false;
  m_bHasFocus = false;
  for (CDXUTElement& e : m_Elements) e.Refresh();
}

void CDXUTControl::SetTextColor(gfx::Color color) {
  for (CDXUTElement& e : m_Elements) e.FontColor.States[DXUT_STATE_NORMAL] = color;
}

bool CDXUTControl::SetElement(unsigned index, const CDXUTElement* pElement) {
  if (pElement == nullptr) return false;
  if (index >= m_Elements.size()) m_Elements.resize(index + 1);
  m_Elements[index] = *pElement;
  return true;
}

DXUT_CONTROL_STATE CDXUTControl::CurrentState() const {
  // The first match wins, so a pressed control that also has the mouse and the focus draws as
  // pressed.
  if (!m_bVisible) return DXUT_STATE_HIDDEN;
  if (!m_bEnabled) return DXUT_STATE_DISABLED;
  if (m_bPressed) return DXUT_STATE_PRESSED;
  if (m_bMouseOver) return DXUT_STATE_MOUSEOVER;
  if (m_bHasFocus) return DXUT_STATE_FOCUS;
  return DXUT_STATE_NORMAL;
}
