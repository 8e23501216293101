// What the catalogue code needs of its host: browsing on or off, the language
// choices, the list's caption, title and position, the other row lists, and
// showing the queue. It names no control: the host (the view, or the headless
// view) maps each need to its own controls. Tests use a fake that records
// calls.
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

  // Browsing the catalogue's pages on or off (off while a build runs).
  virtual void EnableBrowsing(bool on) = 0;

  // The language choices. Reset removes every choice and adds "ALL" with
  // data 0.
  virtual void ResetLanguageChoices() = 0;
  virtual void AddLanguageChoice(std::u16string_view name, int data) = 0;
  virtual int LanguageChoiceCount() = 0;
  // Selects choice k, as if the guest had chosen it.
  virtual void SelectLanguageChoice(int k) = 0;

  // The caption of the index page, given in English; the host translates.
  virtual void SetIndexCaption(std::u16string_view caption) = 0;
  // The title text of the page (English; the host shows it translated).
  virtual void SetTitleText(std::u16string_view text) = 0;
  // The list's scroll range (0 to range_end) and position pos.
  virtual void SetListRange(int range_end, int pos) = 0;
  virtual bool ListPanelVisible() = 0;
  // The reading annotation switched off (and shown as off).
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
  // Index files in the temp folder that do not agree with the catalogue were
  // found: build them all again from the catalogue file, not from files the
  // player delivered.
  virtual void RebuildIndexFiles() {}

  // The main frame's highest song number.
  virtual void SetHighestSongNumber(std::int64_t number) = 0;
  // Asks the player for its reservation queue (PKT_QUEUE).
  virtual void RequestQueue() = 0;
  // The end of a build: hide the wait window; on the favourites page put the
  // picker back on the selected language when its filter differs.
  virtual void HideWaitWindow() = 0;
  virtual void SyncFavouritesLanguage(int selected_language) = 0;
  // End any search and show the queue page (page mode 6, title "Queue").
  virtual void ShowQueue() = 0;
};
