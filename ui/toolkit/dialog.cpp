/*
 * Owns a dialog's controls, routes input to them and draws them with the fonts, textures and
 * sprite of a resource manager. MsgProc offers keys to the focused control and then to the hot
 * keys, and mouse input to the focused control and then to the one under the pointer. The focus is
 * a single static pointer shared by all dialogs, so MsgProc, Refresh and RemoveAllControls check
 * whose control it is before acting. Init has to precede adding controls, because the default
 * elements it sets are handed out as a control is added.
 */
#include "ui/toolkit/dialog.h"

#include <algorithm>

#include "ui/gfx/font.h"
#include "ui/gfx/sprite.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/caption_fit.h"
#include "ui/toolkit/check_box.h"
#include "ui/toolkit/combo_box.h"
#include "ui/toolkit/default_look.h"
#include "ui/toolkit/edit_box.h"
#include "ui/toolkit/image_button.h"
#include "ui/toolkit/ime_edit_box.h"
#include "ui/toolkit/radio_button.h"
#include "ui/toolkit/scroll_bar.h"
#include "ui/toolkit/slider.h"
#include "ui/toolkit/static_text.h"

CDXUTControl* CDXUTDialog::s_pControlFocus = nullptr;

namespace {
bool IsKeyboardEvent(gfx::InputType t) {
  return t == gfx::InputType::kKeyDown || t == gfx::InputType::kKeyUp || t == gfx::InputType::kText ||
         t == gfx::InputType::kTextEditing;
}
bool IsMouseEvent(gfx::InputType t) {
  return t == gfx::InputType::kMouseDown || t == gfx::InputType::kMouseUp || t == gfx::InputType::kMouseMove ||
         t == gfx::InputType::kMouseWheel;
}
}  // namespace

CDXUTDialog::CDXUTDialog() = default;

CDXUTDialog::~CDXUTDialog() {
  // The controls go while the dialog is still whole, since clearing the focus calls OnFocusOut on
  // one of them.
  RemoveAllControls();
  if (m_pManager) m_pManager->UnregisterDialog(this);
}

void CDXUTDialog::Init(CDXUTDialogResourceManager* pManager, bool bRegisterDialog) {
  m_pManager = pManager;
  if (bRegisterDialog && pManager) pManager->RegisterDialog(this);
  InitDefaultElements(this);
  // Slot 0 is the font GetElementFont falls back on, so it is filled unless fonts were set before.
  // It needs m_pManager, which is why that is stored first.
  if (m_Fonts.empty()) SetFont(0, u"Arial", 18, 400);
}

// --- focus ---------------------------------------------------------------

void CDXUTDialog::ForgetControl(CDXUTControl* pControl) {
  // Only drops the pointer and calls nothing on the control, unlike ClearFocus, so it also suits a
  // control that is being destroyed.
  if (s_pControlFocus == pControl) s_pControlFocus = nullptr;
}

void CDXUTDialog::ClearFocus() {
  if (s_pControlFocus) {
    CDXUTControl* c = s_pControlFocus;
    // Reset before the call, so code run from OnFocusOut finds no focus, and a nested ClearFocus
    // does nothing instead of calling the control a second time.
    s_pControlFocus = nullptr;
    c->OnFocusOut();
  }
}

void CDXUTDialog::RequestFocus(CDXUTControl* pControl) {
  // A request for null or for a control that can't have the focus leaves the present focus where
  // it is; it doesn't clear it.
  if (s_pControlFocus == pControl || pControl == nullptr || !pControl->CanHaveFocus()) return;
  // The old control hears of its loss before the new one is told, and the pointer is set only
  // after OnFocusIn has returned.
  ClearFocus();
  pControl->OnFocusIn();
  s_pControlFocus = pControl;
}

// Plays a key press and its release straight to the focused control, whichever dialog it is in.
// MsgProc is bypassed, so neither m_bKeyboardInput nor the hot keys take part.
bool CDXUTDialog::SendKeyToFocus(int key, unsigned mods) {
  CDXUTControl* c = s_pControlFocus;
  if (c == nullptr || !c->GetEnabled() || !c->GetVisible()) return false;
  bool used = c->HandleKeyboard(gfx::KeyEvent(key, true, mods));
  // The press may have moved the focus or removed the control, so the release goes out only if c
  // still has the focus; comparing pointers doesn't touch c. The call stands left of || so that it
  // runs even when the press was used.
  if (s_pControlFocus == c) used = c->HandleKeyboard(gfx::KeyEvent(key, false, mods)) || used;
  return used;
}

