// CServerLink: the favourites rows and the shared favourites page.
#include <cstdio>

#include "base/folders.h"
#include "base/log.h"
#include "base/messages.h"
#include "base/stdio_file_ex.h"
#include "catalogue/line_list.h"
#include "catalogue/song_record.h"
#include "link/server_link.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

// Upper case fails here, so the caller lowers the code first: "ENG" is refused, "eng" passes.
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
  // Find reads the catalogue set here, so this comes before the loop; when nothing has changed,
  // the index is kept.
  m_songNumbers.Follow(m_host->CatalogueByNumber());
  for (std::uint32_t song : m_favourites.CombinedList()) {
    // A song the catalogue lacks still gets a row, with empty fields: song 123 becomes "000123|| -
    // ".
    const SongFields f = m_songNumbers.Find(song);
    char number[16];
    std::snprintf(number, sizeof(number), "%06d", static_cast<int>(song));
    m_view->favourites_list.push_back(platform::Utf8ToUtf16(number) + u"|" + f.title + u"|" + f.artist + u" - " +
                                      f.album);
  }
}

void CServerLink::LoadSharedFavourites() {
  // Tested before the join below, which would otherwise block the caller until a running download
  // ended.
  if (m_favFetchRunning.load()) return;
  // A thread that has finished but was not joined is still joinable, and assigning a new
  // std::thread over it would terminate the program.
  if (m_favFetchThread.joinable()) m_favFetchThread.join();
  m_favFetchRunning.store(true);
  platform::WindowLoop* loop = m_loop;
  auto run = [this, loop, http = m_http]() mutable {
    const std::string local = DataFolder("favorite.txt");
    const std::u16string remote = http.FavouritesFileOnPlayer();
    if (!remote.empty()) http.Download(remote, local);
    // Cleared before the message is posted, so the handler finds the flag down and can join the
    // thread.
    m_favFetchRunning.store(false);
    // Posted even when nothing was downloaded; the handler then works from whatever favorite.txt
    // is already on disk.
    loop->PostMessage(WM_FAVOURITES_FETCHED, 0, 0);
  };
  try {
    m_favFetchThread = std::thread(std::move(run));
  } catch (const std::system_error&) {
    run();
  }
}

void CServerLink::OnSharedFavouritesFetched() {
  // Joins only once the flag is down, so the wait covers no more than the end of the worker, not a
  // download in progress.
  if (m_favFetchThread.joinable() && !m_favFetchRunning.load()) m_favFetchThread.join();
  platform::Env* env = platform::CurrentEnv();
  const std::string local = DataFolder("favorite.txt");
  if (!env->Exists(local)) return;

  std::vector<std::u16string> lines;
  {
    CStdioFileEx file;
    // Like the missing file above, a failed open returns before the lists are cleared, so the rows
    // already shown stay.
    if (!file.Open(local, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return;
    std::u16string line;
    while (file.ReadString(line)) {
      std::u16string t(song_record::Trim(line));
      if (!t.empty()) lines.push_back(std::move(t));
    }
  }
  // This is the list RebuildFavouritesList fills too: whichever ran last decides its rows.
  m_view->favourites_list.clear();
  m_view->shared_favourites_list.clear();

  for (const std::u16string& line : lines) {
    std::vector<std::u16string> f = song_record::SplitFields(line, u'|');
    if (f.size() < 5) continue;
    // Field 4 ends at its first ';', so "ENG|b|c|d|e;z" gives the key "c+d+e" and is looked up in
    // eng_index.txt.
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
    const std::u16string key = f[2] + u"+" + f[3] + u"+" + f[4];
    const std::string index_path = JoinPath(TempIndexFolder(), U8(lang) + "_index.txt");
    CStdioFileEx index;
    if (!index.Open(index_path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) continue;
    std::u16string record;
    while (index.ReadString(record)) {
      if (record.empty()) continue;
      const std::vector<std::u16string> rf = song_record::SplitFields(record, u'|');
      if (rf.size() < 4) continue;
      // Positions differ by one: fields 2, 3 and 4 of the shared line are held against fields 1, 2
      // and 3 of the index record. The first match wins, and the rows keep the order of
      // favorite.txt.
      if (rf[1] + u"+" + rf[2] + u"+" + rf[3] == key) {
        m_view->shared_favourites_list.push_back(record);
        break;
      }
    }
  }

  const std::u16string selected = m_host->SelectedLanguageCode();
  for (const std::u16string& record : m_view->shared_favourites_list) {
    // With no language selected there is no filter, so records too short for the test below are
    // shown as well.
    if (selected.empty()) {
      m_view->favourites_list.push_back(record);
      continue;
    }
    const std::vector<std::u16string> rf = song_record::SplitFields(record, u'|');
    if (rf.size() < 9) continue;
    // Only the text after the first '=' counts: "lang=eng" in field 8 matches the selected code
    // "eng".
    const std::size_t eq = rf[8].find(u'=');
    if (eq != std::u16string::npos && rf[8].substr(eq + 1) == selected) m_view->favourites_list.push_back(record);
  }
  const LineList* catalogue = m_host->CatalogueByNumber();
  // The lists are filled either way; only switching to the page depends on a loaded catalogue.
  if (catalogue != nullptr && !catalogue->empty()) m_host->ShowSharedFavourites();
}
