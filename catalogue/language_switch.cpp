/*
 * Puts the lists of a chosen language in place and brings the view in line with them.
 * SongListLanguageChanged drives this: it works out the prefix and the expected song count, tries
 * the kept sets, falls back to LoadLanguageFileSet, and ends in ShowLoadedLanguage or in a rebuild
 * by the host. A load clears the lists first, so after a failed one they are empty or partly
 * filled and must not be shown. In k, 0 stands for all languages and 1 for the first line of the
 * language list.
 */
#include "catalogue/language_switch.h"

#include "base/folders.h"
#include "base/log.h"
#include "catalogue/index_file_readers.h"
#include "catalogue/index_files.h"
#include "catalogue/language_list.h"
#include "catalogue/language_set_cache.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

std::uint32_t Now() { return platform::CurrentEnv()->TimeGetTime(); }
// The unsigned subtraction stays right when the 32-bit millisecond clock wraps: from 0xFFFFFFF0 to
// 0x10 is 32 ms.
int Elapsed(std::uint32_t since) { return static_cast<int>(Now() - since); }

}  // namespace

std::u16string LanguagePrefix(const TextLineList& languages, int k) {
  if (k == 0) return std::u16string(u"all");
  // k may equal the number of lines: with three lines, 3 is the last language and 4 gives an empty
  // prefix, which IsPlainFileName refuses.
  if (k < 0 || static_cast<std::size_t>(k) > languages.size()) return {};
  return std::u16string(LanguageLineCode(languages.at(static_cast<std::size_t>(k) - 1)));
}

long long LanguageSongCount(const TextLineList& languages, int k, long long total) {
  if (k == 0) {
    if (total > 0) return total;
    long long sum = 0;
    for (std::size_t i = 0; i < languages.size(); ++i) {
      const long long n = LanguageLineSongs(languages.at(i));
      // One unreadable count makes the whole sum unknown. A partial sum would make a matching file
      // set look wrong and set off a rebuild.
      if (n < 0) return -1;
      sum += n;
    }
    // With no lines there is nothing to compare against; a sum of 0 would demand an empty index
    // list.
    return languages.empty() ? -1 : sum;
  }
  if (k < 0 || static_cast<std::size_t>(k) > languages.size()) return -1;
  return LanguageLineSongs(languages.at(static_cast<std::size_t>(k) - 1));
}

bool LoadLanguageFileSet(CCatalogueLists* lists, const std::string& temp_folder, std::u16string_view prefix,
                         long long expected_songs) {
  const std::string name = platform::Utf16ToUtf8(prefix);
  // Without a counts line all ten numbers stay 0. The lists are then not sized ahead, but the load
  // can still succeed.
  LanguageCounts counts{};
  const std::u16string counts_line = FindLanguageCounts(JoinPath(temp_folder, kLanguageCountFileName), prefix);
  if (counts_line.find(u':') != std::u16string::npos) ParseLanguageCounts(counts_line, &counts);

  std::uint32_t start = Now();
  lists->main.Clear();
  Log("Array %d ms\n", Elapsed(start));
  for (RecordRefList* list : {&lists->index, &lists->title, &lists->artist, &lists->album}) list->Clear();
  for (TextLineList* list : {&lists->artistGroups, &lists->albumGroups, &lists->indexJumps, &lists->titleJumps,
                             &lists->artistGroupJumps, &lists->albumGroupJumps}) {
    list->Clear();
  }
  Log("init %d ms\n", Elapsed(start));

  start = Now();
  // The lists are already cleared at this point, so a refused prefix leaves them empty rather than
  // showing the former language.
  if (!IsPlainFileName(name)) {
    Log("Language %s: not a file name, nothing loaded\n", name.c_str());
    Log("load %d ms\n", Elapsed(start));
    return false;
  }
  // Sizes count only when the first number is not 0, as the lists are sized
  // then; each is bounded by what its file holds (index_file_readers.h).
  auto size = [&](int slot) -> std::int64_t {
    // A counts line "chi : 0,12,..." therefore gives 0 for the second slot too, not 12.
    return counts[kCountIndex] == 0 ? 0 : counts[static_cast<std::size_t>(slot)];
  };
  auto file = [&](std::string_view suffix) { return JoinPath(temp_folder, name + std::string(suffix)); };
  bool read = true;
  {
    // The block ends the reader before DropIndex is called on the store it works with. The index
    // file is read first: if the store is empty its text becomes the store's own, and the title,
    // artist and album lines are then matched against those records.
    RecordFileReader records(lists->store);
    // &= does not short-circuit, so the later files are still read after one has failed, and a
    // single failure is enough to make the result false.
    read &= records.Read(file(kIndexSuffix), &lists->index, size(kCountIndex));
    lists->main = lists->index;
    read &= records.Read(file(kTitleSuffix), &lists->title, size(kCountTitle));
    read &= records.Read(file(kArtistSuffix), &lists->artist, size(kCountArtist));
    read &= records.Read(file(kAlbumSuffix), &lists->album, size(kCountAlbum));
  }
  read &= ReadWholeFile(file(kArtistGroupSuffix), &lists->artistGroups, size(kCountArtistGroups));
  read &= ReadWholeFile(file(kAlbumGroupSuffix), &lists->albumGroups, size(kCountAlbumGroups));
  read &= ReadLines(file(kIndexJumpSuffix), &lists->indexJumps, size(kCountIndexJumps));
  read &= ReadLines(file(kTitleJumpSuffix), &lists->titleJumps, size(kCountTitleJumps));
  read &= ReadLines(file(kArtistGroupJumpSuffix), &lists->artistGroupJumps, size(kCountArtistGroupJumps));
  read &= ReadLines(file(kAlbumGroupJumpSuffix), &lists->albumGroupJumps, size(kCountAlbumGroupJumps));
  // The lookup index is only needed while loading.
  lists->store->DropIndex();
  Log("load %d ms\n", Elapsed(start));
  if (!read) {
    Log("Index files of %s in temp/ cannot all be read\n", name.c_str());
    return false;
  }
  const auto songs = static_cast<long long>(lists->index.size());
  // Catches a set that reads without error but belongs to another catalogue. The lists stay
  // filled, so the caller must go by the result and not by their content.
  if (expected_songs >= 0 && songs != expected_songs) {
    Log("Index files of %s in temp/ hold %lld songs, the catalogue %lld\n", name.c_str(), songs, expected_songs);
    return false;
  }
  return true;
}

