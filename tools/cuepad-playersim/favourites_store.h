// Favourite lists kept by the simulated player, by name. A list is up to 1000
// song numbers; the short messages carry its first 128.
//
// Results follow the link's conventions: load and save answer 0 for success,
// create answers non-zero for success. The name "ping" is the client's
// keep-alive: it is never found and cannot be created or saved.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace playersim {

inline constexpr char16_t kKeepAliveName[] = u"ping";
inline constexpr std::uint32_t kFavFound = 0;
inline constexpr std::uint32_t kFavNotFound = 1;
inline constexpr std::uint32_t kFavCreated = 1;
inline constexpr std::uint32_t kFavCreateFailed = 0;
inline constexpr std::uint32_t kFavSaved = 0;
inline constexpr std::uint32_t kFavSaveFailed = 1;

class FavouritesStore {
 public:
  // kFavFound and the list's songs, or kFavNotFound.
  std::uint32_t Load(const std::u16string& name, std::vector<std::uint32_t>* songs) const;

  // A new empty list: kFavCreated; an empty, reserved or existing name:
  // kFavCreateFailed.
  std::uint32_t Create(const std::u16string& name);

  // Stores songs (trailing empty slots dropped, at most 1000) under name,
  // creating the list when it is new. kFavSaved, or kFavSaveFailed for an
  // empty or reserved name.
  std::uint32_t Save(const std::u16string& name, std::span<const std::uint32_t> songs);

  std::size_t size() const { return lists_.size(); }

 private:
  static bool Usable(const std::u16string& name);
  std::map<std::u16string, std::vector<std::uint32_t>> lists_;
};

}  // namespace playersim
