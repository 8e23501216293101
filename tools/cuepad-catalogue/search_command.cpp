// cuepad-catalogue search SOURCE KEYWORD [--page-mode|--page N] [--group LINE]
//     [--input-language L] [--converts] [--index-mode N] [--tables DIR]
//
// The client's song search from the command line: SOURCE is a build folder
// (made by `cuepad-catalogue build`, whose "all" file set is loaded) or a
// playlist file (built first into a scratch folder that is removed after).
// The page is set up as the client sets it up, the search runs as the client
// runs it, and the results are printed one per line.
#include <cstdio>
#include <string>
#include <vector>

#include "base/folders.h"
#include "catalogue/catalogue_host.h"
#include "catalogue/catalogue_pages.h"
#include "catalogue/index_builder.h"
#include "catalogue/index_files.h"
#include "catalogue/index_mode.h"
#include "catalogue/language_switch.h"
#include "catalogue/phonetic_tables.h"
#include "catalogue/quiet_search_panel.h"
#include "catalogue/song_search.h"
#include "catalogue/song_search_index.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "tools/cuepad-catalogue/subcommand.h"

namespace cuepad_catalogue {

namespace {

// Runs one song search without a window and prints the matches. RunSearch checks the arguments,
// loads the phonetic tables, and has LoadSource fill a CSongCatalogue from a build folder or from
// a playlist built on the spot. It then sets up the page, because the search works on the list
// that the active list state points to. SongListFind leaves its results in a quiet panel, from
// which they are printed. Notes go to stderr, so stdout holds only result lines.
constexpr std::string_view kScratchPrefix = "cuepad-catalogue-search.";
constexpr int kMaxScratchTries = 1000;

// The host the page set-ups talk to: only the scroll bar matters here.
class ToolHost : public ICatalogueHost {
 public:
  // Calls that would change a window do nothing here.
  void EnableBrowsing(bool) override {}
  void ResetLanguageChoices() override {}
  void AddLanguageChoice(std::u16string_view, int) override {}
  int LanguageChoiceCount() override { return 0; }
  void SelectLanguageChoice(int) override {}
  void SetIndexCaption(std::u16string_view) override {}
  void SetTitleText(std::u16string_view) override {}
  void SetListRange(int, int) override {}
  // Reports the list panel as visible, as it would be when a user searches.
  bool ListPanelVisible() override { return true; }
  void TurnReadingsOff() override {}
  void RefreshPanel() override {}
  void EmptyRowLists() override {}
  // Null and empty answers stand for a client without search results or a queue.
  const LineList* SearchResultList() override { return nullptr; }
  const LineList* QueueList() override { return nullptr; }
  void ClearQueueRefreshFlag() override {}
  std::string LanguageListName() override { return {}; }
  long long ListTotal() override { return 0; }
  void SetHighestSongNumber(std::int64_t) override {}
  void RequestQueue() override {}
  void HideWaitWindow() override {}
  void SyncFavouritesLanguage(int) override {}
  void ShowQueue() override {}
};

// The spelling must match exactly. "chinese" means the same as zh-TW, and "other" the same as en.
// On false, id is left alone.
bool ParseInputLanguage(const std::string& text, std::uint32_t* id) {
  if (text == "chinese" || text == "zh-TW") {
    *id = kLangIdChineseTaiwan;
  } else if (text == "zh-CN") {
    *id = kLangIdChineseChina;
  } else if (text == "other" || text == "en") {
    *id = kLangIdEnglishUs;
  } else {
    return false;
  }
  return true;
}

// A fresh folder of our own for a build; empty when none could be made.
std::string MakeScratchFolder() {
  platform::Env* env = platform::CurrentEnv();
  const std::string base = UserTempFolder();
  // Taken once, so only the counter changes between tries: a stamp of 5000 gives
  // cuepad-catalogue-search.5000-0, then 5000-1.
  const std::uint32_t stamp = env->TimeGetTime();
  for (int n = 0; n < kMaxScratchTries; ++n) {
    const std::string path =
        JoinPath(base, std::string(kScratchPrefix) + std::to_string(stamp) + "-" + std::to_string(n));
    // A name already taken is passed over, because LoadSource later deletes the whole folder it
    // gets from here.
    if (env->Exists(path)) continue;
    if (env->CreateFolder(path)) return path;
  }
  // Reached after 1000 tries, for instance when the temp folder cannot be written to.
  return {};
}

// Loads SOURCE into the catalogue. False after an error message.
bool LoadSource(const Subcommand& self, const std::string& source, int index_mode, CSongCatalogue* catalogue,
                int* exit_code) {
  platform::Env* env = platform::CurrentEnv();
  // The kind of SOURCE decides: a folder is taken as a finished build, anything else as a playlist
  // file.
  if (env->IsFolder(source)) {
    // The same mark of a build that the build command looks for before it empties a folder.
    if (!env->Exists(JoinPath(source, kLanguageCountFileName))) {
      *exit_code = Failure(self, source + " is not a build folder: it has no LanguageCount.txt");
      return false;
    }
    LoadLanguageFileSet(&catalogue->m_lists, source, u"all");
    // Loading the file set is not told the index mode, so the key codes and the caption are set
    // from it here. The mode should be the one the folder was built with.
    const IndexModeSetting setting = IndexModeSettings(index_mode);
    catalogue->m_lists.indexKeyCode = setting.index_key_code;
    catalogue->m_lists.albumKeyCode = setting.album_key_code;
    catalogue->m_lists.indexCaption = setting.caption;
    return true;
  }
  PlaylistContents contents;
  if (!ReadPlaylistOrReport(self, source, &contents)) {
    *exit_code = kExitFailure;
    return false;
  }
  // Made only after the playlist has been read, so a bad playlist leaves no folder behind.
  const std::string scratch = MakeScratchFolder();
  if (scratch.empty()) {
    *exit_code = Failure(self, "cannot make a scratch folder in " + UserTempFolder());
    return false;
  }
  IndexBuildInputs in;
  in.catalogue_path = source;
  in.temp_folder = scratch;
  in.crc_source_path = source;
  in.list_total = static_cast<long long>(contents.records.size());
  in.index_mode = index_mode;
  IndexBuildOutcome out;
  RunIndexBuild(in, &out);
  // The lists are already in memory in out.lists, so the files are no longer needed.
  env->DeleteFolderTree(scratch, true);
  catalogue->m_lists = std::move(out.lists);
  return true;
}

// The arguments, apart from the keyword, are checked before anything is loaded, since loading a
// playlist means a full index build. Without options it searches the titles page, with index mode
// 0 and English input.
int RunSearch(const Subcommand& self, const ParsedArgs& args) {
  if (args.operands.size() != 2) return UsageError(self, "expected SOURCE and KEYWORD");
  unsigned long long value = 0;
  int page_mode = kPageTitles, index_mode = 0;
  // Both names set the same value, so giving both is refused rather than letting one win silently.
  if (args.values.count("--page-mode") && args.values.count("--page")) {
    return UsageError(self, "--page is another name of --page-mode: give one");
  }
  for (const char* name : {"--page-mode", "--page"}) {
    if (auto it = args.values.find(name); it != args.values.end()) {
      // kPageAlbums is the highest page number, 5, and so serves as the upper bound.
      if (!ParseUnsigned(it->second, kPageAlbums, &value)) return UsageError(self, "--page-mode takes 0 to 5");
      page_mode = static_cast<int>(value);
    }
  }
  if (auto it = args.values.find("--index-mode"); it != args.values.end()) {
    if (!ParseUnsigned(it->second, kIndexModeCount - 1, &value)) return UsageError(self, "--index-mode takes 0 to 6");
    index_mode = static_cast<int>(value);
  }
  std::uint32_t input_language = kLangIdEnglishUs;
  if (auto it = args.values.find("--input-language"); it != args.values.end()) {
    if (!ParseInputLanguage(it->second, &input_language)) {
      return UsageError(self, "--input-language takes chinese, other, zh-TW, zh-CN or en");
    }
  }
  // Only pages 2 and 4 list the songs of one artist or album; on any other page a group line would
  // have no effect.
  const bool has_group = args.values.count("--group") != 0;
  if (has_group && page_mode != kPageArtistSongs && page_mode != kPageAlbumSongs) {
    return UsageError(self, "--group goes with --page-mode 2 or 4");
  }

  CPhoneticTables tables;
  const auto tables_it = args.values.find("--tables");
  const std::string tables_dir = tables_it != args.values.end() ? tables_it->second : DataFolder();
  // Only a note: the search goes on with whatever tables were loaded.
  if (!LoadPhoneticTables(tables, JoinPath(tables_dir, kDictZiFileName), JoinPath(tables_dir, kCjstFileName))) {
    std::fprintf(stderr, "%s %s: phonetic tables not (all) found in %s\n", kProgramName.data(), self.name.data(),
                 tables_dir.c_str());
  }

  CSongCatalogue catalogue;
  int exit_code = kExitOk;
  if (!LoadSource(self, args.operands[0], index_mode, &catalogue, &exit_code)) return exit_code;

  ToolHost host;
  bool shown = false;
  // Pages 2 and 4 need a group to be set up the usual way, so they are handled apart from the
  // other four.
  if (page_mode == kPageArtistSongs || page_mode == kPageAlbumSongs) {
    const GroupKind kind = page_mode == kPageArtistSongs ? GroupKind::kArtist : GroupKind::kAlbum;
    if (has_group) {
      shown = SetUpGroupSongs(catalogue, host, platform::Utf8ToUtf16(args.values.at("--group")), kind);
    } else {
      // No group: the whole artist or album list.
      CListState& state = catalogue.ActiveListState();
      state.m_pageMode = page_mode;
      state.m_list = kind == GroupKind::kArtist ? &catalogue.m_lists.artist : &catalogue.m_lists.album;
      // The line count must match the list just assigned, as the state keeps the two side by side.
      state.m_lineCount = state.m_list->GetSize();
      shown = !state.m_list->empty();
    }
  } else {
    shown = SetUpListPage(catalogue, host, page_mode);
  }
  // An empty page is not an error: the note goes to stderr, nothing is printed and the exit status
  // is 0.
  if (!shown) {
    std::fprintf(stderr, "%s %s: the page's list is empty\n", kProgramName.data(), self.name.data());
    return kExitOk;
  }

  CQuietSearchPanel panel;
  CSongSearchIndex index;
  SongSearchSettings settings;
  // The settings hold only the addresses of tables and index, so both must live until SongListFind
  // has returned.
  settings.tables = &tables;
  settings.input_language = input_language;
  // Only --converts sets this; without it the search runs as for a player that does not convert.
  settings.player_converts = args.flags.count("--converts") != 0;
  settings.index = &index;
  SongListFind(catalogue, panel, settings, platform::Utf8ToUtf16(args.operands[1]), "TOOL");
  // An empty keyword ends the search instead of matching everything. It gets a note on stderr and
  // still exits with 0.
  if (panel.Ended()) {
    std::fprintf(stderr, "%s %s: an empty keyword ends the search\n", kProgramName.data(), self.name.data());
  }
  LineWriter out;
  for (const std::u16string& line : panel.SearchResults().lines) out.Line(line);
  if (!out.Finish()) return Failure(self, "cannot write to standard output");
  return kExitOk;
}

}  // namespace

// --page and --page-mode are both listed as options with a value, so that RunSearch can see when
// both are given.
const Subcommand kSearchCommand = {
    "search",
    "SOURCE KEYWORD [--page-mode|--page N] [--group LINE] [--input-language L] [--converts] [--index-mode N] [--tables "
    "DIR]",
    "run the client's song search on a build folder or a playlist and print the results",
    "SOURCE is a folder made by 'build' (its \"all\" file set is loaded) or a playlist\n"
    "file (built first in a scratch folder). KEYWORD is what the search box holds:\n"
    "the typed part, optionally '|' and the phonetic part (pinyin with ' between\n"
    "syllables, or Bopomofo).\n"
    "  --page-mode N       0 numbers, 1 titles (default), 2 an artist's songs,\n"
    "                      3 artists, 4 an album's songs, 5 albums (--page N alike)\n"
    "  --group LINE        with 2 or 4: the group line, e.g. '(12)|Some Artist|340'\n"
    "  --input-language L  chinese (zh-TW), zh-CN, or other (en, the default); only a\n"
    "                      Chinese one reads the phonetic part as phonetic\n"
    "  --converts          the player converts: Chinese songs match by field 9\n"
    "  --index-mode N      the setting Album (0-6) the lists are built or read with\n"
    "  --tables DIR        where dict-zi.js and cjst.js are (default: the data folder)\n"
    "At most 1000 results, in list order, one record (or group line) per line.\n",
    RunSearch,
    {"--page-mode", "--page", "--group", "--input-language", "--index-mode", "--tables"},
    {"--converts"},
};

}  // namespace cuepad_catalogue