bool CDXUTDialog::SendTextToFocus(std::u16string_view text) {
  CDXUTControl* c = s_pControlFocus;
  if (c == nullptr || !c->GetEnabled() || !c->GetVisible()) return false;
  return c->HandleKeyboard(gfx::TextEvent(std::u16string(text)));
}

bool CDXUTDialog::OnCycleFocus(bool bForward) {
  const int n = static_cast<int>(m_Controls.size());
  if (n == 0) return false;
  // Stays -1 when nothing is focused or the focus is in another dialog.
  int start = -1;
  for (int i = 0; i < n; ++i) {
    if (m_Controls[std::size_t(i)].get() == s_pControlFocus) start = i;
  }
  for (int step = 1; step <= n; ++step) {
    // Wraps in both directions. With 4 controls, forward from 3 gives (3 + 1 + 4) % 4 = 0 and
    // backward from 0 gives (0 - 1 + 4) % 4 = 3. Without a start, forward begins at the first
    // control and backward at the last. The final step returns to the start itself, so a lone
    // focusable control keeps the focus.
    int i = ((start < 0 ? (bForward ? -1 : 0) : start) + (bForward ? step : -step) % n + n) % n;
    CDXUTControl* c = m_Controls[std::size_t(i)].get();
    if (c->CanHaveFocus()) {
      RequestFocus(c);
      return true;
    }
  }
  return false;
}

// --- input -----------------------------------------------------------------

void CDXUTDialog::OnMouseMove(gfx::Point pt) {
  CDXUTControl* over = GetControlAtPoint(pt);
  // Enter and leave are sent only when the control under the pointer changes, leave first; over
  // may be null, for a point on no control.
  if (over == m_pControlMouseOver) return;
  if (m_pControlMouseOver) m_pControlMouseOver->OnMouseLeave();
  m_pControlMouseOver = over;
  if (over) over->OnMouseEnter();
}

bool CDXUTDialog::MsgProc(const gfx::InputEvent& e) {
  if (!m_bVisible) return false;
  // A control focused in another dialog must not get its input through this one.
  const bool focus_here = s_pControlFocus && s_pControlFocus->m_pDialog == this && s_pControlFocus->GetEnabled();

  if (IsKeyboardEvent(e.type)) {
    if (!m_bKeyboardInput) return false;
    if (focus_here && s_pControlFocus->HandleKeyboard(e)) return true;
    // The focused control has already declined the key. Hot keys act on key down only, 0 means a
    // control has none, and the first control added wins when two share a key.
    if (e.type == gfx::InputType::kKeyDown) {
      for (auto& c : m_Controls) {
        if (c->GetHotkey() != 0 && c->GetHotkey() == e.key && c->GetEnabled() && c->GetVisible()) {
          c->OnHotkey();
          return true;
        }
      }
      // While the focus is in another dialog, Tab is left unused here so that dialog can cycle its
      // own controls. Shift reverses the direction.
      if (e.key == gfx::VK_TAB && (focus_here || s_pControlFocus == nullptr)) {
        return OnCycleFocus((e.mods & gfx::kModShift) == 0);
      }
    }
    return false;
  }

  if (IsMouseEvent(e.type)) {
    if (!m_bMouseInput) return false;
    // Controls are placed relative to the dialog, so the point is shifted once here: a dialog at
    // (100, 50) turns (120, 60) into (20, 10).
    gfx::Point pt{e.x - m_x, e.y - m_y};
    // A finger that lifted is over nothing: no control stays in its hover
    // look (a tapped tab shows its page's mark at once).
    struct LiftLeaves {
      CDXUTDialog* d;
      bool lift;
      // Runs at every return below, after the handlers. It reads m_pControlMouseOver only then, so
      // a control that a handler took out with RemoveControl, which clears that pointer, isn't
      // called.
      ~LiftLeaves() {
        if (lift && d->m_pControlMouseOver != nullptr) {
          d->m_pControlMouseOver->OnMouseLeave();
          d->m_pControlMouseOver = nullptr;
        }
      }
    } lift_leaves{this, e.type == gfx::InputType::kMouseUp && e.from_touch};
    // The focused control sees the mouse first: it keeps a press it started.
    if (focus_here && s_pControlFocus->HandleMouse(e, pt)) return true;
    CDXUTControl* c = GetControlAtPoint(pt);
    // The focused control was asked above and declined, so it isn't asked again.
    if (c && c != s_pControlFocus && c->HandleMouse(e, pt)) return true;
    // Reached only when no control used the press. The dialog's own rectangle is tested too, so a
    // press outside it leaves the focus alone.
    if (e.type == gfx::InputType::kMouseDown && e.button == gfx::MouseButton::kLeft && focus_here &&
        !s_pControlFocus->ContainsPoint(pt)) {
      // A touch on nothing in this dialog takes the focus away.
      if (gfx::MakeRect(0, 0, m_width, m_height).Contains(pt.x, pt.y)) ClearFocus();
    }
    // Only moves that no control used change the hover; while a focused control uses the moves of
    // a drag, the hover stays as it was.
    if (e.type == gfx::InputType::kMouseMove) OnMouseMove(pt);
    return false;
  }
  return false;
}

