// The index builder: turns the playlist file into the catalogue lists and
// writes the sorted index files of every language and of "all" into the temp
// folder, so that a change of language only loads files (language_switch.h).
// When the player delivered the index files ready-made (sortable.zip and its
// language list name), the build only loads them.
//
// Threads. StartBuild runs on the window thread and starts one worker thread
// per build; only one build runs at a time. The worker never touches the
// lists the window thread shows: it fills a CCatalogueLists of its own and
// posts one step to the window thread that takes the lists over and makes the
// view's calls (picker, tabs, captions, queue). A build that is asked to start
// while one runs waits for the running one to end (the running build does not
// look at the stop event after its first check) and then runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/stop_event.h"
#include "base/window_thread_post.h"
#include "catalogue/catalogue_host.h"
#include "catalogue/catalogue_lists.h"
#include "catalogue/song_catalogue.h"

// Everything a build reads, taken when it starts.
struct IndexBuildInputs {
  std::string catalogue_path;
  std::string temp_folder;
  // The player's playlist in the data folder, whose CRC names the language
  // list file.
  std::string crc_source_path;
  long long list_total = 0;
  // Non-empty when the player delivered sortable.zip: the fast path.
  std::string language_list_name;
  // The ISO 639 table for the picker's names.
  std::string language_table_path;
  int selected_language = 0;
  int index_mode = 0;
  // The index and album key codes the previous build left (0 and 5 at first).
  int previous_index_key_code = kResetIndexKeyCode;
  int previous_album_key_code = kResetAlbumKeyCode;
};

// What a build produced, for the window thread to take over.
struct IndexBuildOutcome {
  bool ran = false;        // not stopped at its first check
  bool fast_path = false;  // loaded the player's files
  CCatalogueLists lists;
  // Picker items after "ALL": display name and item data.
  std::vector<std::pair<std::u16string, int>> picker_items;
  // A language other than ALL was selected: the picker shows it again.
  bool select_language = false;
  // The "all" set was made: the index tab gets the mode's caption.
  bool all_set_written = false;
  // Files that could not be written (the lists were still built).
  std::vector<std::string> write_failures;
};

// The build itself, on the calling thread, without the view: the worker runs
// it, and so does `cuepad-catalogue build`.
void RunIndexBuild(const IndexBuildInputs& in, IndexBuildOutcome* out);

// The path as the builder keeps it: '\' becomes '/', then each "//" '/'.
std::string NormaliseCataloguePath(std::string path);

class CIndexBuilder {
 public:
  // All three must outlive the builder. Steps posted to the window thread
  // refer to catalogue and host: the frame runs or drops them before those go.
  CIndexBuilder(CSongCatalogue* catalogue, ICatalogueHost* host, IWindowThreadPost* post);
  ~CIndexBuilder();  // stops a running build (waits for it)
  CIndexBuilder(const CIndexBuilder&) = delete;
  CIndexBuilder& operator=(const CIndexBuilder&) = delete;

  // Window thread. Does nothing when the file does not exist and the language
  // list name is empty. With delivered false the files the player delivered
  // are not used: the build is a full one from the file.
  void StartBuild(std::string path, bool delivered = true);
  // Asks a running build to stop and waits until it has ended.
  void Stop();
  // Waits until a running build has ended, without asking it to stop.
  void WaitForBuild();
  bool IsBuilding() const { return catalogue_->m_building.load(); }

  const std::string& CataloguePath() const { return catalogue_path_; }

  // Where a build finds its inputs (defaults: the data folder's
  // "zemtplaylist.txt" and ISO 639 table).
  void SetCrcSourcePath(std::string path) { crc_source_path_ = std::move(path); }
  void SetLanguageTablePath(std::string path) { language_table_path_ = std::move(path); }

  // Takes a finished build over (window thread; the posted step calls it).
  static void ApplyOutcome(CSongCatalogue& catalogue, ICatalogueHost& host, IndexBuildOutcome& outcome);

 private:
  void Worker(IndexBuildInputs inputs);

  CSongCatalogue* catalogue_;
  ICatalogueHost* host_;
  IWindowThreadPost* post_;
  CStopEvent stop_;
  std::thread thread_;
  std::string catalogue_path_;
  std::string crc_source_path_;
  std::string language_table_path_;
  // Written by the worker, read after it was joined.
  int last_index_key_code_ = kResetIndexKeyCode;
  int last_album_key_code_ = kResetAlbumKeyCode;
};
