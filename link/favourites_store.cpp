/*
 * Turns page actions into requests on the link and the player's later replies into list contents
 * and a timed message. The list has two parts: zero-terminated slots, and added songs that wait
 * behind them until Save merges them in. Requests return at once; the matching reply handler
 * finishes the work using whatever the current name is by then. Messages and list changes reach
 * the page as posted notifications, and the timer tick ends a message.
 */
#include "link/favourites_store.h"

#include <cstdio>

#include "base/folders.h"
#include "base/log.h"
#include "base/messages.h"
#include "base/stdio_file_ex.h"
#include "catalogue/line_list.h"
#include "catalogue/song_record.h"
#include "link/link_state.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

std::uint32_t Now() { return platform::CurrentEnv()->TimeGetTime(); }

// A negative count selects the formats that hold just the name; formats with a %d need a count of
// zero or more.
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

// Gives 1234 for "  1234|x" and 0 when no digit follows the blanks. 4294967296 also gives 0:
// testing after every digit stops the 64-bit sum long before it could wrap.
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

}  // namespace

std::u16string CutListName(std::u16string_view name) {
  if (name.size() <= kNameUnits) return std::u16string(name);
  std::size_t n = kNameUnits;
  // With a high surrogate at index 19 the result has 19 units.
  if (name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) --n;  // a pair is never split
  return std::u16string(name.substr(0, n));
}

CFavouritesStore::CFavouritesStore(IFavouritesLink* link) : m_link(link) {}

// The first zero ends the list, whatever later slots hold.
std::size_t CFavouritesStore::ListedSlots() const {
  std::size_t n = 0;
  while (n < kFavouriteSlots && m_slots[n] != 0) ++n;
  return n;
}

// Positions in this result are the ones Remove takes.
std::vector<std::uint32_t> CFavouritesStore::CombinedList() const {
  const std::size_t n = ListedSlots();
  std::vector<std::uint32_t> out(m_slots.begin(), m_slots.begin() + static_cast<std::ptrdiff_t>(n));
  out.insert(out.end(), m_added.begin(), m_added.end());
  return out;
}

