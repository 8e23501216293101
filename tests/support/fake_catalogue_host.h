// A catalogue host that records what the catalogue code asked of the view and
// the frame, and a window-thread queue whose steps a test runs on its own
// thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/window_thread_post.h"
#include "catalogue/catalogue_host.h"

namespace test_support {

// Keeps what it is told in two ways. Steps whose order matters to a test go into calls as short
// texts; other calls only overwrite a field or raise a counter. The getters answer from public
// fields that a test sets beforehand. There is no lock, so the host should be used from one thread
// at a time.
class FakeCatalogueHost : public ICatalogueHost {
 public:
  void EnableBrowsing(bool on) override {
    Note(on ? "tabs on" : "tabs off");
    tabs_enabled = on;
  }
  void ResetLanguageChoices() override {
    Note("picker reset");
    // Back to the starting state of the field: one entry, so LanguageChoiceCount gives 1 and the
    // first added language lands at index 1.
    picker = {{u"ALL", 0}};
  }
  void AddLanguageChoice(std::u16string_view name, int data) override { picker.emplace_back(name, data); }
  int LanguageChoiceCount() override { return static_cast<int>(picker.size()); }
  void SelectLanguageChoice(int k) override {
    // Logs the index with the call, so choosing 2 reads "picker select 2". The index is not
    // checked against the picker.
    Note("picker select " + std::to_string(k));
    picker_selection = k;
  }
  void SetIndexCaption(std::u16string_view caption) override { index_tab_caption = caption; }
  void SetTitleText(std::u16string_view text) override { title_text = text; }
  void SetListRange(int range_end, int pos) override {
    scroll_range = range_end;
    scroll_pos = pos;
  }
  bool ListPanelVisible() override { return panel_visible; }
  void TurnReadingsOff() override { ++readings_off; }
  void RefreshPanel() override { Note("refresh"); }
  void EmptyRowLists() override { Note("row lists emptied"); }
  // Points at a member, so the list belongs to this host and the pointer is good only while the
  // host lives. It is not null even when the list is empty.
  const LineList* SearchResultList() override { return &search_results; }
  const LineList* QueueList() override { return &queue; }
  void ClearQueueRefreshFlag() override { ++queue_refresh_cleared; }
  std::string LanguageListName() override { return language_list_name; }
  long long ListTotal() override { return list_total; }
  void RebuildIndexFiles() override { Note("index files rebuilt"); }
  void SetHighestSongNumber(std::int64_t number) override { highest = number; }
  void RequestQueue() override { Note("queue request"); }
  void HideWaitWindow() override { Note("wait window hidden"); }
  void SyncFavouritesLanguage(int) override {}
  void ShowQueue() override { Note("queue page"); }

  void Note(const std::string& what) { calls.push_back(what); }

  std::vector<std::string> calls;
  std::vector<std::pair<std::u16string, int>> picker{{u"ALL", 0}};
  int picker_selection = 0;
  bool tabs_enabled = true;
  std::u16string index_tab_caption;
  std::u16string title_text;
  // The -1 in both scroll fields shows that SetListRange has not been called yet, as 0 could be a
  // real range or position.
  int scroll_range = -1;
  int scroll_pos = -1;
  bool panel_visible = true;
  int readings_off = 0;
  int queue_refresh_cleared = 0;
  std::string language_list_name;
  long long list_total = 0;
  std::int64_t highest = 0;
  StringLineList search_results;
  StringLineList queue;
};

// Steps posted from any thread; RunPosted runs them on the caller's thread.
class FakeWindowThread : public IWindowThreadPost {
 public:
  void PostToWindowThread(std::function<void()> step) override {
    std::lock_guard<std::mutex> lock(mu_);
    steps_.push_back(std::move(step));
  }
  // Runs every step posted so far; returns how many ran.
  int RunPosted() {
    std::vector<std::function<void()>> steps;
    {
      // The queue is swapped out under the lock and the steps run without it, so a step may post
      // another without deadlocking. That one waits for the next call: if one of two steps posts a
      // third, this returns 2 and the next call returns 1.
      std::lock_guard<std::mutex> lock(mu_);
      steps.swap(steps_);
    }
    for (auto& step : steps) step();
    return static_cast<int>(steps.size());
  }

 private:
  // Guards steps_ only; it is not held while a step runs.
  std::mutex mu_;
  std::vector<std::function<void()>> steps_;
};

}  // namespace test_support
