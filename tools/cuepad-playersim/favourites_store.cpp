/*
 * Keeps named song lists in a map, with Usable barring the empty and keep-alive names from being
 * loaded, created or saved.
 */
#include "tools/cuepad-playersim/favourites_store.h"

#include "link/packet_header.h"

namespace playersim {

bool FavouritesStore::Usable(const std::u16string& name) { return !name.empty() && name != kKeepAliveName; }

std::uint32_t FavouritesStore::Load(const std::u16string& name, std::vector<std::uint32_t>* songs) const {
  auto it = lists_.find(name);
  if (!Usable(name) || it == lists_.end()) return kFavNotFound;
  *songs = it->second;
  return kFavFound;
}

std::uint32_t FavouritesStore::Create(const std::u16string& name) {
  if (!Usable(name) || lists_.count(name) != 0) return kFavCreateFailed;
  lists_[name];
  return kFavCreated;
}

std::uint32_t FavouritesStore::Save(const std::u16string& name, std::span<const std::uint32_t> songs) {
  if (!Usable(name)) return kFavSaveFailed;
  // The length is capped before trailing zeros are trimmed. Zeros between songs keep their slots:
  // 5, 0, 7, 0, 0 is stored as 5, 0, 7.
  std::size_t n = std::min(songs.size(), kFavSlotsLong);
  while (n > 0 && songs[n - 1] == 0) --n;
  lists_[name].assign(songs.begin(), songs.begin() + static_cast<std::ptrdiff_t>(n));
  return kFavSaved;
}

}  // namespace playersim