void CFavouritesStore::ShowMessage(std::u16string text) {
  // Each answer of the player's is logged as it comes in.
  std::string line = platform::Utf16ToUtf8(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  Log("Favourites: %s\n", line.c_str());
  m_message = std::move(text);
  // The sum may wrap past 32 bits; OnTimerTick's signed comparison allows for that.
  m_messageExpiry = Now() + kFavouritesMessageMs;
  if (m_messageExpiry == 0) m_messageExpiry = 1;  // 0 means none
  m_link->PostFavouritesChanged(m_link->FavouritesLinkUp() ? 1 : 0);
}

void CFavouritesStore::Load(std::u16string_view name) {
  // A load asked for by name announces its own result, so the quiet mode is cancelled.
  m_loadAfterCreate = false;
  m_currentName = CutListName(name);
  m_link->SendFavLoad(m_currentName);
}

void CFavouritesStore::Create(std::u16string_view name) {
  m_currentName = CutListName(name);
  if (!m_link->FavouritesLinkUp()) return;
  if (m_currentName.empty()) {
    ShowMessage(u"Favorite '' Input Empty\n");
    return;
  }
  m_link->SendFavCreate(m_currentName);
}

void CFavouritesStore::Save(std::u16string_view name) {
  m_currentName = CutListName(name);
  // Returning before the merge keeps the added songs pending while the link is down.
  if (!m_link->FavouritesLinkUp() || !m_link->FavouritesSocketOpen()) return;
  std::size_t n = ListedSlots();
  for (std::uint32_t song : m_added) {
    if (n >= kFavouriteSlots) break;
    m_slots[n++] = song;
  }
  m_added.clear();
  // The call passes just the name, so the slots must already hold the merged list.
  m_link->SendFavSave(m_currentName);
}

void CFavouritesStore::Add(std::u16string_view song_line, std::u16string_view reservation) {
  m_added.push_back(LeadingSongNumber(song_line));
  std::u16string r(song_record::Trim(reservation));
  if (!r.empty() && r.front() == u'(') r.erase(0, 1);
  if (!r.empty() && r.back() == u')') r.pop_back();
  const std::vector<std::u16string> parts = song_record::SplitFields(r, u',');
  const std::u16string customer = parts.size() > 2 ? parts[2] : std::u16string();
  // The current name is already cut, so the customer's name is cut too before comparing; otherwise
  // a 25-unit name would never match.
  if (!customer.empty() && CutListName(customer) != m_currentName) {
    m_loadAfterCreate = false;
    m_link->SendFavLoad(customer);
  } else {
    m_link->PostFavouritesChanged(1);
  }
}

// With 3 listed slots and 2 added songs, position 4 erases m_added[1]; position 5 changes nothing.
void CFavouritesStore::Remove(std::size_t position) {
  const std::size_t n = ListedSlots();
  if (position < n) {
    for (std::size_t i = position; i + 1 < n; ++i) m_slots[i] = m_slots[i + 1];
    // Moves the terminator down; without it the last song would be listed twice.
    m_slots[n - 1] = 0;
  } else if (position - n < m_added.size()) {
    m_added.erase(m_added.begin() + static_cast<std::ptrdiff_t>(position - n));
  }
}

void CFavouritesStore::Clear() {
  // Built first, since it needs the name and count that are reset below.
  ShowMessage(Text("Favorite '%s' Clear %d Song(s)\n", m_currentName, static_cast<int>(m_added.size())));
  m_currentName.clear();
  m_slots.fill(0);
  m_added.clear();
}

void CFavouritesStore::OnLoadReply(const FavLoadReply& reply, bool long_reply) {
  if (reply.result == 0) {
    // Stale slots after a shorter list would otherwise count as part of it.
    m_slots.fill(0);
    const std::size_t limit = long_reply ? kFavSlotsLong : kFavSlotsShort;
    for (std::size_t i = 0; i < reply.songs.size() && i < limit && i < kFavouriteSlots; ++i)
      m_slots[i] = reply.songs[i];
    if (m_loadAfterCreate) {
      // The list a Create made: filled without a message, so "Create OK"
      // stays on the screen; the log still tells of it.
      m_loadAfterCreate = false;
      Log("Favourites: Favorite '%s' loaded after its Create\n", platform::Utf16ToUtf8(m_currentName).c_str());
      m_link->PostFavouritesChanged(m_link->FavouritesLinkUp() ? 1 : 0);
      return;
    }
    ShowMessage(Text("Favorite '%s' Load %d Song(s) OK", m_currentName, CountNonZero(reply.songs)));
    return;
  }
  // A failed load leaves the slots alone. A short reply stays silent when the last request used
  // the keep-alive name or no list is current.
  if (long_reply || (m_lastRequestedName != kKeepAliveName && !m_currentName.empty())) {
    ShowMessage(Text("Favorite '%s' not found !!!", m_currentName));
  }
}

void CFavouritesStore::OnCreateReply(std::uint32_t result) {
  // Nonzero means success here, the reverse of the load and save replies.
  if (result != 0) {
    ShowMessage(Text("Favorite '%s' Create OK\n", m_currentName));
    if (!m_currentName.empty() && m_slots[0] == 0) {
      m_loadAfterCreate = true;
      m_link->SendFavLoad(m_currentName);
    }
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
  // With expiry 0x10 and now 0xFFFFFFF0 the difference is -32, so the message stays up across the
  // clock's wrap.
  if (m_messageExpiry != 0 && static_cast<std::int32_t>(now - m_messageExpiry) >= 0) {
    m_messageExpiry = 0;
    m_link->PostFavouritesChanged(m_link->FavouritesLinkUp() ? 1 : 0);
  }
}
