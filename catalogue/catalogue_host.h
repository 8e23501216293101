// What the catalogue code asks of the view and the main frame: the language
// picker, the tabs, the list panel's scroll bar and title button, the queue.
// The view and the frame implement it; tests use a fake that records calls.
//
// Every call is made on the window thread (the builder posts its steps there,
// window_thread_post.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/line_list.h"

class ICatalogueHost {
 public:
  virtual ~ICatalogueHost() = default;

  // Tabs 6, 7, 5, 8, 24 and 22 together.
  virtual void EnablePageTabs(bool on) = 0;

  // The language picker (combo box 157). Reset removes every item and adds
  // "ALL" with item data 0.
  virtual void ResetLanguagePicker() = 0;
  virtual void AddLanguagePickerItem(std::u16string_view name, int data) = 0;
  virtual int LanguagePickerCount() = 0;
  // Selects item k and reports the selection change to the GUI event handler.
  virtual void SelectLanguagePickerItem(int k) = 0;

  // The caption of the index tab (5), given in English; the host translates.
  virtual void SetIndexTabCaption(std::u16string_view caption) = 0;
  // The title text of the page, shown (translated) on the title button 17.
  virtual void SetTitleText(std::u16string_view text) = 0;
  // The list panel's scroll bar (19): range 0 to range_end, position pos.
  virtual void SetScrollBar(int range_end, int pos) = 0;
  virtual bool ListPanelVisible() = 0;
  // The reading annotation switch off and the caption of button 176 " M ".
  virtual void TurnReadingsOff() = 0;
  // Redraws the panel for the active page.
  virtual void RefreshPanel() = 0;

  // The view's other row lists: search results, queue, favourites, shared
  // favourites, mixer. A build empties them.
  virtual void EmptyRowLists() = 0;
  virtual const LineList* SearchResultList() = 0;
  virtual const LineList* QueueList() = 0;
  virtual void ClearQueueRefreshFlag() = 0;

  // The main frame's language list name (from build.txt; empty unless the
  // player delivered sortable.zip) and the player's song total.
  virtual std::string LanguageListName() = 0;
  virtual long long ListTotal() = 0;

  // The main frame's highest song number.
  virtual void SetHighestSongNumber(std::int64_t number) = 0;
  // Asks the player for its reservation queue (PKT_QUEUE).
  virtual void RequestQueue() = 0;
  // The end of a build: hide the wait window; on the favourites page put the
  // picker back on the selected language when its filter differs.
  virtual void HideWaitWindow() = 0;
  virtual void SyncFavouritesLanguage(int selected_language) = 0;
  // End any search and show the queue page (page mode 6, title "Queue").
  virtual void EndSearchAndShowQueue() = 0;
};
