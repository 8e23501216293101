// Cuts the bytes received on the player link into whole packets.
//
// TCP delivers a byte stream, not packets: one read may hold several packets,
// end in the middle of one, or begin in the middle of one. The reassembler
// keeps the unfinished bytes of a read and completes them with the next, so a
// stream split at any byte boundary yields exactly the packets that one read
// of the whole stream yields.
//
// Rules the player relies on:
//  - PKT_LIST_INFO_REPLY is followed by 4 bytes its length does not count;
//    they are skipped (also when they arrive in a later read). The reply is
//    yielded as soon as its counted bytes are in.
//  - Every complete packet is yielded whatever its code; the caller skips the
//    codes it does not handle.
//  - A wrong magic drops everything buffered (the rest of that read included)
//    and is reported; the next read starts afresh at a header.
//  - A declared length above the limit drops everything buffered and is
//    reported, so the buffer never grows past the limit plus one read.
//
// Usage, once per read:  Feed(bytes); while (Next(&item)) { ... }
// A single-threaded object; Reset() it for each new connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/packet_header.h"

class CStreamReassembler {
 public:
  // The largest payload length accepted (the biggest real messages are a few
  // kilobytes: song-list replies and queue replies).
  static constexpr std::size_t kMaxPacketLength = 4u * 1024u * 1024u;

  enum class ItemKind {
    kPacket,     // a whole packet: `packet`
    kBadMagic,   // wrong magic: `dropped_bytes` were discarded
    kOversized,  // length above the limit: `declared_length`, `dropped_bytes`
  };

  struct Item {
    ItemKind kind = ItemKind::kPacket;
    Packet packet;
    std::uint32_t code = 0;             // kPacket, kOversized: the header's code (else 0)
    std::uint32_t declared_length = 0;  // kPacket, kOversized: the header's length
    std::size_t dropped_bytes = 0;      // kBadMagic, kOversized
  };

  explicit CStreamReassembler(std::size_t max_packet_length = kMaxPacketLength);

  // Appends the bytes of one read.
  void Feed(std::string_view bytes);

  // Takes the next whole packet or drop event from the buffered bytes. Returns
  // false when no whole packet is buffered (the rest waits for more bytes).
  bool Next(Item* item);

  // Forgets all buffered bytes and any pending trailer skip.
  void Reset();

  // Bytes buffered and not yet yielded (an unfinished packet).
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  void Drop(Item* item, ItemKind kind, std::uint32_t code, std::uint32_t declared_length);
  void Compact();

  std::size_t max_packet_length_;
  std::string buffer_;
  std::size_t start_ = 0;         // first unconsumed byte of buffer_
  std::size_t pending_skip_ = 0;  // trailer bytes still to skip
};
