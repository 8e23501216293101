// The room's reservation queue: the song playing now and the songs reserved
// after it, each with the customer's name and pitch and tempo shifts.
//
// The queue reply lists the reserved songs in entries 1 to 11 of each
// 552-byte block; entry 0 of the first block is the song playing now (0 when
// none), entry 0 of the others is 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/packet_messages.h"

namespace playersim {

class ReservationQueue {
 public:
  // Appends a reservation. Song 0 is refused (it ends a block's list).
  bool Reserve(const ReserveRequest& request);

  // One of the edit operations (QUEUE_EDIT_REMOVE ... QUEUE_EDIT_BOTTOM) on
  // the entry at `position` (0 = first listed entry) when it holds `song`,
  // else on the first entry that holds `song`; all three -1 empties the
  // queue. Returns false when nothing matched or the operation is unknown.
  bool Edit(const QueueEditRequest& request);

  // Next song: the first reserved song becomes the one playing now (or none).
  void Next();
  // Stop: nothing plays any more.
  void Stop() { playing_ = 0; }
  void Clear() { entries_.clear(); }

  std::uint32_t playing() const { return playing_; }
  const std::vector<QueueEntry>& entries() const { return entries_; }

  // The PKT_QUEUE_REPLY for the queue as it stands.
  std::string BuildReply() const;

 private:
  std::uint32_t playing_ = 0;
  std::vector<QueueEntry> entries_;
};

}  // namespace playersim
