#include "catalogue/index_builder.h"

#include <atomic>
#include <mutex>

#include "base/folders.h"
#include "base/log.h"
#include "base/work_threads.h"
#include "catalogue/index_file_readers.h"
#include "catalogue/index_files.h"
#include "catalogue/index_mode.h"
#include "catalogue/jump_table.h"
#include "catalogue/language_list.h"
#include "catalogue/language_set_cache.h"
#include "catalogue/language_switch.h"
#include "catalogue/language_tables.h"
#include "catalogue/playlist.h"
#include "catalogue/record_groups.h"
#include "catalogue/record_key_cache.h"
#include "catalogue/song_record.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

using song_record::kKeyArtist;
using song_record::kKeyNumber;
using song_record::kKeyTitle;

// Writes the index files of one build and keeps "LanguageCount.txt" up to date
// as sets are done. Sets are built at once on several threads; their counts
// lines keep the order of building (languages in list order, then "all"): a
// set's line goes in once every set before it is in.
class FileSetWriter {
 public:
  FileSetWriter(const std::string& folder, IndexBuildOutcome* out) : folder_(folder), out_(out) {}

  // Thread-safe.
  void Write(const std::string& prefix, std::string_view suffix, const LineList& lines) {
    const std::string path = JoinPath(folder_, prefix + std::string(suffix));
    if (!WriteLinesFile(path, lines)) Failed(path);
  }

  // The counts lines to come, one per set in order.
  void ExpectSets(std::size_t sets) {
    std::lock_guard<std::mutex> lock(mu_);
    pending_.assign(sets, std::u16string());
    done_.assign(sets, false);
    next_ = 0;
  }

  // Set number `set` is done (thread-safe).
  void SetDone(std::size_t set, std::u16string_view prefix, const LanguageCounts& counts) {
    std::lock_guard<std::mutex> lock(mu_);
    if (set >= pending_.size()) return;
    pending_[set] = FormatLanguageCountsLine(prefix, counts);
    pending_[set] += u"\r\n";
    done_[set] = true;
    if (set != next_) return;
    while (next_ < done_.size() && done_[next_]) counts_text_ += pending_[next_++];
    const std::string path = JoinPath(folder_, kLanguageCountFileName);
    if (!WriteAnsiFile(path, counts_text_)) FailedLocked(path);
  }

  void WriteLanguageList(const std::string& name, const LineList& lines) {
    const std::string path = JoinPath(folder_, name);
    if (!WriteLinesFile(path, lines)) Failed(path);
  }

 private:
  void Failed(const std::string& path) {
    std::lock_guard<std::mutex> lock(mu_);
    FailedLocked(path);
  }
  void FailedLocked(const std::string& path) {
    Log("Index file %s could not be written\n", path.c_str());
    out_->write_failures.push_back(path);
  }

  std::string folder_;
  IndexBuildOutcome* out_;
  std::mutex mu_;
  std::u16string counts_text_;
  std::vector<std::u16string> pending_;
  std::vector<bool> done_;
  std::size_t next_ = 0;
};

// The line of the language list each raw record belongs to, from each
// record's mapped code.
std::vector<std::uint32_t> LanguageLines(const CCatalogueLists& lists, const std::vector<std::u16string_view>& codes) {
  std::vector<std::uint32_t> line_of(lists.raw.size(), UINT32_MAX);
  std::u16string_view last;
  std::uint32_t last_line = UINT32_MAX;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::u16string_view code = codes[i];
    if (code != last || last_line == UINT32_MAX) {
      last_line = UINT32_MAX;
      for (std::size_t l = 0; l < lists.languages.size(); ++l) {
        if (LanguageLineCode(lists.languages.at(l)) == code) {
          last_line = static_cast<std::uint32_t>(l);
          break;
        }
      }
      last = code;
    }
    line_of[i] = last_line;
  }
  return line_of;
}

