// A dialog: a rectangle of controls with a background of four corner colours,
// its own font and texture tables (indices into the shared resource manager),
// one event callback, and the routing of input to its controls.
//
// Focus and mouse capture are framework-wide: one control of all dialogs has
// the focus, and it sees the mouse first (so a pressed control gets its
// release wherever it happens). Controls are owned by their dialog and found
// by id and kind together, since ids repeat across kinds.
//
// All calls are on the window thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/gfx/input_event.h"
#include "ui/gfx/types.h"
#include "ui/toolkit/control.h"
#include "ui/toolkit/element.h"
#include "ui/toolkit/resource_manager.h"

class CDXUTStatic;
class CDXUTButton;
class CDXUTCheckBox;
class CDXUTRadioButton;
class CDXUTComboBox;
class CDXUTSlider;
class CDXUTEditBox;
class CDXUTIMEEditBox;
class CDXUTScrollBar;
class CDXUTImageButton;

// How a caption is drawn: the font (shrunk to fit, see caption_fit.h), its
// height, the text (perhaps shortened) and the rectangle the text takes, in
// the coordinates of the rectangle it was fitted to.
struct DXUTCaptionLayout {
  gfx::Font* font = nullptr;
  int height = 0;
  std::u16string text;
  gfx::Rect drawn;
  bool fits = true;
};

class CDXUTDialog {
 public:
  CDXUTDialog();
  CDXUTDialog(const CDXUTDialog&) = delete;
  CDXUTDialog& operator=(const CDXUTDialog&) = delete;
  virtual ~CDXUTDialog();

  // Joins the manager (shared fonts and textures) and sets the default look.
  void Init(CDXUTDialogResourceManager* pManager, bool bRegisterDialog = true);
  CDXUTDialogResourceManager* GetManager() const { return m_pManager; }
  void DetachManager() { m_pManager = nullptr; }

  // Routes one input event; true when a control of this dialog used it.
  virtual bool MsgProc(const gfx::InputEvent& e);

  // --- controls (the created control is returned through the last argument)
  bool AddStatic(int ID, std::u16string_view strText, int x, int y, int width, int height, bool bIsDefault = false,
                 CDXUTStatic** ppCreated = nullptr);
  bool AddButton(int ID, std::u16string_view strText, int x, int y, int width, int height, int nHotkey = 0,
                 bool bIsDefault = false, CDXUTButton** ppCreated = nullptr);
  bool AddCheckBox(int ID, std::u16string_view strText, int x, int y, int width, int height, bool bChecked = false,
                   int nHotkey = 0, bool bIsDefault = false, CDXUTCheckBox** ppCreated = nullptr);
  bool AddRadioButton(int ID, unsigned nButtonGroup, std::u16string_view strText, int x, int y, int width, int height,
                      bool bChecked = false, int nHotkey = 0, bool bIsDefault = false,
                      CDXUTRadioButton** ppCreated = nullptr);
  bool AddComboBox(int ID, int x, int y, int width, int height, int nHotKey = 0, bool bIsDefault = false,
                   CDXUTComboBox** ppCreated = nullptr);
  bool AddSlider(int ID, int x, int y, int width, int height, int min = 0, int max = 100, int value = 50,
                 bool bIsDefault = false, CDXUTSlider** ppCreated = nullptr);
  bool AddEditBox(int ID, std::u16string_view strText, int x, int y, int width, int height, bool bIsDefault = false,
                  CDXUTEditBox** ppCreated = nullptr);
  bool AddIMEEditBox(int ID, std::u16string_view strText, int x, int y, int width, int height, bool bIsDefault = false,
                     CDXUTIMEEditBox** ppCreated = nullptr);
  bool AddScrollBar(int ID, int x, int y, int width, int height, CDXUTScrollBar** ppCreated = nullptr);
  // stateWidth: the width of one of the four state images in the strip.
  bool AddImageButton(int ID, std::u16string_view strText, int x, int y, int width, int height, int stateWidth,
                      int nHotkey = 0, bool bIsDefault = false, CDXUTImageButton** ppCreated = nullptr);
  // Takes ownership of a control made by the caller.
  bool AddControl(std::unique_ptr<CDXUTControl> pControl);

  CDXUTControl* GetControl(int ID, unsigned nControlType);
  CDXUTStatic* GetStatic(int ID);
  CDXUTButton* GetButton(int ID);
  CDXUTCheckBox* GetCheckBox(int ID);
  CDXUTRadioButton* GetRadioButton(int ID);
  CDXUTComboBox* GetComboBox(int ID);
  CDXUTSlider* GetSlider(int ID);
  CDXUTEditBox* GetEditBox(int ID);
  CDXUTIMEEditBox* GetIMEEditBox(int ID);
  CDXUTScrollBar* GetScrollBar(int ID);
  CDXUTImageButton* GetImageButton(int ID);
  // The first visible, enabled control whose area holds pt (dialog coordinates).
  CDXUTControl* GetControlAtPoint(gfx::Point pt);
  const std::vector<std::unique_ptr<CDXUTControl>>& Controls() const { return m_Controls; }
  void RemoveControl(int ID, unsigned nControlType);
  void RemoveAllControls();

  void ClearRadioButtonGroup(unsigned nGroup);

  // Default elements given to controls of a kind when they are added.
  bool SetDefaultElement(unsigned nControlType, unsigned iElement, const CDXUTElement* pElement);
  CDXUTElement* GetDefaultElement(unsigned nControlType, unsigned iElement);

