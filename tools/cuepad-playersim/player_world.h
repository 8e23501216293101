// Everything the simulated player knows, shared by all its links: the
// catalogue, the queue, the favourites, the room status, the fault modes and
// the settings of the song-list transfer. Used on the event loop's thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/packet_header.h"
#include "tools/cuepad-playersim/catalogue_source.h"
#include "tools/cuepad-playersim/fault_modes.h"
#include "tools/cuepad-playersim/favourites_store.h"
#include "tools/cuepad-playersim/reservation_queue.h"
#include "tools/cuepad-playersim/room_status.h"

namespace playersim {

// Default payload bytes of one song-list reply: well within one read (64 KB) of
// the client.
inline constexpr std::size_t kDefaultReplyBytes = 4096;

struct PlayerWorld {
  CatalogueSource catalogue;
  ReservationQueue queue;
  FavouritesStore favourites;
  RoomStatus status;
  FaultModes faults;

  // Song-list transfer: the most payload bytes of one part-1 or part-2 reply
  // (one record always goes, however long).
  std::size_t reply_bytes = kDefaultReplyBytes;
  std::uint64_t timestamp = 0;
  std::array<std::uint8_t, kListOptionCount> list_options{0, 0, 0, 0, 0, 1};
  // Answer favourites loads and saves with the 1000-song messages.
  bool fav_long = false;
};

}  // namespace playersim