// The records of raw on language line `line`, in raw order.
void TakeLanguage(const RecordRefList& raw, const std::vector<std::uint32_t>& line_of, std::size_t line,
                  RecordRefList* out) {
  out->SetStore(raw.store());
  out->Clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (line_of[i] == line) out->ids().push_back(raw.ids()[i]);
  }
}

// Artist or album groups and the initials jump table of a record list,
// through the build's key cache (the same lines as BuildRecordGroups and
// BuildJumpTable give).
void Groups(RecordRefList* list, GroupKind kind, int album_key_code, RecordKeyCache* cache, TextLineList* groups) {
  if (!cache->BuildGroups(list, kind, album_key_code, groups)) BuildRecordGroups(list, kind, album_key_code, groups);
}

void TitleJumps(const RecordRefList& list, RecordKeyCache* cache, TextLineList* target) {
  if (!cache->BuildInitialsJumpTable(list, target)) {
    BuildJumpTable(list, JumpTableMode::kInitials, 0, list.size(), 0, target);
  }
}

// One language's file set, from its records in raw order.
LanguageCounts WriteLanguageFileSet(const std::string& prefix, RecordRefList s, int index_key_code, int album_key_code,
                                    const std::shared_ptr<RecordKeyCache>& cache, FileSetWriter* writer) {
  LanguageCounts counts{};
  s.SetKeyCache(cache);
  TextLineList lines;
  s.Sort(kKeyNumber, true);
  writer->Write(prefix, kIndexSuffix, s);
  BuildJumpTable(s, JumpTableMode::kIndex, 0, s.size(), index_key_code, &lines);
  writer->Write(prefix, kIndexJumpSuffix, lines);
  counts[kCountIndex] = static_cast<std::int64_t>(s.size());
  counts[kCountIndexJumps] = static_cast<std::int64_t>(lines.size());

  s.Sort(kKeyTitle, true);
  writer->Write(prefix, kTitleSuffix, s);
  lines.Clear();
  TitleJumps(s, cache.get(), &lines);
  writer->Write(prefix, kTitleJumpSuffix, lines);
  counts[kCountTitle] = static_cast<std::int64_t>(s.size());
  counts[kCountTitleJumps] = static_cast<std::int64_t>(lines.size());

  TextLineList groups;
  s.Sort(kKeyArtist, true);
  Groups(&s, GroupKind::kArtist, album_key_code, cache.get(), &groups);
  writer->Write(prefix, kArtistGroupSuffix, groups);
  writer->Write(prefix, kArtistSuffix, s);
  lines.Clear();
  BuildJumpTable(groups, JumpTableMode::kInitials, 0, groups.size(), index_key_code, &lines);
  writer->Write(prefix, kArtistGroupJumpSuffix, lines);
  counts[kCountArtistGroups] = static_cast<std::int64_t>(groups.size());
  counts[kCountArtist] = static_cast<std::int64_t>(s.size());
  counts[kCountArtistGroupJumps] = static_cast<std::int64_t>(lines.size());

  groups.Clear();
  s.Sort(album_key_code, true);
  Groups(&s, GroupKind::kAlbum, album_key_code, cache.get(), &groups);
  writer->Write(prefix, kAlbumGroupSuffix, groups);
  writer->Write(prefix, kAlbumSuffix, s);
  lines.Clear();
  BuildJumpTable(groups, JumpTableMode::kInitials, 0, groups.size(), index_key_code, &lines);
  writer->Write(prefix, kAlbumGroupJumpSuffix, lines);
  counts[kCountAlbumGroups] = static_cast<std::int64_t>(groups.size());
  counts[kCountAlbum] = static_cast<std::int64_t>(s.size());
  counts[kCountAlbumGroupJumps] = static_cast<std::int64_t>(lines.size());
  return counts;
}