// --- controls --------------------------------------------------------------

bool CDXUTDialog::InitControl(CDXUTControl* pControl) {
  if (pControl == nullptr) return false;
  // The control isn't in the list yet, so the present size is the place it is about to take.
  pControl->m_Index = static_cast<unsigned>(m_Controls.size());
  // Elements are set before OnInit runs, so an override can read or change them.
  for (const DefaultElement& d : m_DefaultElements) {
    if (d.nControlType == pControl->GetType()) pControl->SetElement(d.iElement, &d.element);
  }
  pControl->OnInit();
  return true;
}

bool CDXUTDialog::AddControl(std::unique_ptr<CDXUTControl> pControl) {
  if (!pControl) return false;
  // Set before InitControl because OnInit may use it: the combo box asks its dialog for the scroll
  // bar elements there.
  pControl->m_pDialog = this;
  if (!InitControl(pControl.get())) return false;
  m_Controls.push_back(std::move(pControl));
  return true;
}

namespace {
// Gives a new control its identity and place before AddControl, so OnInit finds them set. The
// plain pointer returned stays good when the unique_ptr is moved into m_Controls, as only the
// ownership moves.
template <typename T>
T* Place(std::unique_ptr<T>& c, int ID, int x, int y, int w, int h, bool bIsDefault) {
  c->SetID(ID);
  c->SetLocation(x, y);
  c->SetSize(w, h);
  c->m_bIsDefault = bIsDefault;
  return c.get();
}
}  // namespace

bool CDXUTDialog::AddStatic(int ID, std::u16string_view strText, int x, int y, int width, int height, bool bIsDefault,
                            CDXUTStatic** ppCreated) {
  auto c = std::make_unique<CDXUTStatic>(this);
  CDXUTStatic* p = Place(c, ID, x, y, width, height, bIsDefault);
  p->SetText(strText);
  if (ppCreated) *ppCreated = p;
  return AddControl(std::move(c));
}

bool CDXUTDialog::AddButton(int ID, std::u16string_view strText, int x, int y, int width, int height, int nHotkey,
                            bool bIsDefault, CDXUTButton** ppCreated) {
  auto c = std::make_unique<CDXUTButton>(this);
  CDXUTButton* p = Place(c, ID, x, y, width, height, bIsDefault);
  p->SetText(strText);
  p->SetHotkey(nHotkey);
  if (ppCreated) *ppCreated = p;
  return AddControl(std::move(c));
}

bool CDXUTDialog::AddCheckBox(int ID, std::u16string_view strText, int x, int y, int width, int height, bool bChecked,
                              int nHotkey, bool bIsDefault, CDXUTCheckBox** ppCreated) {
  auto c = std::make_unique<CDXUTCheckBox>(this);
  CDXUTCheckBox* p = Place(c, ID, x, y, width, height, bIsDefault);
  p->SetText(strText);
  p->SetHotkey(nHotkey);
  // Set before the control joins the list, so a handler called from here can't find it with
  // GetControl yet.
  p->SetChecked(bChecked);
  if (ppCreated) *ppCreated = p;
  return AddControl(std::move(c));
}

