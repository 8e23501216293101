/*
 * Parses fault options into a FaultModes and applies the sending faults to outgoing packets.
 * ApplyFault splits a name from its optional value and sets one field per call, so repeated calls
 * build up a combination. ShapeOutgoing then reads that struct for each packet: it corrupts the
 * bytes first and cuts them up second, so a damaged header can also arrive in pieces.
 */
#include "tools/cuepad-playersim/fault_modes.h"

#include <charconv>

#include "link/byte_io.h"
#include "link/packet_header.h"

namespace playersim {
namespace {

// Zero is refused because a count of 0 in FaultModes means the fault is off. *out changes only on
// success.
bool ParseCount(std::string_view text, std::uint64_t* out) {
  if (text.empty()) return false;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0) return false;
  *out = value;
  return true;
}

}  // namespace

bool ApplyFault(std::string_view text, FaultModes* faults, std::string* error) {
  std::string_view name = text, value;
  // Kept apart from value so that "wrong-magic=" (an empty value, refused) differs from
  // "wrong-magic" (no value, default 1).
  bool has_value = false;
  if (std::size_t eq = text.find('='); eq != std::string_view::npos) {
    name = text.substr(0, eq);
    value = text.substr(eq + 1);
    has_value = true;
  }
  auto flag = [&](bool* target) {
    if (has_value) {
      *error = "fault '" + std::string(name) + "' takes no value";
      return false;
    }
    *target = true;
    return true;
  };
  auto count = [&](std::uint64_t* target, bool required) {
    std::uint64_t n = 1;
    // A value that is present must parse; a missing one is an error only when required. So
    // "wrong-magic" gives 1 and "wrong-magic=3" gives 3, while "close-after" alone fails.
    if (has_value ? !ParseCount(value, &n) : required) {
      *error = "fault '" + std::string(name) + "' needs =N with N a whole number from 1";
      return false;
    }
    *target = n;
    return true;
  };
  if (name == "split-random") return flag(&faults->split_random);
  if (name == "split-every-byte") return flag(&faults->split_every_byte);
  if (name == "slow-drip") return flag(&faults->slow_drip);
  if (name == "no-part2") return flag(&faults->no_part2);
  if (name == "no-html") return flag(&faults->no_html);
  if (name == "short-catalogue") return flag(&faults->short_catalogue);
  if (name == "close-after") return count(&faults->close_after, true);
  if (name == "wrong-magic") return count(&faults->wrong_magic, false);
  if (name == "oversized") return count(&faults->oversized, false);
  *error = "unknown fault '" + std::string(name) + "'";
  return false;
}

const char* FaultHelp() {
  return "      split-random      every packet sent is cut into pieces of 1 to 64 bytes,\n"
         "                        each piece its own write (TCP_NODELAY is set)\n"
         "      split-every-byte  every packet sent is written one byte at a time\n"
         "      slow-drip         every packet sent trickles out --drip-bytes bytes\n"
         "                        every --drip-ms milliseconds\n"
         "      no-part2          list part-2 requests are recorded but never answered\n"
         "      close-after=N     the link is closed when the N-th packet arrives (it is\n"
         "                        recorded, not answered)\n"
         "      wrong-magic[=N]   the N-th packet sent on a link (default the first) has\n"
         "                        the magic \"ORV1\"\n"
         "      oversized[=N]     the N-th packet sent on a link (default the first)\n"
         "                        declares a payload length of 0x7FFFFFF0\n"
         "      no-html           the HTTP listing pages lack the <html> tag\n"
         "      short-catalogue   zemtplaylist.txt is served one record short of the\n"
         "                        total the link announces\n";
}

std::vector<OutgoingPiece> ShapeOutgoing(const FaultModes& faults, std::string packet, std::uint64_t packet_number,
                                         SplitMix64* random) {
  // Packet numbers start at 1, so a field left at 0 never matches.
  if (packet_number == faults.wrong_magic && packet.size() >= sizeof(kWrongMagic)) {
    packet.replace(0, sizeof(kWrongMagic), kWrongMagic, sizeof(kWrongMagic));
  }
  if (packet_number == faults.oversized) byte_io::PutU32(&packet, 8, kOversizedLength);

  std::vector<OutgoingPiece> pieces;
  // Only one way of cutting applies: slow_drip wins over split_every_byte, which wins over
  // split_random.
  if (faults.slow_drip) {
    // drip_bytes is the loop's step and must be above 0. substr shortens the last piece: 25 bytes
    // with drip_bytes 10 go out as 10, 10 and 5, and the first piece waits drip_ms too.
    for (std::size_t at = 0; at < packet.size(); at += faults.drip_bytes) {
      pieces.push_back({packet.substr(at, faults.drip_bytes), faults.drip_ms});
    }
  } else if (faults.split_every_byte) {
    for (char c : packet) pieces.push_back({std::string(1, c), 0});
  } else if (faults.split_random) {
    for (std::size_t at = 0; at < packet.size();) {
      // Adding 1 to the draw makes each piece at least one byte, so the loop moves on even when
      // the draw is 0.
      std::size_t n = 1 + static_cast<std::size_t>(random->Below(kRandomPieceMax));
      pieces.push_back({packet.substr(at, n), 0});
      at += n;
    }
  } else {
    pieces.push_back({std::move(packet), 0});
  }
  return pieces;
}

}  // namespace playersim
