/*
 * Keeps the waiting songs in order in a vector and holds the playing song apart from them. Reserve
 * appends, Edit moves or drops waiting entries, and Next takes the front entry out and makes it
 * the playing one. Removing or emptying entries therefore leaves the playing song alone.
 */
#include "tools/cuepad-playersim/reservation_queue.h"

#include <algorithm>

#include "link/player_packet_builder.h"

namespace playersim {
namespace {

// The shifts travel as i8 in the queue reply; keep what was asked within it.
std::int8_t ClampShift(std::int32_t value) {
  return static_cast<std::int8_t>(std::clamp<std::int32_t>(value, INT8_MIN, INT8_MAX));
}

}  // namespace

bool ReservationQueue::Reserve(const ReserveRequest& request) {
  if (request.song == 0) return false;
  QueueEntry entry;
  entry.song = request.song;
  entry.pitch = ClampShift(request.pitch);
  entry.tempo = ClampShift(request.tempo);
  entry.name = request.name;
  entries_.push_back(std::move(entry));
  return true;
}

bool ReservationQueue::Edit(const QueueEditRequest& request) {
  if (request.song == QUEUE_EDIT_RESET && request.position == QUEUE_EDIT_RESET &&
      request.operation == QUEUE_EDIT_RESET) {
    entries_.clear();
    return true;
  }
  auto song = static_cast<std::uint32_t>(request.song);
  std::size_t at = entries_.size();
  // The position counts only while it still holds the song, so an edit based on an outdated list
  // does not hit another song. With 5, 7, 9 waiting, song 7 at position 0 falls back to the search
  // and is found at index 1.
  if (request.position >= 0 && static_cast<std::size_t>(request.position) < entries_.size() &&
      entries_[static_cast<std::size_t>(request.position)].song == song) {
    at = static_cast<std::size_t>(request.position);
  } else {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const QueueEntry& e) { return e.song == song; });
    at = static_cast<std::size_t>(it - entries_.begin());
  }
  if (at >= entries_.size()) return false;
  auto it = entries_.begin() + static_cast<std::ptrdiff_t>(at);
  switch (request.operation) {
    case QUEUE_EDIT_REMOVE:
      entries_.erase(it);
      return true;
    case QUEUE_EDIT_UP:
      // An entry already at the end it moves towards stays put, and the edit still counts as done.
      if (at > 0) std::iter_swap(it, it - 1);
      return true;
    case QUEUE_EDIT_DOWN:
      if (at + 1 < entries_.size()) std::iter_swap(it, it + 1);
      return true;
    case QUEUE_EDIT_TOP:
      // The other entries keep their order: A B C D with C chosen becomes C A B D.
      std::rotate(entries_.begin(), it, it + 1);
      return true;
    case QUEUE_EDIT_BOTTOM:
      std::rotate(it, it + 1, entries_.end());
      return true;
    default:
      return false;
  }
}

void ReservationQueue::Next() {
  if (entries_.empty()) {
    playing_ = 0;
    return;
  }
  playing_ = entries_.front().song;
  entries_.erase(entries_.begin());
}

std::string ReservationQueue::BuildReply() const {
  QueueReply reply = QueueReplyFromEntries(entries_);
  if (playing_ != 0) {
    // With nothing waiting there may be no block yet, and the playing song needs one to be listed
    // in.
    if (reply.blocks.empty()) reply.blocks.emplace_back();
    reply.blocks.front().songs[0] = playing_;
  }
  return BuildQueueReply(reply);
}

}  // namespace playersim
