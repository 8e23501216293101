// The record of every packet the simulated player receives: one JSON object
// a line, written and flushed as each packet arrives, so a test can read what
// the client sent while the player still runs.
//
//   {"seq":3,"conn":1,"code":320,"name":"PKT_RESERVE","length":52,
//    "parameter":0,"song":1234,"pitch":2,"tempo":-1,"customer":"Ann",
//    "payload":"000004d2..."}
//
// seq counts every line of the run from 1, conn numbers the links from 1.
// The decoded fields depend on the code (see player_session.h); a request
// too short for its layout has "malformed":true. Link events are lines with
// an "event" key instead of a code: "connect", "close", "bad_magic",
// "oversized".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/json_writer.h"
#include "link/packet_header.h"

namespace playersim {

class PacketRecord {
 public:
  PacketRecord() = default;
  ~PacketRecord();
  PacketRecord(const PacketRecord&) = delete;
  PacketRecord& operator=(const PacketRecord&) = delete;

  // Opens (creates or empties) the record file. Without a file nothing is
  // written, but lines are still numbered.
  bool Open(const std::string& path);

  // Writes one packet line: header fields, then `fields` (members decoded by
  // the caller, CJsonWriter::Members), then the payload in hexadecimal.
  void Packet(int conn, const ::Packet& packet, const CJsonWriter& fields);

  // Writes one event line with the given fields after the event's name.
  void Event(int conn, std::string_view event, const CJsonWriter& fields);

 private:
  // A line's start: the object opened, seq (counted here) and conn.
  void Start(CJsonWriter* line, int conn);
  void Write(CJsonWriter* line);
  std::FILE* file_ = nullptr;
  std::uint64_t seq_ = 0;
};

}  // namespace playersim
