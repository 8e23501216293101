// The search index of the browsed list, made ahead of the guest: on the work
// threads, away from the window thread, right after a build's hand-over or a
// language switch (or when the search field is entered on a list without
// one), and handed to the window thread's CSongSearchIndex when done. Until
// then a keystroke scans the list (SongSearchSettings::index_builds false):
// the same results in the same order, only slower.
//
// One index is made at a time; a request for another list drops the one
// under way (it stops at its next piece). The request copies the list's
// identity (its store, shared, and its record ids), so the list may be
// replaced while the index is made; the result is kept only when the list
// still holds the same records and `current` (asked on the window thread)
// says the request still stands.
//
// Request, Cancel and the destructor are for the window thread; the made
// index comes back through the IWindowThreadPost.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "base/window_thread_post.h"
#include "catalogue/line_list.h"
#include "catalogue/phonetic_tables.h"
#include "catalogue/song_search.h"
#include "catalogue/song_search_index.h"

class CSongSearchAhead {
 public:
  explicit CSongSearchAhead(IWindowThreadPost* post);
  ~CSongSearchAhead();
  CSongSearchAhead(const CSongSearchAhead&) = delete;
  CSongSearchAhead& operator=(const CSongSearchAhead&) = delete;

  // Starts making the index of list for choice into index unless it has it
  // or it is being made. list, index and tables outlive the request or
  // `current` turns false first (checked before list is touched again).
  // False when nothing was started (not a record list, or nothing to do).
  bool Request(CSongSearchIndex* index, const LineList& list, const SearchFieldChoice& choice,
               const CPhoneticTables& tables, bool player_converts, std::function<bool()> current);

  // Drops the index under way, waiting for its thread to stop.
  void Cancel();

  // True from a Request until its index was handed over or dropped.
  bool Busy() const { return m_busy; }

  // Indexes handed over so far (tests, logs).
  int Handed() const { return m_handed; }

 private:
  struct Job;
  IWindowThreadPost* m_post;
  std::shared_ptr<Job> m_job;
  std::thread m_thread;
  bool m_busy = false;
  int m_handed = 0;
  // Shared with the posted steps: false once this object is gone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