bool CDXUTDialog::AddRadioButton(int ID, unsigned nButtonGroup, std::u16string_view strText, int x, int y, int width,
                                 int height, bool bChecked, int nHotkey, bool bIsDefault,
                                 CDXUTRadioButton** ppCreated) {
  auto c = std::make_unique<CDXUTRadioButton>(this);
  CDXUTRadioButton* p = Place(c, ID, x, y, width, height, bIsDefault);
  p->SetText(strText);
  p->SetHotkey(nHotkey);
  p->SetButtonGroup(nButtonGroup);
  CDXUTRadioButton* raw = p;
  if (ppCreated) *ppCreated = p;
  bool ok = AddControl(std::move(c));
  // Checked only once the button is in m_Controls, the list ClearRadioButtonGroup walks to uncheck
  // a group.
  if (ok) raw->SetChecked(bChecked);
  return ok;
}

bool CDXUTDialog::AddComboBox(int ID, int x, int y, int width, int height, int nHotkey, bool bIsDefault,
                              CDXUTComboBox** ppCreated) {
  auto c = std::make_unique<CDXUTComboBox>(this);
  CDXUTComboBox* p = Place(c, ID, x, y, width, height, bIsDefault);
  p->SetHotkey(nHotkey);
  if (ppCreated) *ppCreated = p;
  return AddControl(std::move(c));
}

bool CDXUTDialog::AddSlider(int ID, int x, int y, int width, int height, int min, int max, int value, bool bIsDefault,
                            CDXUTSlider** ppCreated) {
  auto c = std::make_unique<CDXUTSlider>(this);
  CDXUTSlider* p = Place(c, ID, x, y, width, height, bIsDefault);
  // The range comes before the value, so SetValue meets this slider's own limits and not the
  // initial ones.
  p->SetRange(min, max);
  p->SetValue(value);
  if (ppCreated) *ppCreated = p;
  return AddControl(std::move(c));
}

bool CDXUTDialog::AddEditBox(int ID, std::u16string_view strText, int x, int y, int width, int height, bool bIsDefault,
                             CDXUTEditBox** ppCreated) {
  auto c = std::make_unique<CDXUTEditBox>(this);
  CDXUTEditBox* p = Place(c, ID, x, y, width, height, bIsDefault);
  if (ppCreated) *ppCreated = p;
  bool ok = AddControl(std::move(c));
  // The text goes in after AddControl, when the element that names the font has been set.
  if (ok) p->SetText(strText);
  return ok;
}

bool CDXUTDialog::AddIMEEditBox(int ID, std::u16string_view strText, int x, int y, int width, int height,
                                bool bIsDefault, CDXUTIMEEditBox** ppCreated) {
  auto c = std::make_unique<CDXUTIMEEditBox>(this);
  CDXUTIMEEditBox* p = Place(c, ID, x, y, width, height, bIsDefault);
  if (ppCreated) *ppCreated = p;
  bool ok = AddControl(std::move(c));
  if (ok) p->SetText(strText);
  return ok;
}

bool CDXUTDialog::AddScrollBar(int ID, int x, int y, int width, int height, CDXUTScrollBar** ppCreated) {
  auto c = std::make_unique<CDXUTScrollBar>(this);
  CDXUTScrollBar* p = Place(c, ID, x, y, width, height, false);
  if (ppCreated) *ppCreated = p;
  return AddControl(std::move(c));
}

bool CDXUTDialog::AddImageButton(int ID, std::u16string_view strText, int x, int y, int width, int height,
                                 int stateWidth, int nHotkey, bool bIsDefault, CDXUTImageButton** ppCreated) {
  auto c = std::make_unique<CDXUTImageButton>(this, stateWidth);
  CDXUTImageButton* p = Place(c, ID, x, y, width, height, bIsDefault);
  p->SetText(strText);
  p->SetHotkey(nHotkey);
  if (ppCreated) *ppCreated = p;
  return AddControl(std::move(c));
}

CDXUTControl* CDXUTDialog::GetControl(int ID, unsigned nControlType) {
  for (auto& c : m_Controls) {
    // Both ID and kind must match, so one ID can serve controls of different kinds; the first
    // match in order of adding is returned.
    if (c->GetID() == ID && c->GetType() == nControlType) return c.get();
  }
  return nullptr;
}

// The static_cast relies on GetControl having matched the kind, so Class and Kind must belong
// together; a wrong pair would still compile. The kind is exact: GetButton returns null for a
// check box's ID, although the class derives from the button.
#define CUEPAD_TYPED_GETTER(Name, Class, Kind) \
  Class* CDXUTDialog::Name(int ID) { return static_cast<Class*>(GetControl(ID, Kind)); }