  // --- events
  void SetCallback(PCALLBACKDXUTGUIEVENT pCallback, void* pUserContext = nullptr) {
    m_pCallbackEvent = pCallback;
    m_pCallbackEventUserContext = pUserContext;
  }
  // Changes made by the program (not by input) send events too when enabled.
  void EnableNonUserEvents(bool bEnable) { m_bNonUserEvents = bEnable; }
  void EnableKeyboardInput(bool bEnable) { m_bKeyboardInput = bEnable; }
  void EnableMouseInput(bool bEnable) { m_bMouseInput = bEnable; }
  void SendEvent(unsigned nEvent, bool bTriggeredByUser, CDXUTControl* pControl);

  // --- focus (framework-wide)
  void RequestFocus(CDXUTControl* pControl);
  static void ClearFocus();
  static CDXUTControl* GetFocusControl() { return s_pControlFocus; }
  // Called by a control's destructor.
  static void ForgetControl(CDXUTControl* pControl);
  // The in-interface keyboard: a key press (down and up) or typed text given
  // to the focused control as if it came from the keyboard. True when used.
  static bool SendKeyToFocus(int key, unsigned mods = 0);
  static bool SendTextToFocus(std::u16string_view text);

  // --- place and look
  void SetLocation(int x, int y) {
    m_x = x;
    m_y = y;
  }
  void GetLocation(int* x, int* y) const {
    *x = m_x;
    *y = m_y;
  }
  void SetSize(int width, int height) {
    m_width = width;
    m_height = height;
  }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  void SetBackgroundColors(gfx::Color colorAllCorners) {
    SetBackgroundColors(colorAllCorners, colorAllCorners, colorAllCorners, colorAllCorners);
  }
  void SetBackgroundColors(gfx::Color topLeft, gfx::Color topRight, gfx::Color bottomLeft, gfx::Color bottomRight);
  void GetBackgroundColors(gfx::Color out[4]) const;
  void SetVisible(bool bVisible) { m_bVisible = bVisible; }
  bool GetVisible() const { return m_bVisible; }

  // Dialog font `index`: face, height, weight and width (0 natural).
  bool SetFont(unsigned index, std::u16string_view strFaceName, int height, int weight, int width = 0);
  DXUTFontNode* GetFont(unsigned index) const;
  // Dialog texture `index` from a picture file, optionally with a colour key.
  bool SetTexture(unsigned index, const std::string& strFilename, bool bUseKey = false, gfx::Color colorKey = 0);
  DXUTTextureNode* GetTexture(unsigned index) const;

  // --- drawing (rectangles in dialog coordinates)
  virtual bool OnRender(float fElapsedTime);
  void Refresh();
  bool DrawRect(const gfx::Rect& rc, gfx::Color color);
  // Draws the element's texture part, or a flat fill when it has none.
  bool DrawSprite(CDXUTElement* pElement, const gfx::Rect* prcDest);
  bool DrawText(std::u16string_view strText, CDXUTElement* pElement, const gfx::Rect* prcDest, bool bShadow = false);
  // A control's caption: drawn as DrawText does, but shrunk, then shortened
  // with an ellipsis, so that it stays inside *prcDest (caption_fit.h).
  // The fit is kept in pCache, or in the element's own cache without one (a
  // control drawing many captions with one element keeps one cache each).
  bool DrawCaption(std::u16string_view strText, CDXUTElement* pElement, const gfx::Rect* prcDest, bool bShadow = false,
                   CDXUTElement::CaptionCache* pCache = nullptr);
  // How DrawCaption draws strText in rcDest. False without a font to measure.
  bool FitCaption(std::u16string_view strText, CDXUTElement* pElement, const gfx::Rect& rcDest,
                  DXUTCaptionLayout* pOut, CDXUTElement::CaptionCache* pCache = nullptr);
  // The rectangle the element's font takes for the text laid out in *prcDest.
  bool CalcTextRect(std::u16string_view strText, CDXUTElement* pElement, gfx::Rect* prcDest);
  gfx::Font* GetElementFont(const CDXUTElement* pElement) const;
  // The manager's index of the element's font (as GetElementFont finds it); -1 none.
  int GetElementFontIndex(const CDXUTElement* pElement) const;

  bool m_bNonUserEvents = false;
  bool m_bKeyboardInput = true;
  bool m_bMouseInput = true;

 protected:
  bool InitControl(CDXUTControl* pControl);
  void OnMouseMove(gfx::Point pt);
  bool OnCycleFocus(bool bForward);

  static CDXUTControl* s_pControlFocus;

  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  bool m_bVisible = true;
  gfx::Color m_colorTopLeft = 0, m_colorTopRight = 0, m_colorBottomLeft = 0, m_colorBottomRight = 0;
  CDXUTDialogResourceManager* m_pManager = nullptr;
  PCALLBACKDXUTGUIEVENT m_pCallbackEvent = nullptr;
  void* m_pCallbackEventUserContext = nullptr;
  std::vector<int> m_Textures;  // dialog index → manager index (-1 none)
  std::vector<int> m_Fonts;
  std::vector<std::unique_ptr<CDXUTControl>> m_Controls;
  struct DefaultElement {
    unsigned nControlType, iElement;
    CDXUTElement element;
  };
  std::vector<DefaultElement> m_DefaultElements;
  CDXUTControl* m_pControlMouseOver = nullptr;
};
