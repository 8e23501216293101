// The view's catalogue state: the lists, the selected language, the index
// mode, the two list states and the building flag. Read and written on the
// window thread only; a build works on a CCatalogueLists of its own and hands
// it over through a posted step (index_builder.h).
#pragma once

#include <atomic>
#include <string>

#include "catalogue/catalogue_lists.h"
#include "catalogue/language_set_cache.h"
#include "catalogue/list_state.h"

class CSongCatalogue {
 public:
  // temp_folder: where the index files are; TempIndexFolder() when empty.
  explicit CSongCatalogue(std::string temp_folder = {});

  CListState& ActiveListState() { return m_listStates[m_activeListState & 1]; }

  std::string TempFile(std::string_view name) const;

  CCatalogueLists m_lists;
  // The file sets of the languages shown before, kept for a switch back.
  CLanguageSetCache m_loadedSets;
  // 0 all languages, k the k-th line of the language list, -1 none yet.
  int m_selectedLanguage = 0;
  // Setting "Album": 0 to 6 (index_mode.h).
  int m_indexMode = 0;
  CListState m_listStates[2];
  unsigned char m_activeListState = 0;
  // Set while a build runs (by the builder); a language change from the
  // picker is ignored meanwhile, since the build is rewriting the files.
  std::atomic<bool> m_building{false};
  std::string m_tempFolder;
};