CUEPAD_TYPED_GETTER(GetStatic, CDXUTStatic, DXUT_CONTROL_STATIC)
CUEPAD_TYPED_GETTER(GetButton, CDXUTButton, DXUT_CONTROL_BUTTON)
CUEPAD_TYPED_GETTER(GetCheckBox, CDXUTCheckBox, DXUT_CONTROL_CHECKBOX)
CUEPAD_TYPED_GETTER(GetRadioButton, CDXUTRadioButton, DXUT_CONTROL_RADIOBUTTON)
CUEPAD_TYPED_GETTER(GetComboBox, CDXUTComboBox, DXUT_CONTROL_COMBOBOX)
CUEPAD_TYPED_GETTER(GetSlider, CDXUTSlider, DXUT_CONTROL_SLIDER)
CUEPAD_TYPED_GETTER(GetEditBox, CDXUTEditBox, DXUT_CONTROL_EDITBOX)
CUEPAD_TYPED_GETTER(GetIMEEditBox, CDXUTIMEEditBox, DXUT_CONTROL_IMEEDITBOX)
CUEPAD_TYPED_GETTER(GetScrollBar, CDXUTScrollBar, DXUT_CONTROL_SCROLLBAR)
CUEPAD_TYPED_GETTER(GetImageButton, CDXUTImageButton, DXUT_CONTROL_IMAGEBUTTON)
#undef CUEPAD_TYPED_GETTER

CDXUTControl* CDXUTDialog::GetControlAtPoint(gfx::Point pt) {
  for (auto& c : m_Controls) {
    // Where controls overlap, the one added first is returned. Disabled and hidden ones are passed
    // over, so a point on them can reach another control.
    if (c->GetEnabled() && c->GetVisible() && c->ContainsPoint(pt)) return c.get();
  }
  return nullptr;
}

void CDXUTDialog::RemoveControl(int ID, unsigned nControlType) {
  for (auto it = m_Controls.begin(); it != m_Controls.end(); ++it) {
    if ((*it)->GetID() == ID && (*it)->GetType() == nControlType) {
      // The focus is cleared while the control still exists, since OnFocusOut is called on it; the
      // hover pointer is just dropped.
      if (s_pControlFocus == it->get()) ClearFocus();
      if (m_pControlMouseOver == it->get()) m_pControlMouseOver = nullptr;
      m_Controls.erase(it);
      // The erase made the iterator invalid, so the loop must end here.
      break;
    }
  }
  // The controls behind the removed one have moved up, and m_Index must match their new places.
  for (std::size_t i = 0; i < m_Controls.size(); ++i) m_Controls[i]->m_Index = static_cast<unsigned>(i);
}

void CDXUTDialog::RemoveAllControls() {
  // Same order as in RemoveControl, but a focus held by another dialog's control is left alone.
  if (s_pControlFocus && s_pControlFocus->m_pDialog == this) ClearFocus();
  m_pControlMouseOver = nullptr;
  m_Controls.clear();
}

void CDXUTDialog::ClearRadioButtonGroup(unsigned nGroup) {
  // Only this dialog's controls are visited, so the same group number in another dialog is a
  // separate group.
  for (auto& c : m_Controls) {
    if (c->GetType() == DXUT_CONTROL_RADIOBUTTON) {
      auto* r = static_cast<CDXUTRadioButton*>(c.get());
      if (r->GetButtonGroup() == nGroup) r->SetChecked(false, false);
    }
  }
}

// Replaces the entry for this kind and part, or adds one. Controls already in the dialog keep
// their look, because InitControl applies the defaults only when a control is added.
bool CDXUTDialog::SetDefaultElement(unsigned nControlType, unsigned iElement, const CDXUTElement* pElement) {
  if (pElement == nullptr) return false;
  for (DefaultElement& d : m_DefaultElements) {
    if (d.nControlType == nControlType && d.iElement == iElement) {
      d.element = *pElement;
      return true;
    }
  }
  m_DefaultElements.push_back({nControlType, iElement, *pElement});
  return true;
}

CDXUTElement* CDXUTDialog::GetDefaultElement(unsigned nControlType, unsigned iElement) {
  for (DefaultElement& d : m_DefaultElements) {
    // Points into m_DefaultElements, so a later SetDefaultElement that adds an entry can make it
    // invalid.
    if (d.nControlType == nControlType && d.iElement == iElement) return &d.element;
  }
  return nullptr;
}

