// The base of every control: id and kind, place and size within its dialog,
// enabled/visible/focus/mouse-over state, a hot key, and the elements that
// say how its parts are drawn. Input reaches a control through its dialog.
#pragma once

#include <vector>

#include "ui/gfx/input_event.h"
#include "ui/gfx/types.h"
#include "ui/toolkit/element.h"
#include "ui/toolkit/events.h"

class CDXUTDialog;

class CDXUTControl {
 public:
  explicit CDXUTControl(CDXUTDialog* pDialog = nullptr);
  CDXUTControl(const CDXUTControl&) = delete;
  CDXUTControl& operator=(const CDXUTControl&) = delete;
  virtual ~CDXUTControl();

  virtual void OnInit() {}
  virtual void Refresh();
  virtual void Render(float fElapsedTime) { (void)fElapsedTime; }
  // Drawn after every control of the dialog (an open drop-down list).
  virtual void RenderOverlay(float fElapsedTime) { (void)fElapsedTime; }

  // Keys, text and composition for the focused control. True when used.
  virtual bool HandleKeyboard(const gfx::InputEvent& e) {
    (void)e;
    return false;
  }
  // Mouse input with pt in dialog coordinates. True when used.
  virtual bool HandleMouse(const gfx::InputEvent& e, gfx::Point pt) {
    (void)e;
    (void)pt;
    return false;
  }

  virtual bool CanHaveFocus() { return false; }
  virtual void OnFocusIn() { m_bHasFocus = true; }
  virtual void OnFocusOut() { m_bHasFocus = false; }
  virtual void OnMouseEnter() { m_bMouseOver = true; }
  virtual void OnMouseLeave() { m_bMouseOver = false; }
  virtual void OnHotkey() {}
  virtual bool ContainsPoint(gfx::Point pt) { return m_rcBoundingBox.Contains(pt.x, pt.y); }

  virtual void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
  virtual bool GetEnabled() const { return m_bEnabled; }
  virtual void SetVisible(bool bVisible) { m_bVisible = bVisible; }
  virtual bool GetVisible() const { return m_bVisible; }

  unsigned GetType() const { return m_Type; }
  int GetID() const { return m_ID; }
  void SetID(int ID) { m_ID = ID; }
  void SetLocation(int x, int y) {
    m_x = x;
    m_y = y;
    UpdateRects();
  }
  void SetSize(int width, int height) {
    m_width = width;
    m_height = height;
    UpdateRects();
  }
  gfx::Rect GetRect() const { return gfx::MakeRect(m_x, m_y, m_width, m_height); }
  void SetHotkey(int nHotkey) { m_nHotkey = nHotkey; }
  int GetHotkey() const { return m_nHotkey; }
  void SetUserData(void* p) { m_pUserData = p; }
  void* GetUserData() const { return m_pUserData; }
  bool IsPressed() const { return m_bPressed; }

  // Sets the normal text colour of every element.
  virtual void SetTextColor(gfx::Color color);
  CDXUTElement* GetElement(unsigned index) { return index < m_Elements.size() ? &m_Elements[index] : nullptr; }
  bool SetElement(unsigned index, const CDXUTElement* pElement);
  unsigned GetElementCount() const { return static_cast<unsigned>(m_Elements.size()); }

  bool m_bVisible = true;
  bool m_bMouseOver = false;
  bool m_bHasFocus = false;
  bool m_bIsDefault = false;
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  CDXUTDialog* m_pDialog;
  unsigned m_Index = 0;  // place in the dialog's list
  std::vector<CDXUTElement> m_Elements;

 protected:
  virtual void UpdateRects() { m_rcBoundingBox = gfx::MakeRect(m_x, m_y, m_width, m_height); }
  // The state an element is drawn in now.
  DXUT_CONTROL_STATE CurrentState() const;

  int m_ID = 0;
  DXUT_CONTROL_TYPE m_Type = DXUT_CONTROL_BUTTON;
  int m_nHotkey = 0;
  void* m_pUserData = nullptr;
  bool m_bEnabled = true;
  bool m_bPressed = false;
  gfx::Rect m_rcBoundingBox;
};
