// A combo box: a button showing the selected item that opens a drop-down list
// below it; touching an item selects it, closes the list and reports
// EVENT_COMBOBOX_SELECTION_CHANGED when the selection changed. Items carry a
// number as their data. Up and Down change the selection when focused.
//
// Elements: 0 face and selected text, 1 the arrow part, 2 the list, 3 the
// highlighted item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/toolkit/button.h"
#include "ui/toolkit/scroll_bar.h"

struct DXUTComboBoxItem {
  std::u16string strText;
  std::intptr_t pData = 0;
  gfx::Rect rcActive;
  bool bVisible = false;
  // How the open list fits the item's text into its row.
  CDXUTElement::CaptionCache caption;
};

class CDXUTComboBox : public CDXUTButton {
 public:
  explicit CDXUTComboBox(CDXUTDialog* pDialog = nullptr);

  void OnInit() override;
  bool HandleKeyboard(const gfx::InputEvent& e) override;
  bool HandleMouse(const gfx::InputEvent& e, gfx::Point pt) override;
  void OnHotkey() override;
  bool ContainsPoint(gfx::Point pt) override;
  void OnFocusOut() override;
  void Render(float fElapsedTime) override;
  void RenderOverlay(float fElapsedTime) override;

  bool AddItem(std::u16string_view strText, std::intptr_t pData);
  void RemoveAllItems();
  void RemoveItem(unsigned index);
  bool ContainsItem(std::u16string_view strText, unsigned iStart = 0) const;
  int FindItem(std::u16string_view strText, unsigned iStart = 0) const;
  std::intptr_t GetItemData(std::u16string_view strText) const;
  std::intptr_t GetItemData(int nIndex) const;
  void SetDropHeight(int nHeight) {
    m_nDropHeight = nHeight;
    UpdateRects();
  }
  int GetScrollBarWidth() const { return m_nSBWidth; }
  void SetScrollBarWidth(int nWidth) {
    m_nSBWidth = nWidth;
    UpdateRects();
  }

  // -1 when nothing is selected.
  int GetSelectedIndex() const { return m_iSelected; }
  // The selected item's data, 0 when nothing is selected.
  std::intptr_t GetSelectedData() const;
  DXUTComboBoxItem* GetSelectedItem();
  unsigned GetNumItems() const { return static_cast<unsigned>(m_Items.size()); }
  DXUTComboBoxItem* GetItem(unsigned index) { return index < m_Items.size() ? &m_Items[index] : nullptr; }
  // Programmatic selection: no event unless the dialog sends non-user events.
  bool SetSelectedByIndex(unsigned index);
  bool SetSelectedByText(std::u16string_view strText);
  bool SetSelectedByData(std::intptr_t pData);
  bool IsOpened() const { return m_bOpened; }
  // How the open list draws item index: shrunk to fit its row (caption_fit.h),
  // as the captions of the controls are. *pBox gets the rectangle the text is
  // fitted to: the item's row while it is in view, else the list's first row.
  bool GetItemCaptionLayout(unsigned index, DXUTCaptionLayout* pOut, gfx::Rect* pBox);
  // Where item index is touched while the list is open (dialog coordinates),
  // as the list draws it from its first shown item on; false for an item
  // the open list would not show.
  bool DropItemRect(unsigned index, gfx::Rect* rect);

 protected:
  void UpdateRects() override;
  int ItemHeight();
  // The rectangle the open list draws an item's text in, at the row from y.
  gfx::Rect ItemTextRect(int y);
  void Select(int index, bool bFromInput);

  int m_iSelected = -1;
  int m_iFocused = -1;
  int m_nDropHeight = 200;
  int m_nSBWidth = 24;
  bool m_bOpened = false;
  gfx::Rect m_rcText, m_rcButton, m_rcDropdown, m_rcDropdownText;
  CDXUTScrollBar m_ScrollBar;
  std::vector<DXUTComboBoxItem> m_Items;
};