void CDXUTDialog::SendEvent(unsigned nEvent, bool bTriggeredByUser, CDXUTControl* pControl) {
  if (m_pCallbackEvent == nullptr) return;
  // Changes made by code are dropped unless the dialog asks for them, so a callback that sets
  // another control doesn't set off further events by default.
  if (!bTriggeredByUser && !m_bNonUserEvents) return;
  m_pCallbackEvent(nEvent, pControl ? pControl->GetID() : 0, pControl, m_pCallbackEventUserContext);
}

// --- look ------------------------------------------------------------------

void CDXUTDialog::SetBackgroundColors(gfx::Color tl, gfx::Color tr, gfx::Color bl, gfx::Color br) {
  m_colorTopLeft = tl;
  m_colorTopRight = tr;
  m_colorBottomLeft = bl;
  m_colorBottomRight = br;
}

void CDXUTDialog::GetBackgroundColors(gfx::Color out[4]) const {
  out[0] = m_colorTopLeft;
  out[1] = m_colorTopRight;
  out[2] = m_colorBottomLeft;
  out[3] = m_colorBottomRight;
}

bool CDXUTDialog::SetFont(unsigned index, std::u16string_view strFaceName, int height, int weight, int width) {
  if (m_pManager == nullptr) return false;
  // Slots skipped on the way are marked -1: setting slot 3 first leaves 0 to 2 unset. The value
  // stored is the manager's index, not the font itself.
  if (index >= m_Fonts.size()) m_Fonts.resize(index + 1, -1);
  m_Fonts[index] = m_pManager->AddFont(strFaceName, height, weight, width);
  return true;
}

DXUTFontNode* CDXUTDialog::GetFont(unsigned index) const {
  if (m_pManager == nullptr || index >= m_Fonts.size()) return nullptr;
  return m_pManager->GetFontNode(m_Fonts[index]);
}

bool CDXUTDialog::SetTexture(unsigned index, const std::string& strFilename, bool bUseKey, gfx::Color colorKey) {
  if (m_pManager == nullptr) return false;
  // Grows the same way as the font slots, with -1 for a slot that has no texture yet.
  if (index >= m_Textures.size()) m_Textures.resize(index + 1, -1);
  m_Textures[index] = m_pManager->AddTexture(strFilename, bUseKey, colorKey);
  return true;
}

DXUTTextureNode* CDXUTDialog::GetTexture(unsigned index) const {
  if (m_pManager == nullptr || index >= m_Textures.size()) return nullptr;
  return m_pManager->GetTextureNode(m_Textures[index]);
}

gfx::Font* CDXUTDialog::GetElementFont(const CDXUTElement* pElement) const {
  if (pElement == nullptr) return nullptr;
  // A negative iFont counts as slot 0, and a slot without a usable font falls back to slot 0; the
  // result is null when that has none either.
  DXUTFontNode* node = GetFont(static_cast<unsigned>(std::max(0, pElement->iFont)));
  if (node == nullptr || !node->pFont) node = GetFont(0);
  return node ? node->pFont.get() : nullptr;
}

// Gives the manager's index for the font GetElementFont would pick, which FitCaption compares in
// its cache and passes back to the manager. The fallback to slot 0 must stay in step with
// GetElementFont, or captions would be fitted from another font than other text uses.
int CDXUTDialog::GetElementFontIndex(const CDXUTElement* pElement) const {
  if (pElement == nullptr || m_pManager == nullptr) return -1;
  const unsigned index = static_cast<unsigned>(std::max(0, pElement->iFont));
  DXUTFontNode* node = GetFont(index);
  if (node != nullptr && node->pFont && index < m_Fonts.size()) return m_Fonts[index];
  return m_Fonts.empty() ? -1 : m_Fonts[0];
}

// --- drawing ---------------------------------------------------------------

void CDXUTDialog::Refresh() {
  // The focus and hover are given up before the controls refresh, so no control comes out of it
  // with a state the dialog has forgotten.
  if (s_pControlFocus && s_pControlFocus->m_pDialog == this) ClearFocus();
  m_pControlMouseOver = nullptr;
  for (auto& c : m_Controls) c->Refresh();
}

