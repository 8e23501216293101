/*
 * Checks a button by clearing its group through the dialog, setting its own flag and then
 * reporting the change.
 */
#include "ui/toolkit/radio_button.h"

#include "ui/toolkit/dialog.h"

CDXUTRadioButton::CDXUTRadioButton(CDXUTDialog* pDialog) : CDXUTCheckBox(pDialog) { m_Type = DXUT_CONTROL_RADIOBUTTON; }

void CDXUTRadioButton::OnClick() {
  if (m_bChecked) return;
  SetRadioChecked(true, true, true);
}

void CDXUTRadioButton::SetRadioChecked(bool bChecked, bool bClearGroup, bool bFromInput) {
  // The group is cleared first, so this button's new state is written last and stands.
  if (bChecked && bClearGroup) m_pDialog->ClearRadioButtonGroup(m_nButtonGroup);
  m_bChecked = bChecked;
  m_pDialog->SendEvent(EVENT_RADIOBUTTON_CHANGED, bFromInput, this);
}