// A list ordered by key: the main list as the index orders it, sorted by
// key; in a multi-language build grouped by language in the order of the
// language list, each language sorted on its own from playlist order.
void OrderedList(const CCatalogueLists& lists, const std::vector<std::uint32_t>& line_of, bool multi_language,
                 int key_code, const std::shared_ptr<RecordKeyCache>& cache, RecordRefList* out) {
  out->SetStore(lists.store);
  out->SetKeyCache(cache);
  if (!multi_language) {
    // The index's sort is made here again, so that this list need not wait
    // for the index to be done.
    out->ids() = lists.main.ids();
    out->Sort(lists.indexKeyCode, true);
    out->Sort(key_code, true);
    return;
  }
  out->Clear();
  out->ids().reserve(lists.main.size());
  RecordRefList part;
  part.SetKeyCache(cache);
  for (std::size_t i = 0; i < lists.languages.size(); ++i) {
    TakeLanguage(lists.raw, line_of, i, &part);
    part.Sort(key_code, true);
    out->ids().insert(out->ids().end(), part.ids().begin(), part.ids().end());
  }
}

// The "all" set: its index, title, artist and album lists are made and
// written at once on several threads (four parts, run by RunAllPart). Its
// counts are given when the last part is done.
enum class AllPart { kTitle, kArtist, kAlbum, kIndex };
constexpr std::size_t kAllParts = 4;

// The artist or album list of "all", its groups and their jump table, and
// their files.
struct GroupedList {
  RecordRefList* list;
  TextLineList* groups;
  TextLineList* group_jumps;
  std::string_view list_suffix, groups_suffix, group_jumps_suffix;
};

void GroupedAllList(CCatalogueLists& lists, const std::vector<std::uint32_t>& line_of, bool multi_language,
                    int key_code, GroupKind kind, const std::shared_ptr<RecordKeyCache>& cache, GroupedList out,
                    FileSetWriter* writer) {
  const std::string prefix(kAllPrefix);
  OrderedList(lists, line_of, multi_language, key_code, cache, out.list);
  Groups(out.list, kind, lists.albumKeyCode, cache.get(), out.groups);
  BuildJumpTable(*out.groups, JumpTableMode::kInitials, 0, out.groups->size(), 0, out.group_jumps);
  writer->Write(prefix, out.groups_suffix, *out.groups);
  writer->Write(prefix, out.group_jumps_suffix, *out.group_jumps);
  writer->Write(prefix, out.list_suffix, *out.list);
}

void RunAllPart(AllPart part, CCatalogueLists& lists, const std::vector<std::uint32_t>& line_of, bool multi_language,
                const std::shared_ptr<RecordKeyCache>& cache, FileSetWriter* writer) {
  const std::string prefix(kAllPrefix);
  const std::size_t n = lists.main.size();
  switch (part) {
    case AllPart::kIndex:
      lists.index.SetStore(lists.store);
      lists.index.SetKeyCache(cache);
      lists.index.ids() = lists.main.ids();
      lists.index.Sort(lists.indexKeyCode, true);
      BuildJumpTable(lists.index, JumpTableMode::kIndex, 0, n, lists.indexKeyCode, &lists.indexJumps);
      writer->Write(prefix, kIndexSuffix, lists.index);
      writer->Write(prefix, kIndexJumpSuffix, lists.indexJumps);
      break;
    case AllPart::kTitle:
      OrderedList(lists, line_of, multi_language, kKeyTitle, cache, &lists.title);
      TitleJumps(lists.title, cache.get(), &lists.titleJumps);
      writer->Write(prefix, kTitleSuffix, lists.title);
      writer->Write(prefix, kTitleJumpSuffix, lists.titleJumps);
      break;
    case AllPart::kArtist:
      GroupedAllList(lists, line_of, multi_language, kKeyArtist, GroupKind::kArtist, cache,
                     {&lists.artist, &lists.artistGroups, &lists.artistGroupJumps, kArtistSuffix, kArtistGroupSuffix,
                      kArtistGroupJumpSuffix},
                     writer);
      break;
    case AllPart::kAlbum:
      GroupedAllList(lists, line_of, false, lists.albumKeyCode, GroupKind::kAlbum, cache,
                     {&lists.album, &lists.albumGroups, &lists.albumGroupJumps, kAlbumSuffix, kAlbumGroupSuffix,
                      kAlbumGroupJumpSuffix},
                     writer);
      break;
  }
}

