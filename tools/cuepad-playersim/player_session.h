// The player's side of one link: takes each request the client sends and
// gives the messages the player answers with.
//
//   PKT_LIST_INFO    list total, timestamp, options (+4 uncounted bytes)
//   PKT_LIST_PART1/2 records from the asked index, as many as fit the reply
//                    size (at least one); an index at or past the end gets a
//                    reply of no records; no part-2 reply under "no-part2"
//   PKT_STATUS       the room status
//   PKT_MIXER        the mixer levels
//   PKT_RESERVE      appended to the queue (no reply; the client asks next)
//   PKT_QUEUE_EDIT   applied to the queue (no reply)
//   PKT_QUEUE        the queue in 552-byte blocks
//   PKT_FAV_*        the favourites store (short or long replies)
//   PKT_PLAYER_CMD   next/stop act on the queue; pitch, tempo, vocal channel,
//                    music source, recording, staff call and mixer reset
//                    change the status, which is then sent unasked: the
//                    status after pitch, tempo and vocal, else the mixer
// Unknown codes are recorded and not answered.
//
// Record fields per code: list parts "next_index","list_total"; reserve
// "song","pitch","tempo","customer"; queue edit "song","position",
// "operation"; favourites "list_name" (and "songs", the saved numbers up to
// the last non-zero one); status "staff_call"; player command "command",
// "argument".
#pragma once

#include <string>
#include <vector>

#include "link/packet_header.h"
#include "tools/cuepad-playersim/packet_record.h"
#include "tools/cuepad-playersim/player_world.h"

namespace playersim {

class PlayerSession {
 public:
  explicit PlayerSession(PlayerWorld* world) : world_(world) {}

  // The packets to send for `packet`, in order; *fields gets its decoded
  // contents for the record.
  std::vector<std::string> Handle(const Packet& packet, CJsonWriter* fields);

 private:
  // A part-1 or part-2 reply from the asked index.
  std::string ListReply(std::uint32_t code, const EncodedRecords& wire, std::uint32_t first) const;

  PlayerWorld* world_;
};

}  // namespace playersim
