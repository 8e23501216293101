/*
 * Holds a UTF-16 buffer and two indices into it, the caret and the other end of the selection, and
 * turns key, text and mouse events into changes of them. Equal indices mean that nothing is
 * selected. PlaceCaret clamps and scrolls but leaves m_nSelStart alone, so its callers decide
 * whether the selection collapses or grows. Edits made through input report EVENT_EDITBOX_CHANGE
 * only after the buffer and the caret agree again. Drawing and hit testing both measure Shown()
 * from m_nFirstVisible, so a click lands on the character painted there.
 */
#include "ui/toolkit/edit_box.h"

#include <algorithm>

#include "ui/gfx/text_input.h"
#include "ui/toolkit/dialog.h"

bool CDXUTEditBox::s_bTextEntry = false;

namespace {
constexpr float kBlinkSeconds = 0.5f;
}

CDXUTEditBox::CDXUTEditBox(CDXUTDialog* pDialog) : CDXUTControl(pDialog) { m_Type = DXUT_CONTROL_EDITBOX; }

CDXUTEditBox::~CDXUTEditBox() {
  // Nothing here runs OnFocusOut, so a box destroyed with the focus has to drop the shared flag
  // and the text input request itself.
  if (m_bHasFocus) {
    s_bTextEntry = false;
    gfx::RequestTextInput(false, {});
  }
}

void CDXUTEditBox::UpdateRects() {
  CDXUTControl::UpdateRects();
  m_rcText = m_rcBoundingBox;
  // Negative amounts shrink the rectangle: with border 2 and spacing 6 the text area starts 8
  // pixels in from the sides and 2 from the top and bottom.
  m_rcText.Inflate(-(m_nBorder + m_nSpacing), -m_nBorder);
}

void CDXUTEditBox::OnFocusIn() {
  CDXUTControl::OnFocusIn();
  s_bTextEntry = true;
  ResetCaretBlink();
  int dx = 0, dy = 0;
  // The bounding box is relative to the dialog, so the dialog's position is added before the area
  // goes to the window.
  if (m_pDialog) m_pDialog->GetLocation(&dx, &dy);
  gfx::Rect area = m_rcBoundingBox;
  area.Offset(dx, dy);
  gfx::RequestTextInput(true, area);
}

void CDXUTEditBox::OnFocusOut() {
  CDXUTControl::OnFocusOut();
  // Without this, mouse moves after the focus is gone would still drag the caret.
  m_bMouseDrag = false;
  s_bTextEntry = false;
  gfx::RequestTextInput(false, {});
}

// One '*' per UTF-16 unit keeps the length equal to m_Buffer's, so caret and scroll indices are
// valid in both strings.
std::u16string CDXUTEditBox::Shown() const { return m_bPassword ? std::u16string(m_Buffer.size(), u'*') : m_Buffer; }

void CDXUTEditBox::SetText(std::u16string_view strText, bool bSelected) {
  m_Buffer = strText;
  // PlaceCaret would keep an old offset that is still below the new caret: with offset 10 and a
  // new text of 12 units, the first 10 would stay scrolled out of view.
  m_nFirstVisible = 0;
  PlaceCaret(GetTextLength());
  m_nSelStart = bSelected ? 0 : m_nCaret;
  m_pDialog->SendEvent(EVENT_EDITBOX_CHANGE, false, this);
}

// Unlike SetText, this reports no event and does not use the dialog.
void CDXUTEditBox::ClearText() {
  m_Buffer.clear();
  m_nFirstVisible = 0;
  m_nCaret = m_nSelStart = 0;
}

void CDXUTEditBox::SetCaret(int nCaret) {
  PlaceCaret(std::clamp(nCaret, 0, GetTextLength()));
  m_nSelStart = m_nCaret;
}

void CDXUTEditBox::PlaceCaret(int nCP) {
  m_nCaret = std::clamp(nCP, 0, GetTextLength());
  if (m_nCaret < m_nFirstVisible) m_nFirstVisible = m_nCaret;
  gfx::Font* font = m_Elements.empty() ? nullptr : m_pDialog->GetElementFont(&m_Elements[0]);
  // Without a font there are no widths to measure, so the caret is set but the text does not
  // scroll right.
  if (font == nullptr) return;
  const std::u16string shown = Shown();
  // Scroll right until the caret fits.
  while (m_nFirstVisible < m_nCaret &&
         gfx::MeasureRun(*font, shown, std::size_t(m_nFirstVisible), std::size_t(m_nCaret)) > m_rcText.Width()) {
    // With 10-pixel characters, a 100-pixel text area and the caret at 15, the offset rises from 0
    // to 5, where the run is 100 wide. The loop ends at the caret at the latest, even in a box
    // narrower than one character.
    ++m_nFirstVisible;
  }
}

void CDXUTEditBox::DeleteSelection() {
  // The caret can be at either end: caret 2 and start 5 erase three units from index 2 and leave
  // both at 2. No event is sent here, so replacing a selection reports one change, not two.
  int a = std::min(m_nCaret, m_nSelStart), b = std::max(m_nCaret, m_nSelStart);
  m_Buffer.erase(std::size_t(a), std::size_t(b - a));
  PlaceCaret(a);
  m_nSelStart = m_nCaret;
}