bool CDXUTDialog::OnRender(float fElapsedTime) {
  if (!m_bVisible || m_pManager == nullptr || m_pManager->m_pSprite == nullptr) return false;
  gfx::Sprite* sprite = m_pManager->m_pSprite;
  sprite->Begin(gfx::SPRITE_ALPHABLEND);
  // The high byte is the alpha. OR-ing the four corners skips the fill only when all of them are
  // fully transparent; one visible corner is enough to draw the gradient.
  if ((m_colorTopLeft | m_colorTopRight | m_colorBottomLeft | m_colorBottomRight) & 0xFF000000u) {
    sprite->FillGradient(gfx::RectF{float(m_x), float(m_y), float(m_x + m_width), float(m_y + m_height)},
                         m_colorTopLeft, m_colorTopRight, m_colorBottomLeft, m_colorBottomRight);
  }
  for (auto& c : m_Controls) {
    if (c->GetVisible()) c->Render(fElapsedTime);
  }
  // A second pass over all controls, so an open drop-down list also covers controls that were
  // added after its combo box.
  for (auto& c : m_Controls) {
    if (c->GetVisible()) c->RenderOverlay(fElapsedTime);
  }
  sprite->End();
  return true;
}

bool CDXUTDialog::DrawRect(const gfx::Rect& rc, gfx::Color color) {
  if (m_pManager == nullptr || m_pManager->m_pSprite == nullptr || rc.Empty()) return false;
  // Works on a copy: the caller's rectangle stays in dialog coordinates and only the copy moves to
  // the dialog's place.
  gfx::Rect r = rc;
  r.Offset(m_x, m_y);
  m_pManager->m_pSprite->FillRect(r, color);
  return true;
}

bool CDXUTDialog::DrawSprite(CDXUTElement* pElement, const gfx::Rect* prcDest) {
  if (pElement == nullptr || prcDest == nullptr || m_pManager == nullptr || m_pManager->m_pSprite == nullptr) {
    return false;
  }
  const gfx::Color color = pElement->TextureColor.Current;
  // A fully transparent part counts as drawn, so a hidden check mark isn't reported as a failure.
  if ((color & 0xFF000000u) == 0) return true;
  gfx::Rect r = *prcDest;
  r.Offset(m_x, m_y);
  const gfx::RectF dst{float(r.left), float(r.top), float(r.right), float(r.bottom)};
  // With a negative iTexture, or a texture that isn't there, the sprite gets no texture and only
  // the colour.
  DXUTTextureNode* node = pElement->iTexture >= 0 ? GetTexture(static_cast<unsigned>(pElement->iTexture)) : nullptr;
  if (node && node->pTexture) {
    m_pManager->m_pSprite->DrawStretched(node->pTexture.get(), &pElement->rcTexture, dst, color);
  } else {
    m_pManager->m_pSprite->DrawStretched(nullptr, nullptr, dst, color);
  }
  return true;
}

bool CDXUTDialog::DrawText(std::u16string_view strText, CDXUTElement* pElement, const gfx::Rect* prcDest,
                           bool bShadow) {
  if (pElement == nullptr || prcDest == nullptr || strText.empty()) return false;
  if ((pElement->FontColor.Current & 0xFF000000u) == 0) return true;
  gfx::Font* font = GetElementFont(pElement);
  if (font == nullptr || m_pManager == nullptr || m_pManager->m_pSprite == nullptr) return false;
  gfx::Rect r = *prcDest;
  r.Offset(m_x, m_y);
  // The shadow is drawn first, one pixel right and down, so the text covers it. Keeping only the
  // alpha makes it black but as transparent as the text: 0x80FFFFFF gives 0x80000000.
  if (bShadow) {
    gfx::Rect s = r;
    s.Offset(1, 1);
    font->DrawText(m_pManager->m_pSprite, strText, &s, pElement->dwTextFormat,
                   pElement->FontColor.Current & 0xFF000000u);
  }
  font->DrawText(m_pManager->m_pSprite, strText, &r, pElement->dwTextFormat, pElement->FontColor.Current);
  return true;
}

