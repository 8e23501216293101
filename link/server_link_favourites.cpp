// CServerLink: the favourites rows and the shared favourites page.
#include <cstdio>
#include <map>
#include <unordered_map>

#include "base/folders.h"
#include "base/log.h"
#include "base/messages.h"
#include "base/stdio_file_ex.h"
#include "catalogue/catalogue_limits.h"
#include "catalogue/line_list.h"
#include "catalogue/song_record.h"
#include "link/server_link.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

// Takes lower case only, so the caller folds the code first: "ENG" itself would be refused. Dots
// and path separators fail as well.
bool IsLanguageCode(std::u16string_view code) {
  if (code.size() != 3) return false;
  for (char16_t c : code) {
    if (c < u'a' || c > u'z') return false;
  }
  return true;
}

}  // namespace

// ---- the favourites rows and the shared favourites page -----------------------

void CServerLink::RebuildFavouritesList() {
  m_view->favourites_list.clear();
  m_songNumbers.Follow(m_host->CatalogueByNumber());
  for (std::uint32_t song : m_favourites.CombinedList()) {
    const SongFields f = m_songNumbers.Find(song);
    char number[16];
    // Sixteen bytes hold any int here: at most eleven characters and the terminator.
    std::snprintf(number, sizeof(number), "%06d", static_cast<int>(song));
    m_view->favourites_list.push_back(platform::Utf8ToUtf16(number) + u"|" + f.title + u"|" + f.artist + u" - " +
                                      f.album);
  }
}

// A call while a fetch runs does nothing. The worker uses its own copy of the HTTP client but
// reaches the outcome through this, so the object must outlive the thread.
void CServerLink::LoadSharedFavourites() {
  if (m_favFetchRunning.load()) return;
  // A finished thread stays joinable until it is joined, and assigning a new one over it would end
  // the program.
  if (m_favFetchThread.joinable()) m_favFetchThread.join();
  m_favFetchRunning.store(true);
  platform::WindowLoop* loop = m_loop;
  auto run = [this, loop, http = m_http]() mutable {
    const std::string local = DataFolder(U8(kFavouritesFileName));
    const std::u16string remote = http.FavouritesFileOnPlayer();
    // A favourites file is a list of catalogue songs: the catalogue's limit.
    if (!remote.empty()) http.Download(remote, local, {}, LimitBytesMB(settings::kPlaylistMaxMB));
    // Runs even when nothing was downloaded, so a file kept from an earlier fetch is still
    // matched.
    SharedFavouritesOutcome outcome = MatchSharedFavourites(local, TempIndexFolder());
    {
      std::lock_guard<std::mutex> lock(m_favFetchMutex);
      m_favFetchOutcome = std::move(outcome);
    }
    // Cleared before the message goes out, because OnSharedFavouritesFetched joins the thread only
    // when it finds the flag false.
    m_favFetchRunning.store(false);
    loop->PostMessage(WM_FAVOURITES_FETCHED, 0, 0);
  };
  try {
    m_favFetchThread = std::thread(std::move(run));
  } catch (const std::system_error&) {
    run();
  }
}

