/*
 * Adds the input method's unfinished text to the edit box without putting it in m_Buffer. Editing
 * events replace the composition string, and Render paints it over the base drawing at the caret.
 * A text event clears it and passes to the base class, which inserts the text. The state is static
 * and shared by these boxes, so losing the focus clears it.
 */
#include "ui/toolkit/ime_edit_box.h"

#include <algorithm>

#include "ui/toolkit/dialog.h"

std::u16string CDXUTIMEEditBox::s_CompString;
std::u16string CDXUTIMEEditBox::s_ReadingString;
std::vector<std::u16string> CDXUTIMEEditBox::s_Candidates;
int CDXUTIMEEditBox::s_nCompCaret = 0;
bool CDXUTIMEEditBox::s_bComposing = false;
unsigned CDXUTIMEEditBox::s_nInputLanguage = 0x0409;

CDXUTIMEEditBox::CDXUTIMEEditBox(CDXUTDialog* pDialog) : CDXUTEditBox(pDialog) { m_Type = DXUT_CONTROL_IMEEDITBOX; }

void CDXUTIMEEditBox::Initialize() { ClearComposition(); }
void CDXUTIMEEditBox::Uninitialize() { ClearComposition(); }

void CDXUTIMEEditBox::ClearComposition() {
  s_CompString.clear();
  s_ReadingString.clear();
  s_Candidates.clear();
  s_nCompCaret = 0;
  s_bComposing = false;
}

bool CDXUTIMEEditBox::HandleKeyboard(const gfx::InputEvent& e) {
  if (!m_bEnabled || !m_bVisible) return false;
  if (e.type == gfx::InputType::kTextEditing) {
    // The event's text replaces the whole string, and the cursor is clamped because Render
    // measures up to it.
    s_CompString = e.text;
    s_nCompCaret = std::clamp(e.cursor, 0, static_cast<int>(s_CompString.size()));
    // While this is set, key presses and releases stop here, so BackSpace does not also erase from
    // m_Buffer. An empty string gives the keys back.
    s_bComposing = !s_CompString.empty();
    return true;
  }
  if (e.type == gfx::InputType::kText) {
    // Committed text ends the composition it came from.
    ClearComposition();
    return CDXUTEditBox::HandleKeyboard(e);
  }
  // While composing, the keys belong to the input method.
  if (s_bComposing && (e.type == gfx::InputType::kKeyDown || e.type == gfx::InputType::kKeyUp)) return true;
  return CDXUTEditBox::HandleKeyboard(e);
}

void CDXUTIMEEditBox::OnFocusOut() {
  CDXUTEditBox::OnFocusOut();
  ClearComposition();
}

void CDXUTIMEEditBox::Render(float fElapsedTime) {
  // The base class draws first, so that the composition lands on top of the text after the caret,
  // which is not moved aside.
  CDXUTEditBox::Render(fElapsedTime);
  if (!m_bHasFocus || s_CompString.empty() || m_Elements.empty()) return;
  gfx::Font* font = m_pDialog->GetElementFont(&m_Elements[0]);
  if (font == nullptr) return;
  const std::u16string shown = Shown();
  int x = m_rcText.left +
          gfx::MeasureRun(*font, shown, std::size_t(m_nFirstVisible), std::size_t(std::max(m_nCaret, m_nFirstVisible)));
  int w = gfx::MeasureRun(*font, s_CompString, 0, s_CompString.size());
  int h = font->LineHeight();
  int top = m_rcText.top + (m_rcText.Height() - h) / 2;
  gfx::Rect back{x, top, x + w, top + h};
  m_pDialog->DrawRect(back, m_CompBkColor);
  m_pDialog->DrawRect({x, top + h - 2, x + w, top + h}, m_CompColor);
  CDXUTElement text = m_Elements[0];
  text.FontColor.Current = m_CompColor;
  // The rectangle is only as wide as the measured text, so clipping is turned off for glyphs that
  // reach past it.
  text.dwTextFormat = gfx::DT_LEFT | gfx::DT_VCENTER | gfx::DT_SINGLELINE | gfx::DT_NOCLIP;
  m_pDialog->DrawText(s_CompString, &text, &back);
  // This caret is measured within the composition string, starting from the box's own caret
  // position.
  int cx = x + gfx::MeasureRun(*font, s_CompString, 0, std::size_t(s_nCompCaret));
  m_pDialog->DrawRect({cx, top, cx + 2, top + h}, m_CaretColor);
}
