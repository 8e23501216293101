// A horizontal slider over [min, max]: a press on the track moves the thumb
// there and starts a drag; the value follows the finger until the release.
// Every change made by input reports EVENT_SLIDER_VALUE_CHANGED, and so does
// the release of a drag (IsPressed is false by then). The drag can
// be released from outside (a new layout) without a change.
//
// Elements: 0 track, 1 thumb.
#pragma once

#include "ui/toolkit/control.h"

class CDXUTSlider : public CDXUTControl {
 public:
  explicit CDXUTSlider(CDXUTDialog* pDialog = nullptr);

  bool ContainsPoint(gfx::Point pt) override;
  bool CanHaveFocus() override { return m_bVisible && m_bEnabled; }
  bool HandleKeyboard(const gfx::InputEvent& e) override;
  bool HandleMouse(const gfx::InputEvent& e, gfx::Point pt) override;
  void Render(float fElapsedTime) override;

  void SetValue(int nValue) { SetValueInternal(nValue, false); }
  int GetValue() const { return m_nValue; }
  void GetRange(int* nMin, int* nMax) const {
    *nMin = m_nMin;
    *nMax = m_nMax;
  }
  void SetRange(int nMin, int nMax);
  // Ends a drag in progress; the value stays as it is.
  void ReleaseDrag() { m_bPressed = false; }

 protected:
  void SetValueInternal(int nValue, bool bFromInput);
  int ValueFromPos(int x) const;
  void UpdateRects() override;

  int m_nValue = 50, m_nMin = 0, m_nMax = 100;
  int m_nDragOffset = 0;
  int m_nButtonX = 0;
  gfx::Rect m_rcButton;
};
