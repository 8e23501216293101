// A radio button: one of a group (a number); a click checks it, clears the
// rest of its group and reports EVENT_RADIOBUTTON_CHANGED. A click on the
// checked one does nothing.
#pragma once

#include "ui/toolkit/check_box.h"

class CDXUTRadioButton : public CDXUTCheckBox {
 public:
  explicit CDXUTRadioButton(CDXUTDialog* pDialog = nullptr);

  void SetChecked(bool bChecked, bool bClearGroup = true) { SetRadioChecked(bChecked, bClearGroup, false); }
  void SetButtonGroup(unsigned nButtonGroup) { m_nButtonGroup = nButtonGroup; }
  unsigned GetButtonGroup() const { return m_nButtonGroup; }
  void Render(float fElapsedTime) override { RenderBox(fElapsedTime, true); }

 protected:
  void OnClick() override;
  void SetRadioChecked(bool bChecked, bool bClearGroup, bool bFromInput);

  unsigned m_nButtonGroup = 0;
};