LanguageCounts AllSetCounts(const CCatalogueLists& lists) {
  LanguageCounts counts{};
  counts[kCountIndex] = static_cast<std::int64_t>(lists.index.size());
  counts[kCountIndexJumps] = static_cast<std::int64_t>(lists.indexJumps.size());
  counts[kCountTitle] = static_cast<std::int64_t>(lists.title.size());
  counts[kCountTitleJumps] = static_cast<std::int64_t>(lists.titleJumps.size());
  counts[kCountArtistGroups] = static_cast<std::int64_t>(lists.artistGroups.size());
  counts[kCountArtist] = static_cast<std::int64_t>(lists.artist.size());
  counts[kCountArtistGroupJumps] = static_cast<std::int64_t>(lists.artistGroupJumps.size());
  counts[kCountAlbumGroups] = static_cast<std::int64_t>(lists.albumGroups.size());
  counts[kCountAlbum] = static_cast<std::int64_t>(lists.album.size());
  counts[kCountAlbumGroupJumps] = static_cast<std::int64_t>(lists.albumGroupJumps.size());
  return counts;
}

void ApplyIndexMode(CCatalogueLists& lists, int mode) {
  lists.indexKeyCode = kResetIndexKeyCode;
  lists.albumKeyCode = kResetAlbumKeyCode;
  lists.indexCaption = kResetIndexCaption;
  const IndexModeSetting setting = IndexModeSettings(mode);
  lists.indexKeyCode = setting.index_key_code;
  lists.albumKeyCode = setting.album_key_code;
  lists.indexCaption = setting.caption;
}

void AddPickerItems(const IndexBuildInputs& in, IndexBuildOutcome* out) {
  for (std::size_t i = 0; i < out->lists.languages.size(); ++i) {
    const std::u16string_view code = LanguageLineCode(out->lists.languages.at(i));
    out->picker_items.emplace_back(LanguageName(in.language_table_path, code), static_cast<int>(i) + 1);
  }
}

// The song number a record starts with (0 for none).
long long RecordSongNumber(std::u16string_view record) {
  long long n = 0;
  for (char16_t c : record) {
    if (c < u'0' || c > u'9' || n > (1LL << 40)) break;
    n = n * 10 + (c - u'0');
  }
  return n;
}

bool SortedBySongNumber(const RecordRefList& list) {
  long long last = -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const long long n = RecordSongNumber(list.at(i));
    if (n < last) return false;
    last = n;
  }
  return true;
}

// The fast path: the player's language list and file sets. False when they
// are not there (the full build follows).
bool LoadDeliveredFiles(const IndexBuildInputs& in, IndexBuildOutcome* out) {
  if (in.language_list_name.empty()) return false;
  // The name comes from the player's build.txt: only a file of the temp folder.
  if (!IsPlainFileName(in.language_list_name)) {
    Log("Language list name %s is not a file name; building\n", in.language_list_name.c_str());
    return false;
  }
  const std::string path = JoinPath(in.temp_folder, in.language_list_name);
  if (!platform::CurrentEnv()->Exists(path)) return false;
  std::vector<std::u16string> lines;
  ReadTrimmedLines(path, &lines);
  if (lines.empty()) return false;
  CCatalogueLists& lists = out->lists;
  for (const std::u16string& line : lines) lists.languages.Add(line);
  AddPickerItems(in, out);
  ApplyIndexMode(lists, in.index_mode);
  // As the language change the view makes, from no language (-1) to ALL.
  Log("SongListLanguageChanged() %d\n", -1);
  if (!LoadLanguageFileSet(&lists, in.temp_folder, u"all", LanguageSongCount(lists.languages, 0, in.list_total))) {
    // Files left from another catalogue, or cut short: built anew from it.
    Log("The index files in temp/ do not agree with the catalogue: rebuilding them from %s\n",
        in.catalogue_path.c_str());
    out->picker_items.clear();
    return false;
  }
  // The "all" index is in the order of the index key: by song number unless
  // the player's index mode orders it by something else.
  lists.songs.ids() = lists.main.ids();
  if (!SortedBySongNumber(lists.songs)) lists.songs.Sort(kKeyNumber, true);
  out->fast_path = true;
  return true;
}

}  // namespace

