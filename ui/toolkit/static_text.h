// A text label. It never takes the mouse or the focus.
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit/control.h"

class CDXUTStatic : public CDXUTControl {
 public:
  explicit CDXUTStatic(CDXUTDialog* pDialog = nullptr);

  void Render(float fElapsedTime) override;
  bool ContainsPoint(gfx::Point) override { return false; }

  const std::u16string& GetText() const { return m_strText; }
  void SetText(std::u16string_view strText) { m_strText = strText; }

 protected:
  std::u16string m_strText;
};