void CDXUTEditBox::InsertText(std::u16string_view text) {
  if (m_nCaret != m_nSelStart) DeleteSelection();
  m_Buffer.insert(std::size_t(m_nCaret), text);
  PlaceCaret(m_nCaret + static_cast<int>(text.size()));
  m_nSelStart = m_nCaret;
  ResetCaretBlink();
  m_pDialog->SendEvent(EVENT_EDITBOX_CHANGE, true, this);
}

bool CDXUTEditBox::HandleKeyboard(const gfx::InputEvent& e) {
  if (!m_bEnabled || !m_bVisible) return false;
  if (e.type == gfx::InputType::kText) {
    std::u16string text;
    for (char16_t c : e.text) {
      if (c >= 0x20 && c != 0x7F) text += c;  // control characters are keys, not text
    }
    // Input made up only of control characters is used up without deleting the selection.
    if (text.empty()) return true;
    InsertText(text);
    return true;
  }
  if (e.type == gfx::InputType::kKeyUp) {
    // Keys whose press this box used are used on release too.
    return e.key == gfx::VK_RETURN || e.key == gfx::VK_BACK || e.key == gfx::VK_DELETE;
  }
  if (e.type != gfx::InputType::kKeyDown) return false;
  const bool shift = (e.mods & gfx::kModShift) != 0;
  // Restarting the blink keeps the caret visible while keys are being pressed.
  ResetCaretBlink();
  switch (e.key) {
    case gfx::VK_BACK:
      if (m_nCaret != m_nSelStart) {
        DeleteSelection();
      } else if (m_nCaret > 0) {
        // A surrogate pair goes as one character.
        int n = (m_nCaret >= 2 && m_Buffer[std::size_t(m_nCaret - 1)] >= 0xDC00 &&
                 m_Buffer[std::size_t(m_nCaret - 1)] <= 0xDFFF && m_Buffer[std::size_t(m_nCaret - 2)] >= 0xD800 &&
                 m_Buffer[std::size_t(m_nCaret - 2)] <= 0xDBFF)
                    ? 2
                    : 1;
        m_Buffer.erase(std::size_t(m_nCaret - n), std::size_t(n));
        PlaceCaret(m_nCaret - n);
        m_nSelStart = m_nCaret;
      } else {
        // At the start of the text the key is used, but nothing changed and so no event is sent.
        return true;
      }
      m_pDialog->SendEvent(EVENT_EDITBOX_CHANGE, true, this);
      return true;
    case gfx::VK_DELETE:
      if (m_nCaret != m_nSelStart) {
        DeleteSelection();
      } else if (m_nCaret < GetTextLength()) {
        m_Buffer.erase(std::size_t(m_nCaret), 1);
      } else {
        return true;
      }
      m_pDialog->SendEvent(EVENT_EDITBOX_CHANGE, true, this);
      return true;
    case gfx::VK_LEFT:
    case gfx::VK_RIGHT:
    case gfx::VK_HOME:
    case gfx::VK_END: {
      // Without Shift, an arrow first collapses a selection to its edge: for 2 to 5, Left gives 2
      // and Right gives 5. Otherwise the step may give -1 or one past the length, which PlaceCaret
      // clamps.
      int target = e.key == gfx::VK_HOME  ? 0
                   : e.key == gfx::VK_END ? GetTextLength()
                   : !shift && m_nCaret != m_nSelStart
                       ? (e.key == gfx::VK_LEFT ? std::min(m_nCaret, m_nSelStart) : std::max(m_nCaret, m_nSelStart))
                       : m_nCaret + (e.key == gfx::VK_LEFT ? -1 : 1);
      PlaceCaret(target);
      // With Shift held, m_nSelStart stays as the fixed end while the caret moves, which grows or
      // shrinks the selection.
      if (!shift) m_nSelStart = m_nCaret;
      return true;
    }
    case gfx::VK_RETURN:
      m_pDialog->SendEvent(EVENT_EDITBOX_STRING, true, this);
      return true;
    case 'A':
      if (e.mods & gfx::kModCtrl) {
        m_nSelStart = 0;
        PlaceCaret(GetTextLength());
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Walks the visible characters and returns the boundary nearest to x. With the text at 10 and a
// first advance of 8, x = 13 gives the first character's index and x = 14 goes on to the next. An
// x left of the text gives m_nFirstVisible, one past the end gives the length, and without a font
// the caret stays where it is.
int CDXUTEditBox::HitTest(int x) {
  gfx::Font* font = m_Elements.empty() ? nullptr : m_pDialog->GetElementFont(&m_Elements[0]);
  if (font == nullptr) return m_nCaret;
  const std::u16string shown = Shown();
  int pen = m_rcText.left;
  std::size_t i = std::size_t(m_nFirstVisible);
  while (i < shown.size()) {
    // NextChar moves i past the character, so its starting index is kept for the result.
    std::size_t at = i;
    int adv = font->Advance(gfx::NextChar(shown, &i));
    if (x < pen + adv / 2) return static_cast<int>(at);
    pen += adv;
  }
  return static_cast<int>(shown.size());
}

bool CDXUTEditBox::HandleMouse(const gfx::InputEvent& e, gfx::Point pt) {
  if (!m_bEnabled || !m_bVisible) return false;
  switch (e.type) {
    case gfx::InputType::kMouseDown:
      if (e.button != gfx::MouseButton::kLeft || !m_rcBoundingBox.Contains(pt.x, pt.y)) return false;
      m_bMouseDrag = true;
      if (!m_bHasFocus) m_pDialog->RequestFocus(this);
      PlaceCaret(HitTest(pt.x));
      // The press fixes this end of the selection; later moves change only the caret, so dragging
      // selects.
      m_nSelStart = m_nCaret;
      ResetCaretBlink();
      return true;
    case gfx::InputType::kMouseUp:
      if (!m_bMouseDrag || e.button != gfx::MouseButton::kLeft) return false;
      m_bMouseDrag = false;
      return true;
    case gfx::InputType::kMouseMove:
      // There is no bounds check, so a drag goes on when the pointer leaves the box.
      if (!m_bMouseDrag) return false;
      PlaceCaret(HitTest(pt.x));
      return true;
    default:
      return false;
  }
}

void CDXUTEditBox::Render(float fElapsedTime) {
  if (m_Elements.size() < 2) return;
  DXUT_CONTROL_STATE state = CurrentState();
  if (state == DXUT_STATE_HIDDEN) return;
  CDXUTElement& back = m_Elements[0];
  CDXUTElement& border = m_Elements[1];
  // The blend works on the stored elements, because each frame continues from the colour the last
  // one reached.
  back.TextureColor.Blend(state, fElapsedTime);
  back.FontColor.Blend(state, fElapsedTime);
  border.TextureColor.Blend(state, fElapsedTime);
  m_pDialog->DrawSprite(&back, &m_rcBoundingBox);
  const gfx::Rect& r = m_rcBoundingBox;
  const gfx::Color bc = border.TextureColor.Current;
  m_pDialog->DrawRect({r.left, r.top, r.right, r.top + m_nBorder}, bc);
  m_pDialog->DrawRect({r.left, r.bottom - m_nBorder, r.right, r.bottom}, bc);
  m_pDialog->DrawRect({r.left, r.top, r.left + m_nBorder, r.bottom}, bc);
  m_pDialog->DrawRect({r.right - m_nBorder, r.top, r.right, r.bottom}, bc);

  gfx::Font* font = m_pDialog->GetElementFont(&back);
  if (font == nullptr) return;
  const std::u16string shown = Shown();
  // m_nFirstVisible never exceeds the caret, and so not the length either; substr would throw
  // beyond it.
  const std::u16string_view visible = std::u16string_view(shown).substr(std::size_t(m_nFirstVisible));
  // An index scrolled out on the left is raised to m_nFirstVisible and so maps to the left edge of
  // the text.
  auto x_of = [&](int cp) {
    return m_rcText.left +
           gfx::MeasureRun(*font, shown, std::size_t(m_nFirstVisible), std::size_t(std::max(cp, m_nFirstVisible)));
  };
  // Selection behind the text.
  if (m_nCaret != m_nSelStart && m_bHasFocus) {
    // PlaceCaret keeps only the caret in view, so the other end may lie outside; the start is
    // limited here and the right edge in the rectangle below.
    int a = std::max(std::min(m_nCaret, m_nSelStart), m_nFirstVisible), b = std::max(m_nCaret, m_nSelStart);
    gfx::Rect sel{x_of(a), m_rcText.top, std::min(x_of(b), m_rcText.right), m_rcText.bottom};
    m_pDialog->DrawRect(sel, m_SelBkColor);
  }
  // The element's colour is the text colour once it is set by the look; a
  // colour given with SetTextColor wins.
  CDXUTElement text = back;
  text.FontColor.Current = m_TextColor != 0 ? m_TextColor : back.FontColor.Current;
  text.dwTextFormat = gfx::DT_LEFT | gfx::DT_VCENTER | gfx::DT_SINGLELINE;
  m_pDialog->DrawText(visible, &text, &m_rcText);
  if (m_bHasFocus) {
    m_fBlink += fElapsedTime;
    // A full cycle lasts 1.0 s: the caret is drawn below 0.5, hidden from there on, and then the
    // count restarts.
    if (m_fBlink >= 2 * kBlinkSeconds) m_fBlink = 0;
    if (m_fBlink < kBlinkSeconds) {
      int cx = x_of(m_nCaret);
      int h = font->LineHeight();
      int top = m_rcText.top + (m_rcText.Height() - h) / 2;
      m_pDialog->DrawRect({cx, top, cx + 2, top + h}, m_CaretColor);
    }
  }
}