std::string NormaliseCataloguePath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    out.push_back(path[i]);
    if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/') ++i;
  }
  return out;
}

void RunIndexBuild(const IndexBuildInputs& in, IndexBuildOutcome* out) {
  platform::Env* env = platform::CurrentEnv();
  out->ran = true;
  CCatalogueLists& lists = out->lists;
  lists.Clear();
  const std::string list_file_name = LanguageListFileName(ZipCrc32OfFile(in.crc_source_path), in.list_total);
  if (LoadDeliveredFiles(in, out)) return;

  // Full build.
  lists.Clear();
  out->picker_items.clear();
  // The last build's files are removed while the playlist is read, unless
  // the playlist lies in the temp folder itself.
  auto empty_temp_folder = [&] {
    if (!env->DeleteFolderTree(in.temp_folder, false)) Log("Temp folder %s not emptied\n", in.temp_folder.c_str());
    if (!env->CreateFolder(in.temp_folder)) Log("Temp folder %s cannot be created\n", in.temp_folder.c_str());
  };
  auto read_playlist = [&] {
    ReadPlaylistRecords(
        in.catalogue_path,
        [&lists](std::u16string_view record) { lists.raw.ids().push_back(lists.store->Add(record)); },
        &lists.highestSongNumber);
  };
  const std::string temp_prefix = NormaliseCataloguePath(in.temp_folder + "/");
  if (NormaliseCataloguePath(in.catalogue_path).starts_with(temp_prefix)) {
    empty_temp_folder();
    read_playlist();
  } else {
    ParallelFor(2, [&](std::size_t task) { task == 0 ? empty_temp_folder() : read_playlist(); });
  }
  FileSetWriter writer(in.temp_folder, out);
  std::vector<std::uint32_t> line_of;
  // Every sort of this build ranks its keys once (record_key_cache.h); the
  // lists handed over keep no link to the cache.
  auto cache = std::make_shared<RecordKeyCache>(lists.store);
  struct DropCache {
    CCatalogueLists& lists;
    ~DropCache() {
      for (RecordRefList* list :
           {&lists.raw, &lists.main, &lists.songs, &lists.index, &lists.title, &lists.artist, &lists.album}) {
        list->SetKeyCache(nullptr);
      }
    }
  } drop_cache{lists};
  lists.main.SetKeyCache(cache);

  if (!lists.raw.empty()) {
    // Each record's code is found once (records stay in the store for the
    // whole build, so the views hold); meanwhile another thread finds where
    // the fields of each record lie, for the keys of the sorts.
    ParallelFor(2, [&](std::size_t task) {
      if (task == 1) {
        cache->PrepareFields();
        return;
      }
      const std::vector<std::u16string_view> codes = MappedLanguageCodes(lists.raw);
      MakeLanguageListFromCodes(codes, &lists.languages);
      line_of = LanguageLines(lists, codes);
    });
    if (lists.languages.size() >= 2) AddPickerItems(in, out);
  }

  const int k = in.selected_language;
  bool multi_language = false;
  if (k != 0) {
    out->select_language = true;
    if (k > 0 && static_cast<std::size_t>(k) <= lists.languages.size()) {
      TakeLanguage(lists.raw, line_of, static_cast<std::size_t>(k) - 1, &lists.main);
    }
  } else {
    lists.main.ids() = lists.raw.ids();
    multi_language = lists.languages.size() >= 2;
  }
  ApplyIndexMode(lists, in.index_mode);

  // The sets to write: each language with a code that is a plain file name
  // (a code comes from the playlist: one that could name a file elsewhere,
  // "../", gets no file set), then "all" when the main list has records.
  struct LanguageSet {
    std::size_t line;
    std::string prefix;
  };
  std::vector<LanguageSet> language_sets;
  for (std::size_t i = 0; i < lists.languages.size(); ++i) {
    std::string prefix = platform::Utf16ToUtf8(LanguageLineCode(lists.languages.at(i)));
    if (!IsPlainFileName(prefix)) {
      Log("Language %s: not a file name, no index files\n", prefix.c_str());
      continue;
    }
    language_sets.push_back(LanguageSet{i, std::move(prefix)});
  }
  const bool all_set = !lists.main.empty();
  writer.ExpectSets(language_sets.size() + (all_set ? 1 : 0));

  // Keys for every sort of the build, found at once.
  const int key_codes[] = {kKeyNumber,         kKeyTitle,         kKeyArtist, in.previous_album_key_code,
                           lists.indexKeyCode, lists.albumKeyCode};
  const int album_key_codes[] = {in.previous_album_key_code, lists.albumKeyCode};
  if (!lists.raw.empty()) cache->Prepare(key_codes, album_key_codes);

  // The four parts of "all" first (the longest), then the languages.
  const std::size_t all_parts = all_set ? kAllParts : 0;
  std::atomic<std::size_t> all_parts_left{all_parts};
  ParallelFor(all_parts + language_sets.size(), [&](std::size_t task) {
    if (task < all_parts) {
      RunAllPart(static_cast<AllPart>(task), lists, line_of, multi_language, cache, &writer);
      if (all_parts_left.fetch_sub(1) == 1) writer.SetDone(language_sets.size(), u"all", AllSetCounts(lists));
      return;
    }
    const LanguageSet& set = language_sets[task - all_parts];
    RecordRefList s;
    TakeLanguage(lists.raw, line_of, set.line, &s);
    const LanguageCounts counts = WriteLanguageFileSet(set.prefix, std::move(s), in.previous_index_key_code,
                                                       in.previous_album_key_code, cache, &writer);
    writer.SetDone(task - all_parts, platform::Utf8ToUtf16(set.prefix), counts);
  });

  // Every song by number: the main list itself when it holds every language.
  auto every_song = [&] {
    if (k == 0) {
      lists.songs.ids() = lists.main.ids();
      return;
    }
    lists.songs.SetKeyCache(cache);
    lists.songs.ids() = lists.raw.ids();
    lists.songs.Sort(kKeyNumber, true);
  };
  if (!all_set) {
    every_song();
    return;
  }
  out->all_set_written = true;
  writer.WriteLanguageList(list_file_name, lists.languages);
  // The main list ends by song number, from the order of the index.
  lists.main.ids() = lists.index.ids();
  lists.main.Sort(kKeyNumber, true);
  every_song();
}

