// An edit box that shows the input method's composition: the composition
// string comes from the window's text-editing events (SDL_TEXTEDITING) and is
// drawn at the caret, underlined, until the input method commits it as text.
// The composition, its caret, and the reading and candidates (as far as the
// input method gives them: on this platform it draws its own candidate window,
// so the list stays empty) are framework-wide, like the focus.
#pragma once

#include <string>
#include <vector>

#include "ui/toolkit/edit_box.h"

class CDXUTIMEEditBox : public CDXUTEditBox {
 public:
  explicit CDXUTIMEEditBox(CDXUTDialog* pDialog = nullptr);

  bool HandleKeyboard(const gfx::InputEvent& e) override;
  void OnFocusOut() override;
  void Render(float fElapsedTime) override;

  // Starts and ends the framework's IME support (the device's created and
  // destroyed steps): both clear the composition.
  static void Initialize();
  static void Uninitialize();

  static const std::u16string& GetCompositionString() { return s_CompString; }
  static int GetCompositionCaret() { return s_nCompCaret; }
  static bool IsComposing() { return s_bComposing; }
  static void ClearComposition();
  static const std::u16string& GetReadingString() { return s_ReadingString; }
  static const std::vector<std::u16string>& GetCandidates() { return s_Candidates; }

  // The language of the current keyboard layout (a Windows language id such
  // as 0x0404 for Chinese (Taiwan)). The platform does not tell it, so the
  // owner sets it from its settings; 0x0409 (English, US) until then.
  static unsigned GetInputLanguage() { return s_nInputLanguage; }
  static void SetInputLanguage(unsigned langId) { s_nInputLanguage = langId; }

  // Composition colours.
  void SetCompositionColors(gfx::Color text, gfx::Color back) {
    m_CompColor = text;
    m_CompBkColor = back;
  }

 protected:
  static std::u16string s_CompString, s_ReadingString;
  static std::vector<std::u16string> s_Candidates;
  static int s_nCompCaret;
  static bool s_bComposing;
  static unsigned s_nInputLanguage;

  gfx::Color m_CompColor = 0xFF000000, m_CompBkColor = 0xFFFFFFC0;
};