// Touches no link state, so it can run on the worker. file_read tells a file without matches from
// no file at all.
CServerLink::SharedFavouritesOutcome CServerLink::MatchSharedFavourites(const std::string& favourites_path,
                                                                        const std::string& index_folder) {
  SharedFavouritesOutcome out;
  platform::Env* env = platform::CurrentEnv();
  if (!env->Exists(favourites_path)) return out;

  std::vector<std::u16string> lines;
  {
    CStdioFileEx file;
    if (!file.Open(favourites_path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return out;
    file.SkipLinesLongerThan(static_cast<std::size_t>(LimitSetting(settings::kRecordLineMaxUnits)));
    std::u16string line;
    while (file.ReadString(line)) {
      std::u16string t(song_record::Trim(line));
      if (!t.empty()) lines.push_back(std::move(t));
    }
  }
  out.file_read = true;

  // Each language's index file is read once: its first line of each key.
  std::map<std::u16string, std::unordered_map<std::u16string, std::u16string>> keys_of;
  auto keys_for = [&](const std::u16string& lang) -> const std::unordered_map<std::u16string, std::u16string>& {
    auto found = keys_of.find(lang);
    if (found != keys_of.end()) return found->second;
    // The entry is made before the file is opened, so a language without an index file stays as an
    // empty set and is not tried again. Later inserts into a std::map leave the returned
    // references valid.
    std::unordered_map<std::u16string, std::u16string>& keys = keys_of[lang];
    CStdioFileEx index;
    if (!index.Open(JoinPath(index_folder, U8(lang) + "_index.txt"), CStdioFileEx::modeRead | CStdioFileEx::typeText)) {
      return keys;
    }
    index.SkipLinesLongerThan(static_cast<std::size_t>(LimitSetting(settings::kRecordLineMaxUnits)));
    std::u16string record;
    while (index.ReadString(record)) {
      if (record.empty()) continue;
      const std::vector<std::u16string> rf = song_record::SplitFields(record, u'|');
      if (rf.size() < 4) continue;
      // emplace keeps the record already there, so the first of several with one key wins.
      keys.emplace(rf[1] + u"+" + rf[2] + u"+" + rf[3], record);
    }
    return keys;
  };

  for (const std::u16string& line : lines) {
    std::vector<std::u16string> f = song_record::SplitFields(line, u'|');
    if (f.size() < 5) continue;
    // Only the part before the semicolon takes part in the match: "Album;x" becomes "Album".
    const std::size_t semi = f[4].find(u';');
    if (semi != std::u16string::npos) f[4].resize(semi);
    std::u16string lang = f[0];
    for (char16_t& c : lang) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    // The language names an index file in the temp folder: only a plain
    // three-letter code may, so a line never reaches outside that folder.
    if (!IsLanguageCode(lang)) {
      Log("Shared favourites: language '%s' refused\n", U8(lang).c_str());
      continue;
    }
    const auto& keys = keys_for(lang);
    // The favourites fields lie one place further on than those of the index:
    // "eng|7|Song|Singer|Album;x" looks for "Song+Singer+Album", which the index record
    // "7|Song|Singer|Album" supplies. The index record is what goes out, in the order of the
    // favourites file.
    const auto hit = keys.find(f[2] + u"+" + f[3] + u"+" + f[4]);
    if (hit != keys.end()) out.lines.push_back(hit->second);
  }
  Log("Shared favourites: %zu of %zu lines found in the catalogue\n", out.lines.size(), lines.size());
  return out;
}

// Filters from the full shared list, which stays untouched, so another language can be applied
// later without a fetch. With no language selected every record is shown.
void CServerLink::FillSharedFavouritesRows() {
  m_view->favourites_list.clear();
  const std::u16string selected = m_host->SelectedLanguageCode();
  for (const std::u16string& record : m_view->shared_favourites_list) {
    if (selected.empty()) {
      m_view->favourites_list.push_back(record);
      continue;
    }
    const std::vector<std::u16string> rf = song_record::SplitFields(record, u'|');
    if (rf.size() < 9) continue;
    // The language is what follows the first equals sign of field 8, compared exactly: "x=eng"
    // shows for "eng". A record without the sign is left out.
    const std::size_t eq = rf[8].find(u'=');
    if (eq != std::u16string::npos && rf[8].substr(eq + 1) == selected) m_view->favourites_list.push_back(record);
  }
}

void CServerLink::OnSharedFavouritesFetched() {
  if (m_favFetchThread.joinable() && !m_favFetchRunning.load()) m_favFetchThread.join();
  SharedFavouritesOutcome outcome;
  {
    std::lock_guard<std::mutex> lock(m_favFetchMutex);
    outcome = std::move(m_favFetchOutcome);
    // Moving leaves file_read set, so the outcome is reset; a further message then finds nothing
    // to apply.
    m_favFetchOutcome = {};
  }
  // No file from the player and none kept: the page keeps what it shows.
  if (!outcome.file_read) return;
  // Stored before the rows are filled, since FillSharedFavouritesRows reads this list.
  m_view->shared_favourites_list = std::move(outcome.lines);
  FillSharedFavouritesRows();
  const LineList* catalogue = m_host->CatalogueByNumber();
  if (catalogue != nullptr && !catalogue->empty()) m_host->ShowSharedFavourites();
}