// --- CIndexBuilder ----------------------------------------------------------------

CIndexBuilder::CIndexBuilder(CSongCatalogue* catalogue, ICatalogueHost* host, IWindowThreadPost* post)
    : catalogue_(catalogue), host_(host), post_(post) {}

CIndexBuilder::~CIndexBuilder() { Stop(); }

void CIndexBuilder::Stop() {
  if (thread_.joinable()) {
    stop_.Set();
    thread_.join();
  }
}

void CIndexBuilder::WaitForBuild() {
  if (thread_.joinable()) thread_.join();
}

void CIndexBuilder::StartBuild(std::string path, bool delivered) {
  path = NormaliseCataloguePath(std::move(path));
  IndexBuildInputs in;
  if (delivered) in.language_list_name = host_->LanguageListName();
  if (!platform::CurrentEnv()->Exists(path) && in.language_list_name.empty()) return;
  // A running build: ask it to stop, and wait until it has ended.
  Stop();

  catalogue_path_ = path;
  stop_.Reset();
  in.catalogue_path = path;
  in.temp_folder = catalogue_->m_tempFolder;
  in.crc_source_path = crc_source_path_.empty() ? DataFolder(kPlayerPlaylistFileName) : crc_source_path_;
  in.language_table_path = language_table_path_.empty() ? LanguageTablePath() : language_table_path_;
  in.list_total = host_->ListTotal();
  in.selected_language = catalogue_->m_selectedLanguage;
  in.index_mode = catalogue_->m_indexMode;
  in.previous_index_key_code = last_index_key_code_;
  in.previous_album_key_code = last_album_key_code_;
  catalogue_->m_building.store(true);
  thread_ = std::thread(&CIndexBuilder::Worker, this, std::move(in));
}