void ShowLoadedLanguage(CSongCatalogue& catalogue, ICatalogueHost& host, int k) {
  // Taken before m_activeListState becomes 0 below, since the reset applies to the page that is
  // active on entry.
  CListState& state = catalogue.ActiveListState();
  // Scroll position and group number refer to the former list and would point to the wrong songs
  // in the new one, or past its end. Page modes below kPageNumbers, and from kPageQueue on, keep
  // their state.
  if (host.ListPanelVisible() && state.m_pageMode >= kPageNumbers && state.m_pageMode < kPageQueue) {
    state.m_groupText.clear();
    state.m_baseOffset = 0;
    state.m_lastDrawn = -1;
    // A state without a list or without letter groups counts 0 entries.
    state.m_lineCount = state.m_list ? state.m_list->GetSize() : 0;
    state.m_savedPosition = 0;
    state.m_currentGroup = 0;
    state.m_groupCount = state.m_letterGroups ? state.m_letterGroups->GetSize() : 0;
    host.SetListRange(state.m_lineCount, 0);
  }
  catalogue.m_activeListState = 0;
  host.RefreshPanel();
  catalogue.m_selectedLanguage = k;
  // The picker may have fewer entries than the language list: with four entries only 0 to 3 can be
  // selected, while m_selectedLanguage takes k regardless.
  if (host.LanguageChoiceCount() > k) host.SelectLanguageChoice(k);
}

void SongListLanguageChanged(CSongCatalogue& catalogue, ICatalogueHost& host, int k) {
  Log("SongListLanguageChanged() %d\n", catalogue.m_selectedLanguage);
  // Comes before the checks, so the readings also go off when the current language is chosen again
  // or a build is running.
  host.TurnReadingsOff();
  if (k == catalogue.m_selectedLanguage) return;
  // The selected language is left unchanged here, so the same choice is not taken for the current
  // one when it is made again after the build.
  if (catalogue.m_building.load()) {
    Log("SongListLanguageChanged(%d) ignored: an index build is running\n", k);
    return;
  }
  if (k >= 0 && static_cast<std::size_t>(k) <= catalogue.m_lists.languages.size()) {
    const TextLineList& languages = catalogue.m_lists.languages;
    const std::u16string prefix = LanguagePrefix(languages, k);
    // The player's total covers the whole catalogue, so it is asked for only with k = 0; a single
    // language is measured by its own line.
    const long long expected = LanguageSongCount(languages, k, k == 0 ? host.ListTotal() : 0);
    // Taken before the files are read: if one changes its size during the load, the stamp kept
    // with the lists no longer matches at the next return and the files are read again.
    const LanguageFileSetStamp stamp = StampLanguageFileSet(catalogue.m_tempFolder, prefix);
    CLanguageSetCache& kept = catalogue.m_loadedSets;
    const std::uint32_t start = Now();
    // Must come before Restore, which swaps the live lists into the entry it erases; the lists of
    // the language being left would be lost with it.
    kept.Leave(&catalogue.m_lists);
    if (kept.Restore(prefix, stamp, expected, &catalogue.m_lists)) {
      // Its files are the ones its lists were loaded from: the same lists.
      Log("Array %d ms\n", 0);
      Log("init %d ms\n", 0);
      Log("load %d ms\n", Elapsed(start));
      Log("Language %s: its lists as last loaded, its files unchanged\n", platform::Utf16ToUtf8(prefix).c_str());
    } else if (!LoadLanguageFileSet(&catalogue.m_lists, catalogue.m_tempFolder, prefix, expected)) {
      // What a failed load left behind must not pass for a loaded set, or the next Leave would
      // keep it.
      kept.Forget();
      Log("The index files in temp/ do not agree with the catalogue: rebuilding them from it\n");
      // Set before the host is called, so that the rebuild finds k selected. The return skips
      // ShowLoadedLanguage, which would display the rejected lists.
      catalogue.m_selectedLanguage = k;
      host.RebuildIndexFiles();
      return;
    } else {
      kept.Loaded(prefix, stamp);
    }
  }
  ShowLoadedLanguage(catalogue, host, k);
}
