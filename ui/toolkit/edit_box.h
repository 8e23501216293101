// A one-line edit box: text, caret and selection; typed text replaces the
// selection, BackSpace/Delete/arrows/Home/End (Shift selects) edit and move,
// Enter reports EVENT_EDITBOX_STRING and every change EVENT_EDITBOX_CHANGE.
// A touch places the caret; a drag selects.
//
// Gaining the focus sets the framework-wide text-entry flag and asks the
// window for text input (the input method) over the box; losing it clears both.
//
// Elements: 0 background and text, 1 border.
#pragma once

#include <string>
#include <string_view>

#include "ui/toolkit/control.h"

class CDXUTEditBox : public CDXUTControl {
 public:
  explicit CDXUTEditBox(CDXUTDialog* pDialog = nullptr);
  ~CDXUTEditBox() override;

  bool HandleKeyboard(const gfx::InputEvent& e) override;
  bool HandleMouse(const gfx::InputEvent& e, gfx::Point pt) override;
  bool CanHaveFocus() override { return m_bVisible && m_bEnabled; }
  void OnFocusIn() override;
  void OnFocusOut() override;
  void Render(float fElapsedTime) override;

  // Replaces the text; the caret goes to the end, with everything selected
  // when bSelected. No event unless the dialog sends non-user events.
  void SetText(std::u16string_view strText, bool bSelected = false);
  const std::u16string& GetText() const { return m_Buffer; }
  int GetTextLength() const { return static_cast<int>(m_Buffer.size()); }
  // Empties the text and resets the caret and selection.
  void ClearText();
  int GetCaret() const { return m_nCaret; }
  int GetSelStart() const { return m_nSelStart; }
  void SetCaret(int nCaret);
  void SetTextColor(gfx::Color color) override { m_TextColor = color; }
  void SetSelectedTextColor(gfx::Color color) { m_SelTextColor = color; }
  void SetSelectedBackColor(gfx::Color color) { m_SelBkColor = color; }
  void SetCaretColor(gfx::Color color) { m_CaretColor = color; }
  void SetBorderWidth(int nBorder) {
    m_nBorder = nBorder;
    UpdateRects();
  }
  void SetSpacing(int nSpacing) {
    m_nSpacing = nSpacing;
    UpdateRects();
  }
  // Shows every character as '*' (the text itself is kept as typed).
  void SetPasswordMode(bool bOn) { m_bPassword = bOn; }

  // The framework-wide text-entry flag: true while an edit box has the focus.
  static bool IsTextEntryActive() { return s_bTextEntry; }

 protected:
  void UpdateRects() override;
  // Inserts at the caret (replacing a selection) and reports the change.
  void InsertText(std::u16string_view text);
  void DeleteSelection();
  // The character index nearest to x (dialog coordinates).
  int HitTest(int x);
  std::u16string Shown() const;
  // Keeps the caret within the visible part.
  void PlaceCaret(int nCP);
  void ResetCaretBlink() { m_fBlink = 0; }

  std::u16string m_Buffer;
  int m_nBorder = 2, m_nSpacing = 6;
  gfx::Rect m_rcText;
  int m_nCaret = 0, m_nSelStart = 0, m_nFirstVisible = 0;
  bool m_bMouseDrag = false;
  bool m_bPassword = false;
  float m_fBlink = 0;
  gfx::Color m_TextColor = 0xFF101010, m_SelTextColor = 0xFFFFFFFF, m_SelBkColor = 0xFF2860C0,
             m_CaretColor = 0xFF000000;

  static bool s_bTextEntry;
};
