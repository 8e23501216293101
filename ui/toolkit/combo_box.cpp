/*
 * Runs a drop-down selector: the face opens and closes a list that is drawn in the overlay pass
 * and hit-tested against the row rectangles its last drawing stored in the items. m_iSelected is
 * the chosen item and m_iFocused the highlighted row; they part while the pointer moves over the
 * open list. User choices go through Select, which reports only a changed index. The embedded
 * scroll bar's track position decides which item stands in the first row.
 */
#include "ui/toolkit/combo_box.h"

#include <algorithm>

#include "ui/toolkit/dialog.h"

CDXUTComboBox::CDXUTComboBox(CDXUTDialog* pDialog) : CDXUTButton(pDialog), m_ScrollBar(pDialog) {
  m_Type = DXUT_CONTROL_COMBOBOX;
  // The bar is a member and not one of the dialog's controls, so this class must pass it its mouse
  // input, place, look and drawing.
  m_ScrollBar.EnableEvents(false);
}

void CDXUTComboBox::OnInit() {
  // The list's scroll bar draws with the dialog's default scroll bar look.
  for (unsigned i = 0; i < 4; ++i) {
    // InitControl hands default elements only to the control being added, so the embedded bar has
    // to get its own here.
    if (CDXUTElement* e = m_pDialog->GetDefaultElement(DXUT_CONTROL_SCROLLBAR, i)) m_ScrollBar.SetElement(i, e);
  }
}

// A row is one and a half lines of the list's font: a line height of 20 gives 30. Without that
// element or font it is the control's height, at least 1 because callers divide by it.
int CDXUTComboBox::ItemHeight() {
  if (m_Elements.size() > 2) {
    if (gfx::Font* f = m_pDialog->GetElementFont(&m_Elements[2])) return f->LineHeight() + f->LineHeight() / 2;
  }
  return std::max(1, m_height);
}

void CDXUTComboBox::UpdateRects() {
  CDXUTButton::UpdateRects();
  // For a control at (10, 20), 200 by 30, with the default drop height and bar width: the arrow
  // part spans x 180 to 210, the selected text 18 to 180, the list 10 to 210 and y 50 to 250, its
  // text 18 to 186, and the bar the last 24 pixels.
  m_rcButton = m_rcBoundingBox;
  m_rcButton.left = m_rcButton.right - m_height;
  m_rcText = m_rcBoundingBox;
  m_rcText.right = m_rcButton.left;
  m_rcText.left += 8;
  m_rcDropdown = gfx::Rect{m_rcText.left - 8, m_rcBoundingBox.bottom, m_rcBoundingBox.right,
                           m_rcBoundingBox.bottom + m_nDropHeight};
  m_rcDropdownText = m_rcDropdown;
  m_rcDropdownText.left += 8;
  m_rcDropdownText.right -= m_nSBWidth;
  m_ScrollBar.SetLocation(m_rcDropdown.right - m_nSBWidth, m_rcDropdown.top);
  m_ScrollBar.SetSize(m_nSBWidth, m_rcDropdown.Height());
  // AddComboBox places the control before InitControl gives it its elements, so the page set here
  // can rest on the fallback row height; RenderOverlay sets it again at each drawing of the list.
  if (m_pDialog && m_pDialog->GetManager()) {
    const int h = ItemHeight();
    m_ScrollBar.SetPageSize(std::max(1, m_rcDropdownText.Height() / h));
    m_ScrollBar.ShowItem(m_iSelected < 0 ? 0 : m_iSelected);
  }
}

bool CDXUTComboBox::ContainsPoint(gfx::Point pt) {
  // While open, the control claims the list's area too, so MsgProc doesn't take a press there for
  // one beside the focused control.
  return m_rcBoundingBox.Contains(pt.x, pt.y) || (m_bOpened && m_rcDropdown.Contains(pt.x, pt.y));
}

void CDXUTComboBox::OnFocusOut() {
  CDXUTButton::OnFocusOut();
  m_bOpened = false;
}

void CDXUTComboBox::OnHotkey() {
  // An empty list must stop here: the step below divides by the item count. The step wraps, so
  // with 3 items index 2 goes to 0, and -1 (nothing selected) also goes to 0.
  if (m_bOpened || m_Items.empty()) return;
  if (m_pDialog->m_bKeyboardInput) m_pDialog->RequestFocus(this);
  Select((m_iSelected + 1) % static_cast<int>(m_Items.size()), true);
}

