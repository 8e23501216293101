// A check box: a click flips it and reports EVENT_CHECKBOX_CHANGED. The box
// stands at the left, as high as the control, with the caption beside it.
//
// Elements: 0 the box and the caption, 1 the check mark.
#pragma once

#include "ui/toolkit/button.h"

class CDXUTCheckBox : public CDXUTButton {
 public:
  explicit CDXUTCheckBox(CDXUTDialog* pDialog = nullptr);

  bool GetChecked() const { return m_bChecked; }
  // Sets the state without an event unless the dialog sends non-user events.
  void SetChecked(bool bChecked) { SetCheckedInternal(bChecked, false); }
  bool ContainsPoint(gfx::Point pt) override;
  void Render(float fElapsedTime) override;
  // Beside the box.
  gfx::Rect CaptionRect() const override { return m_rcText; }

 protected:
  void OnClick() override { SetCheckedInternal(!m_bChecked, true); }
  virtual void SetCheckedInternal(bool bChecked, bool bFromInput);
  void UpdateRects() override;
  // Draws the box with a mark of the given inset when checked.
  void RenderBox(float fElapsedTime, bool bRound);

  bool m_bChecked = false;
  gfx::Rect m_rcButton, m_rcText;
};
