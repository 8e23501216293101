// The favourite list being worked on: its slots as the player stores them, the
// songs added since the last save, the current and the last requested name,
// and the short message about the last favourites operation.
//
// Names on the wire hold 20 UTF-16 units. A longer name is cut to 20 units
// (never between the halves of a surrogate pair) when it becomes the current
// list name or is sent, so the name box, the messages and the player all name
// the same list.
//
// Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/favourites_link.h"
#include "link/packet_messages.h"

inline constexpr std::size_t kFavouriteSlots = 1000;
inline constexpr std::uint32_t kFavouritesMessageMs = 5000;

// A name cut to the 20-unit wire field.
std::u16string CutListName(std::u16string_view name);

class CFavouritesStore {
 public:
  explicit CFavouritesStore(IFavouritesLink* link);

  // The favourites page's operations. Load and Save are called with a
  // non-empty name box; each sets the current list name to the (cut) name.
  void Load(std::u16string_view name);
  void Create(std::u16string_view name);
  void Save(std::u16string_view name);
  // song_line: a catalogue line (its first field the song number);
  // reservation: "(pitch,tempo,name)".
  void Add(std::u16string_view song_line, std::u16string_view reservation);
  void Remove(std::size_t position);
  void Clear();

  // The non-zero slots from slot 0 up to the first 0, then the added songs.
  std::vector<std::uint32_t> CombinedList() const;
  std::size_t ListedSlots() const;

  // Replies from the dispatcher.
  void OnLoadReply(const FavLoadReply& reply, bool long_reply);
  void OnCreateReply(std::uint32_t result);
  void OnSaveReply(std::uint32_t result, bool long_reply);

  // Timer 2: an expired message goes (and the page redraws).
  void OnTimerTick(std::uint32_t now);

  // Sent a load request with this name (the sender remembers it).
  void NoteRequested(std::u16string name) { m_lastRequestedName = std::move(name); }

  void ShowMessage(std::u16string text);

  std::array<std::uint32_t, kFavouriteSlots> m_slots{};
  std::vector<std::uint32_t> m_added;
  std::u16string m_currentName;
  std::u16string m_lastRequestedName;
  std::u16string m_message;
  std::uint32_t m_messageExpiry = 0;
  // The load that follows a new list's creation: its reply fills the list
  // but leaves "Create OK" on the screen (the guest created, not loaded).
  bool m_loadAfterCreate = false;

 private:
  IFavouritesLink* m_link;
};
