#include "link/favourites_store.h"

#include <cstdio>

#include "catalogue/line_list.h"
#include "catalogue/song_record.h"
#include "catalogue/stdio_file_ex.h"
#include "link/server_link.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "shell/folders.h"
#include "shell/log.h"
#include "shell/messages.h"

namespace {

std::uint32_t Now() { return platform::CurrentEnv()->TimeGetTime(); }

std::u16string Text(const char* format, std::u16string_view name, int count = -1) {
  const std::string n = platform::Utf16ToUtf8(name);
  char buf[512];
  if (count < 0) {
    std::snprintf(buf, sizeof(buf), format, n.c_str());
  } else {
    std::snprintf(buf, sizeof(buf), format, n.c_str(), count);
  }
  return platform::Utf8ToUtf16(buf);
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::vector<std::u16string> Split(std::u16string_view s, char16_t sep) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    out.emplace_back(s.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start));
    if (at == std::u16string_view::npos) return out;
    start = at + 1;
  }
}

std::uint32_t LeadingSongNumber(std::u16string_view line) {
  std::uint64_t v = 0;
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  for (; i < line.size() && line[i] >= u'0' && line[i] <= u'9'; ++i) {
    v = v * 10 + static_cast<std::uint64_t>(line[i] - u'0');
    if (v > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::uint32_t>(v);
}

int CountNonZero(const std::vector<std::uint32_t>& songs) {
  int n = 0;
  for (std::uint32_t s : songs) n += s != 0 ? 1 : 0;
  return n;
}

bool IsLanguageCode(std::u16string_view code) {
  if (code.size() != 3) return false;
  for (char16_t c : code) {
    if (c < u'a' || c > u'z') return false;
  }
  return true;
}

}  // namespace

std::u16string CutListName(std::u16string_view name) {
  if (name.size() <= kNameUnits) return std::u16string(name);
  std::size_t n = kNameUnits;
  if (name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;  // a pair is never split
  return std::u16string(name.substr(0, n));
}

CFavouritesStore::CFavouritesStore(CServerLink* link) : m_link(link) {}

std::size_t CFavouritesStore::ListedSlots() const {
  std::size_t n = 0;
  while (n < kFavouriteSlots && m_slots[n] != 0) ++n;
  return n;
}

std::vector<std::uint32_t> CFavouritesStore::CombinedList() const {
  const std::size_t n = ListedSlots();
  std::vector<std::uint32_t> out(m_slots.begin(), m_slots.begin() + static_cast<std::ptrdiff_t>(n));
  out.insert(out.end(), m_added.begin(), m_added.end());
  return out;
}

void CFavouritesStore::ShowMessage(std::u16string text) {
  m_message = std::move(text);
  m_messageExpiry = Now() + kFavouritesMessageMs;
  if (m_messageExpiry == 0) m_messageExpiry = 1;  // 0 means none
  m_link->PostMessage(WM_LIST_NOTIFY, kListNotifyFavourites, m_link->state().link_up);
}

void CFavouritesStore::Load(std::u16string_view name) {
  m_currentName = CutListName(name);
  m_link->SendFavLoad(m_currentName);
}

void CFavouritesStore::Create(std::u16string_view name) {
  m_currentName = CutListName(name);
  if (m_link->state().link_up == 0) return;
  if (m_currentName.empty()) {
    ShowMessage(u"Favorite '' Input Empty\n");
    return;
  }
  m_link->SendFavCreate(m_currentName);
}

void CFavouritesStore::Save(std::u16string_view name) {
  m_currentName = CutListName(name);
  if (m_link->state().link_up == 0 || m_link->socket() == nullptr) return;
  std::size_t n = ListedSlots();
  for (std::uint32_t song : m_added) {
    if (n >= kFavouriteSlots) break;
    m_slots[n++] = song;
  }
  m_added.clear();
  m_link->SendFavSave(m_currentName);
}

void CFavouritesStore::Add(std::u16string_view song_line, std::u16string_view reservation) {
  m_added.push_back(LeadingSongNumber(song_line));
  std::u16string r(song_record::Trim(reservation));
  if (!r.empty() && r.front() == u'(') r.erase(0, 1);
  if (!r.empty() && r.back() == u')') r.pop_back();
  const std::vector<std::u16string> parts = Split(r, u',');
  const std::u16string customer = parts.size() > 2 ? parts[2] : std::u16string();
  if (!customer.empty() && CutListName(customer) != m_currentName) {
    m_link->SendFavLoad(customer);
  } else {
    m_link->PostMessage(WM_LIST_NOTIFY, kListNotifyFavourites, 1);
  }
}

void CFavouritesStore::Remove(std::size_t position) {
  const std::size_t n = ListedSlots();
  if (position < n) {
    for (std::size_t i = position; i + 1 < n; ++i) m_slots[i] = m_slots[i + 1];
    m_slots[n - 1] = 0;
  } else if (position - n < m_added.size()) {
    m_added.erase(m_added.begin() + static_cast<std::ptrdiff_t>(position - n));
  }
}

void CFavouritesStore::Clear() {
  ShowMessage(Text("Favorite '%s' Clear %d Song(s)\n", m_currentName, static_cast<int>(m_added.size())));
  m_currentName.clear();
  m_slots.fill(0);
  m_added.clear();
}

void CFavouritesStore::OnLoadReply(const FavLoadReply& reply, bool long_reply) {
  if (reply.result == 0) {
    m_slots.fill(0);
    const std::size_t limit = long_reply ? kFavSlotsLong : kFavSlotsShort;
    for (std::size_t i = 0; i < reply.songs.size() && i < limit && i < kFavouriteSlots; ++i) m_slots[i] = reply.songs[i];
    ShowMessage(Text("Favorite '%s' Load %d Song(s) OK", m_currentName, CountNonZero(reply.songs)));
    return;
  }
  if (long_reply || (m_lastRequestedName != kKeepAliveName && !m_currentName.empty())) {
    ShowMessage(Text("Favorite '%s' not found !!!", m_currentName));
  }
}

void CFavouritesStore::OnCreateReply(std::uint32_t result) {
  if (result != 0) {
    ShowMessage(Text("Favorite '%s' Create OK\n", m_currentName));
    if (!m_currentName.empty() && m_slots[0] == 0) m_link->SendFavLoad(m_currentName);
  } else {
    ShowMessage(Text("Favorite '%s' Create ERROR\n", m_currentName));
  }
}

void CFavouritesStore::OnSaveReply(std::uint32_t result, bool long_reply) {
  if (result != 0) {
    ShowMessage(Text("Favorite '%s' Save ERROR\n", m_currentName));
    return;
  }
  const std::size_t limit = long_reply ? kFavouriteSlots : kFavSlotsShort;
  int n = 0;
  for (std::size_t i = 0; i < limit; ++i) n += m_slots[i] != 0 ? 1 : 0;
  ShowMessage(Text("Favorite '%s' Save %d Song(s) OK", m_currentName, n));
}

void CFavouritesStore::OnTimerTick(std::uint32_t now) {
  if (m_messageExpiry != 0 && static_cast<std::int32_t>(now - m_messageExpiry) >= 0) {
    m_messageExpiry = 0;
    m_link->PostMessage(WM_LIST_NOTIFY, kListNotifyFavourites, m_link->state().link_up);
  }
}

// ---- the favourites rows and the shared favourites page -----------------------

void CServerLink::RebuildFavouritesList() {
  m_view->favourites_list.clear();
  m_songNumbers.Follow(m_host->CatalogueByNumber());
  for (std::uint32_t song : m_favourites.CombinedList()) {
    const SongFields f = m_songNumbers.Find(song);
    char number[16];
    std::snprintf(number, sizeof(number), "%06d", static_cast<int>(song));
    m_view->favourites_list.push_back(platform::Utf8ToUtf16(number) + u"|" + f.title + u"|" + f.artist + u" - " +
                                      f.album);
  }
}

void CServerLink::LoadSharedFavourites() {
  if (m_favFetchRunning.load()) return;
  if (m_favFetchThread.joinable()) m_favFetchThread.join();
  m_favFetchRunning.store(true);
  platform::WindowLoop* loop = m_loop;
  auto run = [this, loop, http = m_http]() mutable {
    const std::string local = DataFolder("favorite.txt");
    const std::u16string remote = http.FavouritesFileOnPlayer();
    if (!remote.empty()) http.Download(remote, local);
    m_favFetchRunning.store(false);
    loop->PostMessage(WM_FAVOURITES_FETCHED, 0, 0);
  };
  try {
    m_favFetchThread = std::thread(std::move(run));
  } catch (const std::system_error&) {
    run();
  }
}

void CServerLink::OnSharedFavouritesFetched() {
  if (m_favFetchThread.joinable() && !m_favFetchRunning.load()) m_favFetchThread.join();
  platform::Env* env = platform::CurrentEnv();
  const std::string local = DataFolder("favorite.txt");
  if (!env->Exists(local)) return;

  std::vector<std::u16string> lines;
  {
    CStdioFileEx file;
    if (!file.Open(local, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return;
    std::u16string line;
    while (file.ReadString(line)) {
      std::u16string t(song_record::Trim(line));
      if (!t.empty()) lines.push_back(std::move(t));
    }
  }
  m_view->favourites_list.clear();
  m_view->shared_favourites_list.clear();

  for (const std::u16string& line : lines) {
    std::vector<std::u16string> f = Split(line, u'|');
    if (f.size() < 5) continue;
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
      const std::vector<std::u16string> rf = Split(record, u'|');
      if (rf.size() < 4) continue;
      if (rf[1] + u"+" + rf[2] + u"+" + rf[3] == key) {
        m_view->shared_favourites_list.push_back(record);
        break;
      }
    }
  }

  const std::u16string selected = m_host->SelectedLanguageCode();
  for (const std::u16string& record : m_view->shared_favourites_list) {
    if (selected.empty()) {
      m_view->favourites_list.push_back(record);
      continue;
    }
    const std::vector<std::u16string> rf = Split(record, u'|');
    if (rf.size() < 9) continue;
    const std::size_t eq = rf[8].find(u'=');
    if (eq != std::u16string::npos && rf[8].substr(eq + 1) == selected) m_view->favourites_list.push_back(record);
  }
  const LineList* catalogue = m_host->CatalogueByNumber();
  if (catalogue != nullptr && !catalogue->empty()) m_host->ShowSharedFavourites();
}
