#include "link/stream_reassembler.h"

#include <algorithm>

namespace {

// Consumed bytes are erased from the front once they pass this size (and are
// at least half the buffer), so a long run of small reads stays linear.
constexpr std::size_t kCompactThreshold = 64 * 1024;

}  // namespace

CStreamReassembler::CStreamReassembler(std::size_t max_packet_length) : max_packet_length_(max_packet_length) {}

void CStreamReassembler::Feed(std::string_view bytes) { buffer_.append(bytes); }

void CStreamReassembler::Reset() {
  buffer_.clear();
  start_ = 0;
  pending_skip_ = 0;
}

void CStreamReassembler::Drop(Item* item, ItemKind kind, std::uint32_t code, std::uint32_t declared_length) {
  item->kind = kind;
  item->code = code;
  item->declared_length = declared_length;
  item->packet = Packet{};
  item->dropped_bytes = buffered();
  Reset();
}

void CStreamReassembler::Compact() {
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ >= kCompactThreshold && start_ * 2 >= buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
}

bool CStreamReassembler::Next(Item* item) {
  // The uncounted bytes after a list-info reply, also when they come later.
  if (pending_skip_ > 0) {
    const std::size_t skip = std::min(pending_skip_, buffered());
    start_ += skip;
    pending_skip_ -= skip;
    Compact();
    if (pending_skip_ > 0) return false;
  }
  const std::string_view rest = std::string_view(buffer_).substr(start_);
  if (rest.empty()) return false;
  // A wrong magic is caught as soon as its first bytes are in.
  if (!MagicMatches(rest)) {
    Drop(item, ItemKind::kBadMagic, 0, 0);
    return true;
  }
  PacketHeader header;
  if (!ReadPacketHeader(rest, &header)) return false;  // header not complete yet
  if (header.length > max_packet_length_) {
    Drop(item, ItemKind::kOversized, header.code, header.length);
    return true;
  }
  const std::size_t total = kPacketHeaderSize + std::size_t{header.length};
  if (rest.size() < total) return false;  // the rest comes with a later read

  item->kind = ItemKind::kPacket;
  item->code = header.code;
  item->declared_length = header.length;
  item->dropped_bytes = 0;
  item->packet.header = header;
  item->packet.payload.assign(rest.substr(kPacketHeaderSize, header.length));
  start_ += total;
  if (header.code == PKT_LIST_INFO_REPLY) pending_skip_ = kListInfoTrailerSize;
  Compact();
  return true;
}