void CIndexBuilder::Worker(IndexBuildInputs inputs) {
  if (stop_.TryConsume()) catalogue_->m_building.store(false);
  auto outcome = std::make_shared<IndexBuildOutcome>();
  const bool run = catalogue_->m_building.load();
  ICatalogueHost* host = host_;
  post_->PostToWindowThread([host, run] {
    host->EnableBrowsing(false);
    if (run) host->ResetLanguageChoices();
  });
  if (run) {
    RunIndexBuild(inputs, outcome.get());
    last_index_key_code_ = outcome->lists.indexKeyCode;
    last_album_key_code_ = outcome->lists.albumKeyCode;
  }
  CSongCatalogue* catalogue = catalogue_;
  post_->PostToWindowThread([catalogue, host, outcome] { ApplyOutcome(*catalogue, *host, *outcome); });
  // Cleared once the hand-over is posted, so that the next build's steps come
  // after it.
  catalogue_->m_building.store(false);
}

void CIndexBuilder::ApplyOutcome(CSongCatalogue& catalogue, ICatalogueHost& host, IndexBuildOutcome& outcome) {
  if (outcome.ran) {
    catalogue.m_lists = std::move(outcome.lists);
    // The lists kept of earlier loads refer to the records before the build,
    // and their files may be rewritten.
    catalogue.m_loadedSets.Clear();
    host.EmptyRowLists();
    host.SetHighestSongNumber(catalogue.m_lists.highestSongNumber);
    for (const auto& [name, data] : outcome.picker_items) host.AddLanguageChoice(name, data);
    if (outcome.fast_path) {
      // Loaded from the "all" set as a switch to it loads it.
      catalogue.m_loadedSets.Loaded(u"all", StampLanguageFileSet(catalogue.m_tempFolder, u"all"));
      catalogue.m_selectedLanguage = -1;
      host.TurnReadingsOff();
      ShowLoadedLanguage(catalogue, host, 0);
    } else {
      const int k = catalogue.m_selectedLanguage;
      if (outcome.select_language && k >= 0 && host.LanguageChoiceCount() > k) host.SelectLanguageChoice(k);
      if (outcome.all_set_written) host.SetIndexCaption(catalogue.m_lists.indexCaption);
      if (!catalogue.m_lists.main.empty()) {
        catalogue.m_activeListState = 0;
        CListState& search = catalogue.m_listStates[1];
        search = CListState();
        search.m_pageMode = kPageSearch;
        search.m_list = host.SearchResultList();
      }
    }
    host.RequestQueue();
  }
  host.EnableBrowsing(true);
  host.HideWaitWindow();
  host.SyncFavouritesLanguage(catalogue.m_selectedLanguage);
  host.RefreshPanel();
  if (!catalogue.m_lists.main.empty()) {
    host.RequestQueue();
    host.ShowQueue();
  }
}