// Finds the font and the text a caption is drawn with. The fitting may measure at many heights, so
// its result is cached and done again only when an input changes; the output is filled from the
// cache either way.
bool CDXUTDialog::FitCaption(std::u16string_view strText, CDXUTElement* pElement, const gfx::Rect& rcDest,
                             DXUTCaptionLayout* pOut, CDXUTElement::CaptionCache* pCache) {
  if (pElement == nullptr || pOut == nullptr || m_pManager == nullptr) return false;
  const int base = GetElementFontIndex(pElement);
  DXUTFontNode* base_node = m_pManager->GetFontNode(base);
  if (base_node == nullptr || !base_node->pFont) return false;
  // DT_CALCRECT asks for measuring instead of drawing, so it is taken out here and in DrawCaption;
  // both then lay out text with the same flags.
  const unsigned format = pElement->dwTextFormat & ~gfx::DT_CALCRECT;
  CDXUTElement::CaptionCache& cache = pCache != nullptr ? *pCache : pElement->captionCache;
  // Whatever the layout depends on has to be compared here, or a stale fit would be drawn. The
  // rectangle is in dialog coordinates, so moving the dialog doesn't force a new fit.
  if (!(cache.valid && cache.manager == m_pManager && cache.baseFont == base && cache.format == format &&
        cache.rect == rcDest && cache.text == strText)) {
    const gfx::FontDesc desc = base_node->desc;
    // The font at another height, a condensed width shrinking with it.
    auto font_at = [&](int height) {
      // A font 20 high and 10 wide becomes 7 wide at height 14. The result is kept at 1 or more
      // because 0 stands for no set width.
      const int width = desc.width > 0 ? std::max(1, desc.width * height / std::max(1, desc.height)) : 0;
      // At its own height the font already in use is taken, without asking the manager for
      // another.
      return height == desc.height ? base : m_pManager->AddFont(desc.face, height, desc.weight, width);
    };
    auto measure = [&](int height, std::u16string_view text) {
      DXUTFontNode* node = m_pManager->GetFontNode(font_at(height));
      if (node == nullptr || !node->pFont) return gfx::Rect{};
      return node->pFont->CalcRect(text, rcDest, format);
    };
    const CaptionFit fit = FitCaptionText(measure, strText, rcDest, desc.height);
    cache.valid = true;
    cache.manager = m_pManager;
    // Copied, since the view may not outlive the call while the cache does.
    cache.text = std::u16string(strText);
    cache.rect = rcDest;
    cache.baseFont = base;
    cache.format = format;
    // Stored as the manager's index and looked up at each use, so the cache holds no pointer to a
    // font.
    cache.font = font_at(fit.height);
    cache.height = fit.height;
    cache.shown = fit.text;
    cache.drawn = fit.drawn;
    cache.fits = fit.fits;
  }
  DXUTFontNode* node = m_pManager->GetFontNode(cache.font);
  // Falls back to the font at its full height when the shrunk one can't be had.
  pOut->font = node && node->pFont ? node->pFont.get() : base_node->pFont.get();
  pOut->height = cache.height;
  pOut->text = cache.shown;
  pOut->drawn = cache.drawn;
  pOut->fits = cache.fits;
  return true;
}

// Draws like DrawText, but with the font and the possibly shortened text FitCaption chose. A
// caller drawing several captions with one element should pass a cache for each, or they replace
// one another's fit.
bool CDXUTDialog::DrawCaption(std::u16string_view strText, CDXUTElement* pElement, const gfx::Rect* prcDest,
                              bool bShadow, CDXUTElement::CaptionCache* pCache) {
  if (pElement == nullptr || prcDest == nullptr || strText.empty()) return false;
  if ((pElement->FontColor.Current & 0xFF000000u) == 0) return true;
  DXUTCaptionLayout fit;
  if (!FitCaption(strText, pElement, *prcDest, &fit, pCache) || fit.font == nullptr || m_pManager->m_pSprite == nullptr) {
    return false;
  }
  // The fit was made in dialog coordinates; only the copy used for drawing is moved to the
  // dialog's place.
  gfx::Rect r = *prcDest;
  r.Offset(m_x, m_y);
  const unsigned format = pElement->dwTextFormat & ~gfx::DT_CALCRECT;
  if (bShadow) {
    gfx::Rect s = r;
    s.Offset(1, 1);
    fit.font->DrawText(m_pManager->m_pSprite, fit.text, &s, format, pElement->FontColor.Current & 0xFF000000u);
  }
  fit.font->DrawText(m_pManager->m_pSprite, fit.text, &r, format, pElement->FontColor.Current);
  return true;
}

// prcDest goes in as the rectangle to lay out in and comes back as the one the text takes. The
// element's font is used at its full height, so for a caption that was shrunk the result differs
// from FitCaption's.
bool CDXUTDialog::CalcTextRect(std::u16string_view strText, CDXUTElement* pElement, gfx::Rect* prcDest) {
  if (pElement == nullptr || prcDest == nullptr) return false;
  gfx::Font* font = GetElementFont(pElement);
  if (font == nullptr) return false;
  *prcDest = font->CalcRect(strText, *prcDest, pElement->dwTextFormat);
  return true;
}
