// A button whose face is one of four state images in a horizontal strip of a
// dialog texture (normal, mouse-over, pressed, disabled; each `stateWidth`
// wide and 64 pixels high), registered under the control's id. Its elements
// are tinted 0x80FFFFFF; the pressed image is drawn shifted by (1, 2), the
// mouse-over one by (−1, −2). Without its texture it draws a flat face.
//
// Elements: 0–3 the state images (each also carries the caption's font).
#pragma once

#include "ui/toolkit/button.h"

inline constexpr int kImageButtonStateHeight = 64;
inline constexpr gfx::Color kImageButtonTint = 0x80FFFFFF;

class CDXUTImageButton : public CDXUTButton {
 public:
  CDXUTImageButton(CDXUTDialog* pDialog, int stateWidth);

  void OnInit() override;
  void Render(float fElapsedTime) override;
  // The whole face (the picture has no outline).
  gfx::Rect CaptionRect() const override { return m_rcBoundingBox; }
  int GetStateWidth() const { return m_nStateWidth; }
  // The image (0–3) drawn for the current state, and its shift.
  int CurrentImage(gfx::Point* shift) const;

 protected:
  int m_nStateWidth;
};