// Ignores an index out of range. The event goes out last, when both indexes and the scroll
// position are already new; choosing the selected item again moves the highlight back to it but
// reports nothing.
void CDXUTComboBox::Select(int index, bool bFromInput) {
  if (index < 0 || std::size_t(index) >= m_Items.size()) return;
  const bool changed = index != m_iSelected;
  m_iSelected = index;
  m_iFocused = index;
  m_ScrollBar.ShowItem(index);
  if (changed) m_pDialog->SendEvent(EVENT_COMBOBOX_SELECTION_CHANGED, bFromInput, this);
}

bool CDXUTComboBox::HandleKeyboard(const gfx::InputEvent& e) {
  if (!m_bEnabled || !m_bVisible || e.type != gfx::InputType::kKeyDown) return false;
  switch (e.key) {
    case gfx::VK_RETURN:
    case gfx::VK_SPACE:
      // With the list open the highlighted row is taken before the list closes; with it closed the
      // key only opens it.
      if (m_bOpened && m_iFocused >= 0) Select(m_iFocused, true);
      m_bOpened = !m_bOpened;
      return true;
    case gfx::VK_ESCAPE:
      // Left unused on a closed list, so the dialog can still match Escape against its hot keys.
      if (!m_bOpened) return false;
      m_bOpened = false;
      return true;
    case gfx::VK_UP:
    case gfx::VK_LEFT:
      // The arrows move the selection itself, not just the highlight, and stop at the ends; the
      // key counts as used even there.
      if (m_iSelected > 0) Select(m_iSelected - 1, true);
      return true;
    case gfx::VK_DOWN:
    case gfx::VK_RIGHT:
      if (m_iSelected + 1 < static_cast<int>(m_Items.size())) Select(m_iSelected + 1, true);
      return true;
    default:
      return false;
  }
}

