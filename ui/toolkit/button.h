// A push button: pressed by the left button or a touch and clicked on release
// inside it (EVENT_BUTTON_CLICKED); Space or Enter click it when focused, and
// so does its hot key. A cancelled release (press-and-hold) does not click.
//
// Elements: 0 the face and the text, 1 the outline (and its own text colour).
#pragma once

#include "ui/toolkit/static_text.h"

class CDXUTButton : public CDXUTStatic {
 public:
  explicit CDXUTButton(CDXUTDialog* pDialog = nullptr);

  bool HandleKeyboard(const gfx::InputEvent& e) override;
  bool HandleMouse(const gfx::InputEvent& e, gfx::Point pt) override;
  void OnHotkey() override;
  bool ContainsPoint(gfx::Point pt) override { return m_rcBoundingBox.Contains(pt.x, pt.y); }
  bool CanHaveFocus() override { return m_bVisible && m_bEnabled; }
  void Render(float fElapsedTime) override;
  // The face less the outline's width on each side.
  gfx::Rect CaptionRect() const override;

 protected:
  // What a click does: a plain button reports it.
  virtual void OnClick();
};
