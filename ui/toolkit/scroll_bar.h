// A vertical scroll bar over a track range [start, end) with a page size
// (default 1): the position always stays within [start, end − page size]
// (start when the range is smaller than a page). Arrows step by one, the track
// pages, the thumb drags. Moves made by input report EVENT_SCROLLBAR_CHANGED.
//
// Elements: 0 track, 1 up arrow, 2 down arrow, 3 thumb.
#pragma once

#include "ui/toolkit/control.h"

class CDXUTScrollBar : public CDXUTControl {
 public:
  explicit CDXUTScrollBar(CDXUTDialog* pDialog = nullptr);

  bool HandleKeyboard(const gfx::InputEvent& e) override;
  bool HandleMouse(const gfx::InputEvent& e, gfx::Point pt) override;
  void Render(float fElapsedTime) override;

  void SetTrackRange(int nStart, int nEnd);
  int GetTrackPos() const { return m_nPosition; }
  void SetTrackPos(int nPosition);
  int GetPageSize() const { return m_nPageSize; }
  void SetPageSize(int nPageSize);
  int GetTrackStart() const { return m_nStart; }
  int GetTrackEnd() const { return m_nEnd; }
  // Moves by delta items (by input: reports the change).
  void Scroll(int nDelta);
  // Brings item nIndex into view.
  void ShowItem(int nIndex);
  // Whether input moves are reported to the dialog (off for a combo box's own bar).
  void EnableEvents(bool bEnable) { m_bEvents = bEnable; }

  gfx::Rect m_rcUpButton, m_rcDownButton, m_rcTrack, m_rcThumb;

 protected:
  void UpdateRects() override;
  void UpdateThumbRect();
  void Cap();
  void MoveBy(int nDelta, bool bFromInput);
  void Changed(int nOld, bool bFromInput);

  bool m_bShowThumb = true;
  bool m_bDrag = false;
  int m_nDragOffset = 0;
  int m_nPosition = 0, m_nPageSize = 1, m_nStart = 0, m_nEnd = 1;
  bool m_bEvents = true;
};