bool CDXUTComboBox::HandleMouse(const gfx::InputEvent& e, gfx::Point pt) {
  if (!m_bEnabled || !m_bVisible) return false;
  // The list's scroll bar first.
  if (m_bOpened && m_ScrollBar.HandleMouse(e, pt)) return true;
  switch (e.type) {
    case gfx::InputType::kMouseMove:
      // Rows are found by the rectangles from the last drawing. An item scrolled out of view has
      // bVisible false, so its old rectangle is passed over.
      if (m_bOpened && m_rcDropdown.Contains(pt.x, pt.y)) {
        for (std::size_t i = 0; i < m_Items.size(); ++i) {
          if (m_Items[i].bVisible && m_Items[i].rcActive.Contains(pt.x, pt.y)) m_iFocused = static_cast<int>(i);
        }
        // Using up the move ends MsgProc before its hover tracking, so controls under the list
        // don't light up.
        return true;
      }
      return false;
    case gfx::InputType::kMouseDown:
      if (e.button != gfx::MouseButton::kLeft) return false;
      if (m_bOpened && m_rcDropdown.Contains(pt.x, pt.y)) {
        for (std::size_t i = 0; i < m_Items.size(); ++i) {
          if (m_Items[i].bVisible && m_Items[i].rcActive.Contains(pt.x, pt.y)) {
            // Closed before Select sends its event, so a handler finds the list already shut.
            m_bOpened = false;
            Select(static_cast<int>(i), true);
            return true;
          }
        }
        // A press on the list but on no row is swallowed and the list stays open; otherwise it
        // would fall through to what lies below.
        return true;
      }
      if (m_rcBoundingBox.Contains(pt.x, pt.y)) {
        m_bPressed = true;
        m_bOpened = !m_bOpened;
        // The highlight starts again from the selected item, dropping what an earlier hover left.
        m_iFocused = m_iSelected;
        if (!m_bHasFocus) m_pDialog->RequestFocus(this);
        return true;
      }
      if (m_bOpened) {
        m_bOpened = false;  // a touch elsewhere closes the list
        // Reported as unused so the same touch still reaches the control it landed on.
        return false;
      }
      return false;
    case gfx::InputType::kMouseUp:
      if (e.button != gfx::MouseButton::kLeft || !m_bPressed) return false;
      m_bPressed = false;
      return true;
    case gfx::InputType::kMouseWheel:
      // Over an open list the wheel scrolls and leaves the selection alone.
      if (m_bOpened) {
        m_ScrollBar.Scroll(-e.wheel);
        return true;
      }
      if (m_rcBoundingBox.Contains(pt.x, pt.y)) {
        int next = std::clamp(m_iSelected - e.wheel, 0, static_cast<int>(m_Items.size()) - 1);
        if (!m_Items.empty()) Select(next, true);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void CDXUTComboBox::Render(float fElapsedTime) {
  if (m_Elements.size() < 4) return;
  DXUT_CONTROL_STATE state = CurrentState();
  if (state == DXUT_STATE_HIDDEN) return;
  // The face keeps its pressed look for as long as the list is open.
  if (m_bOpened) state = DXUT_STATE_PRESSED;
  const float rate = state == DXUT_STATE_PRESSED ? 0.0f : 0.8f;
  CDXUTElement& face = m_Elements[0];
  CDXUTElement& arrow = m_Elements[1];
  face.TextureColor.Blend(state, fElapsedTime, rate);
  face.FontColor.Blend(state, fElapsedTime, rate);
  arrow.TextureColor.Blend(state, fElapsedTime, rate);
  arrow.FontColor.Blend(state, fElapsedTime, rate);
  m_pDialog->DrawSprite(&face, &m_rcBoundingBox);
  m_pDialog->DrawSprite(&arrow, &m_rcButton);
  // A down-pointing triangle in the arrow part.
  const gfx::Rect& b = m_rcButton;
  // At a height of 30 this gives 6 rows, 12 pixels wide at the top and 2 less in each row down to
  // 2.
  int rows = b.Height() / 5, cx = (b.left + b.right) / 2, top = (b.top + b.bottom) / 2 - rows / 2;
  for (int i = 0; i < rows; ++i) {
    int half = rows - 1 - i;
    m_pDialog->DrawRect({cx - half - 1, top + i, cx + half + 1, top + i + 1}, arrow.FontColor.Current);
  }
  if (m_iSelected >= 0 && std::size_t(m_iSelected) < m_Items.size()) {
    m_pDialog->DrawCaption(m_Items[std::size_t(m_iSelected)].strText, &face, &m_rcText);
  }
}

void CDXUTComboBox::RenderOverlay(float fElapsedTime) {
  if (!m_bOpened || m_Elements.size() < 4 || !m_bVisible) return;
  CDXUTElement& list = m_Elements[2];
  CDXUTElement& sel = m_Elements[3];
  // The list is drawn in the normal state whatever state the face is in.
  list.TextureColor.Blend(DXUT_STATE_NORMAL, fElapsedTime, 0);
  list.FontColor.Blend(DXUT_STATE_NORMAL, fElapsedTime, 0);
  sel.TextureColor.Blend(DXUT_STATE_NORMAL, fElapsedTime, 0);
  sel.FontColor.Blend(DXUT_STATE_NORMAL, fElapsedTime, 0);
  m_pDialog->DrawSprite(&list, &m_rcDropdown);
  const int h = ItemHeight();
  m_ScrollBar.SetPageSize(std::max(1, m_rcDropdownText.Height() / h));
  m_ScrollBar.SetTrackRange(0, static_cast<int>(m_Items.size()));
  int y = m_rcDropdownText.top;
  for (std::size_t i = 0; i < m_Items.size(); ++i) {
    DXUTComboBoxItem& item = m_Items[i];
    item.bVisible = false;
    // y moves on only for drawn rows. With 200 pixels, rows of 30 and track position 2, items 2 to
    // 7 are drawn and the last 20 pixels stay empty, as a row that would be cut off is left out.
    if (static_cast<int>(i) < m_ScrollBar.GetTrackPos() || y + h > m_rcDropdownText.bottom) continue;
    item.rcActive = gfx::Rect{m_rcDropdown.left, y, m_rcDropdownText.right, y + h};
    item.bVisible = true;
    const gfx::Rect text = ItemTextRect(y);
    if (static_cast<int>(i) == m_iFocused) {
      m_pDialog->DrawSprite(&sel, &item.rcActive);
      // Each item brings its own caption cache; sharing the element's single one, rows would
      // overwrite each other's fit and be fitted anew at every drawing.
      m_pDialog->DrawCaption(item.strText, &sel, &text, false, &item.caption);
    } else {
      m_pDialog->DrawCaption(item.strText, &list, &text, false, &item.caption);
    }
    y += h;
  }
  m_ScrollBar.Render(fElapsedTime);
}

gfx::Rect CDXUTComboBox::ItemTextRect(int y) {
  return gfx::Rect{m_rcDropdownText.left, y, m_rcDropdownText.right, y + ItemHeight()};
}

bool CDXUTComboBox::GetItemCaptionLayout(unsigned index, DXUTCaptionLayout* pOut, gfx::Rect* pBox) {
  if (index >= m_Items.size() || m_Elements.size() < 4 || pOut == nullptr || pBox == nullptr) return false;
  DXUTComboBoxItem& item = m_Items[index];
  *pBox = ItemTextRect(item.bVisible ? item.rcActive.top : m_rcDropdownText.top);
  // Picks the same element and cache as RenderOverlay does, so the layout reported is the one
  // drawn.
  CDXUTElement& e = m_Elements[std::size_t(int(index) == m_iFocused ? 3 : 2)];
  return m_pDialog->FitCaption(item.strText, &e, *pBox, pOut, &item.caption);
}

bool CDXUTComboBox::DropItemRect(unsigned index, gfx::Rect* rect) {
  const int first = m_ScrollBar.GetTrackPos(), h = ItemHeight();
  if (index >= m_Items.size() || static_cast<int>(index) < first) return false;
  // Worked out from the track position, without needing a drawing first: with item 2 at the top
  // and rows of 30, item 4 starts 60 below the list's top.
  const int y = m_rcDropdownText.top + (static_cast<int>(index) - first) * h;
  if (y + h > m_rcDropdownText.bottom) return false;
  *rect = gfx::Rect{m_rcDropdown.left, y, m_rcDropdownText.right, y + h};
  return true;
}

bool CDXUTComboBox::AddItem(std::u16string_view strText, std::intptr_t pData) {
  DXUTComboBoxItem item;
  item.strText = strText;
  item.pData = pData;
  m_Items.push_back(std::move(item));
  m_ScrollBar.SetTrackRange(0, static_cast<int>(m_Items.size()));
  // The first item becomes the selection at once, reported as a change not made by the user.
  if (m_Items.size() == 1) {
    m_iSelected = 0;
    m_iFocused = 0;
    m_pDialog->SendEvent(EVENT_COMBOBOX_SELECTION_CHANGED, false, this);
  }
  return true;
}

void CDXUTComboBox::RemoveAllItems() {
  m_Items.clear();
  m_ScrollBar.SetTrackRange(0, 1);
  // -1 in both marks that nothing is selected or highlighted; no event is sent.
  m_iSelected = m_iFocused = -1;
}

void CDXUTComboBox::RemoveItem(unsigned index) {
  if (index >= m_Items.size()) return;
  m_Items.erase(m_Items.begin() + index);
  m_ScrollBar.SetTrackRange(0, static_cast<int>(m_Items.size()));
  // The index stays unless it now lies past the end: with 3 items and 2 selected it becomes 1, and
  // removing the only item gives -1.
  if (m_iSelected >= static_cast<int>(m_Items.size())) m_iSelected = static_cast<int>(m_Items.size()) - 1;
  m_iFocused = m_iSelected;
}

int CDXUTComboBox::FindItem(std::u16string_view strText, unsigned iStart) const {
  // Compares whole strings exactly and returns the first match from iStart on; a start past the
  // end finds nothing.
  for (std::size_t i = iStart; i < m_Items.size(); ++i) {
    if (m_Items[i].strText == strText) return static_cast<int>(i);
  }
  return -1;
}

bool CDXUTComboBox::ContainsItem(std::u16string_view strText, unsigned iStart) const {
  return FindItem(strText, iStart) >= 0;
}

std::intptr_t CDXUTComboBox::GetItemData(std::u16string_view strText) const {
  int i = FindItem(strText);
  // 0 stands for a missing text as well as for an item whose data is 0; ContainsItem tells them
  // apart.
  return i < 0 ? 0 : m_Items[std::size_t(i)].pData;
}

std::intptr_t CDXUTComboBox::GetItemData(int nIndex) const {
  if (nIndex < 0 || std::size_t(nIndex) >= m_Items.size()) return 0;
  return m_Items[std::size_t(nIndex)].pData;
}

std::intptr_t CDXUTComboBox::GetSelectedData() const { return GetItemData(m_iSelected); }

DXUTComboBoxItem* CDXUTComboBox::GetSelectedItem() {
  if (m_iSelected < 0 || std::size_t(m_iSelected) >= m_Items.size()) return nullptr;
  // Points into m_Items, so adding or removing items can make it invalid.
  return &m_Items[std::size_t(m_iSelected)];
}

// Unlike Select, this sends its event even when the index is already the selected one.
bool CDXUTComboBox::SetSelectedByIndex(unsigned index) {
  if (index >= m_Items.size()) return false;
  m_iSelected = m_iFocused = static_cast<int>(index);
  m_ScrollBar.ShowItem(m_iSelected);
  m_pDialog->SendEvent(EVENT_COMBOBOX_SELECTION_CHANGED, false, this);
  return true;
}

bool CDXUTComboBox::SetSelectedByText(std::u16string_view strText) {
  int i = FindItem(strText);
  // The sign is tested first because -1 cast to unsigned would be a huge index.
  return i >= 0 && SetSelectedByIndex(static_cast<unsigned>(i));
}

bool CDXUTComboBox::SetSelectedByData(std::intptr_t pData) {
  for (std::size_t i = 0; i < m_Items.size(); ++i) {
    // When several items carry the same data, the first one is selected.
    if (m_Items[i].pData == pData) return SetSelectedByIndex(static_cast<unsigned>(i));
  }
  return false;
}
