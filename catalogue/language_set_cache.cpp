/*
 * Keeps the lists of languages already loaded and hands them back by swapping while the stamp of
 * their files still matches. A switch takes the stamp, calls Leave to move the current lists into
 * kept_, then Restore; when that returns false it loads the files and reports success through
 * Loaded. shown_ names the prefix and stamp the live lists were loaded with. While it is empty,
 * Leave keeps nothing.
 */
#include "catalogue/language_set_cache.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

#include "base/folders.h"
#include "catalogue/index_file_readers.h"
#include "catalogue/index_files.h"
#include "catalogue/language_list.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

constexpr std::string_view kSetSuffixes[] = {
    kIndexSuffix,       kIndexJumpSuffix,       kTitleSuffix, kTitleJumpSuffix,  kArtistSuffix,
    kArtistGroupSuffix, kArtistGroupJumpSuffix, kAlbumSuffix, kAlbumGroupSuffix, kAlbumGroupJumpSuffix,
};
// file_bytes[i] is the size of the file with suffix i, so both arrays must have the same length; a
// suffix added here alone stops the build instead of writing past the stamp.
static_assert(std::size(kSetSuffixes) == std::tuple_size_v<decltype(LanguageFileSetStamp::file_bytes)>);

}  // namespace

LanguageFileSetStamp StampLanguageFileSet(const std::string& temp_folder, std::u16string_view prefix) {
  LanguageFileSetStamp stamp;
  // -1 is the size of a missing file, so the early return below reports ten missing files, where
  // the default of 0 would mean ten empty ones.
  stamp.file_bytes.fill(-1);
  // A prefix that is no plain file name has no files here (the switch loads
  // nothing for it).
  if (!IsPlainFileName(prefix)) return stamp;
  stamp.counts_line = FindLanguageCounts(JoinPath(temp_folder, kLanguageCountFileName), prefix);
  const std::string name = platform::Utf16ToUtf8(prefix);
  platform::Env* env = platform::CurrentEnv();
  for (std::size_t i = 0; i < std::size(kSetSuffixes); ++i) {
    stamp.file_bytes[i] = env->FileSize(JoinPath(temp_folder, name + std::string(kSetSuffixes[i])));
  }
  return stamp;
}

// Notes only the prefix and stamp; the lists themselves stay with the caller until Leave moves
// them.
void CLanguageSetCache::Loaded(std::u16string_view prefix, const LanguageFileSetStamp& stamp) {
  shown_ = Shown{std::u16string(prefix), stamp};
}

void CLanguageSetCache::Clear() {
  kept_.clear();
  shown_.reset();
}

// Serves both directions: Leave passes a set with empty lists and so empties the live ones,
// Restore passes a filled set and gets the former lists back in it. The store is not swapped, as
// all sets refer to the records of the same one.
void CLanguageSetCache::Swap(Set* set, CCatalogueLists* lists) {
  std::swap(set->main, lists->main);
  std::swap(set->index, lists->index);
  std::swap(set->title, lists->title);
  std::swap(set->artist, lists->artist);
  std::swap(set->album, lists->album);
  std::swap(set->artistGroups, lists->artistGroups);
  std::swap(set->albumGroups, lists->albumGroups);
  std::swap(set->indexJumps, lists->indexJumps);
  std::swap(set->titleJumps, lists->titleJumps);
  std::swap(set->artistGroupJumps, lists->artistGroupJumps);
  std::swap(set->albumGroupJumps, lists->albumGroupJumps);
  // An empty list that came back still belongs to the catalogue's records.
  for (RecordRefList* list : {&lists->main, &lists->index, &lists->title, &lists->artist, &lists->album}) {
    if (list->empty() && list->store() == nullptr) list->SetStore(lists->store);
  }
}

void CLanguageSetCache::Leave(CCatalogueLists* lists) {
  if (!shown_) return;
  // An entry with the same prefix is reused, so kept_ holds at most one set per prefix.
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Set& s) { return s.prefix == shown_->prefix; });
  if (it == kept_.end()) {
    kept_.emplace_back();
    it = kept_.end() - 1;
  }
  // The slot gets empty lists before the swap; otherwise the lists of an older set under this
  // prefix would land in the live ones.
  Set fresh;
  fresh.prefix = std::move(shown_->prefix);
  fresh.stamp = std::move(shown_->stamp);
  *it = std::move(fresh);
  Swap(&*it, lists);
  shown_.reset();
}

bool CLanguageSetCache::Restore(std::u16string_view prefix, const LanguageFileSetStamp& stamp, long long expected_songs,
                                CCatalogueLists* lists) {
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Set& s) { return s.prefix == prefix; });
  if (it == kept_.end()) return false;
  // The index list has one entry per song, so its size is the set's song count: a set of 120 is
  // dropped when 121 are expected, even if its files are unchanged.
  if (!(it->stamp == stamp) || (expected_songs >= 0 && static_cast<long long>(it->index.size()) != expected_songs)) {
    kept_.erase(it);
    return false;
  }
  Swap(&*it, lists);
  shown_ = Shown{std::u16string(prefix), stamp};
  // After the swap this entry holds whatever the live lists held before, and that is discarded
  // with it.
  kept_.erase(it);
  return true;
}

// Counts the capacity of the id vectors, not their size. The records belong to the shared store
// and are left out, as is the text of prefixes and stamps.
std::size_t CLanguageSetCache::MemoryBytes() const {
  std::size_t bytes = sizeof(*this);
  for (const Set& s : kept_) {
    bytes += sizeof(Set);
    for (const RecordRefList* list : {&s.main, &s.index, &s.title, &s.artist, &s.album}) {
      bytes += list->ids().capacity() * sizeof(std::uint32_t);
    }
    for (const TextLineList* list :
         {&s.artistGroups, &s.albumGroups, &s.indexJumps, &s.titleJumps, &s.artistGroupJumps, &s.albumGroupJumps}) {
      bytes += list->MemoryBytes();
    }
  }
  return bytes;
}
