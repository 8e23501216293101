// Fault modes of the simulated player: ways to misbehave on purpose so that a
// client can be tested against a player that splits, stalls, cuts or corrupts
// what it sends. Each is named on the command line with --fault NAME or
// --fault NAME=N; several may be given.
//
// The outgoing-side faults are applied by ShapeOutgoing to each packet just
// before it is queued for sending; the others are read by the parts they
// concern (session, HTTP service, connection handling).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/sample_catalogue.h"

namespace playersim {

struct FaultModes {
  bool split_random = false;      // "split-random": pieces of 1..64 bytes
  bool split_every_byte = false;  // "split-every-byte": one byte a piece
  bool slow_drip = false;         // "slow-drip": drip_bytes every drip_ms
  unsigned drip_bytes = 1;
  unsigned drip_ms = 10;
  bool no_part2 = false;          // "no-part2": list part-2 requests get no reply
  std::uint64_t close_after = 0;  // "close-after=N": close after N packets received (0 = off)
  std::uint64_t wrong_magic = 0;  // "wrong-magic[=N]": the N-th packet sent has a bad magic
  std::uint64_t oversized = 0;    // "oversized[=N]": the N-th packet sent declares a huge length
  bool no_html = false;           // "no-html": the listing page lacks the <html> tag
  bool short_catalogue = false;   // "short-catalogue": zemtplaylist.txt lacks its last record
};

// The length an "oversized" packet declares: far above anything real.
inline constexpr std::uint32_t kOversizedLength = 0x7FFFFFF0u;
// The magic an "wrong-magic" packet carries instead of "ORV2".
inline constexpr char kWrongMagic[4] = {'O', 'R', 'V', '1'};
// Largest piece of the "split-random" mode.
inline constexpr unsigned kRandomPieceMax = 64;

// Applies one --fault value to *faults. Returns false (and an error text)
// for an unknown name or a bad number.
bool ApplyFault(std::string_view text, FaultModes* faults, std::string* error);

// The names and what they do, for --help.
const char* FaultHelp();

// One piece of an outgoing packet: the bytes of one write and how long to wait
// after the previous piece before writing it.
struct OutgoingPiece {
  std::string bytes;
  unsigned delay_ms = 0;
};

// Cuts one packet into the pieces to write, and corrupts it when its number
// (1 = the first packet sent on the connection) is the wrong-magic or
// oversized one. Without a splitting fault the packet is one piece.
std::vector<OutgoingPiece> ShapeOutgoing(const FaultModes& faults, std::string packet, std::uint64_t packet_number,
                                         SplitMix64* random);

}  // namespace playersim
