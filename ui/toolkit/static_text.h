// A text label. It never takes the mouse or the focus.
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit/control.h"

struct DXUTCaptionLayout;

class CDXUTStatic : public CDXUTControl {
 public:
  explicit CDXUTStatic(CDXUTDialog* pDialog = nullptr);

  void Render(float fElapsedTime) override;
  bool ContainsPoint(gfx::Point) override { return false; }

  const std::u16string& GetText() const { return m_strText; }
  void SetText(std::u16string_view strText) { m_strText = strText; }

  // The rectangle the caption is laid out in (dialog coordinates) and the
  // element it is drawn with.
  virtual gfx::Rect CaptionRect() const { return m_rcBoundingBox; }
  virtual CDXUTElement* CaptionElement() { return GetElement(0); }
  // How the caption is drawn now (CDXUTDialog::FitCaption); false when
  // there is nothing to measure it with.
  bool GetCaptionLayout(DXUTCaptionLayout* pOut);

 protected:
  std::u16string m_strText;
};
