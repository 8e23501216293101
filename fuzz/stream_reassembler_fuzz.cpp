// Arbitrary bytes, cut into arbitrary reads, through the stream reassembler
// and then every parser (both directions) on every packet it yields.
//
// Input layout: the first byte seeds the read sizes; the rest is the stream.
// Besides memory safety, this checks the reassembler's promise that the
// chunking does not change what a clean stream yields: the same input fed as
// one read and as many reads gives the same packets as long as no drop event
// occurs in either run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "link/client_packet_parser.h"
#include "link/packet_parser.h"
#include "link/stream_reassembler.h"

namespace {

void ParseEverything(const Packet& packet) {
  ListInfoReply list_info;
  ListPart1Reply part1;
  ListPart2Reply part2;
  FavLoadReply fav_load;
  FavResultReply fav_result;
  StatusReply status;
  MixerReply mixer;
  QueueReply queue;
  Notice notice;
  TimeoutNotice timeout;
  ParseListInfoReply(packet, &list_info);
  ParseListPart1Reply(packet, &part1);
  ParseListPart2Reply(packet, &part2);
  ParseFavLoadReply(packet, &fav_load);
  ParseFavResultReply(packet, &fav_result);
  ParseStatusReply(packet, &status);
  ParseMixerReply(packet, &mixer);
  if (ParseQueueReply(packet, &queue) == ParseResult::kOk) ListedQueueEntries(queue);
  ParseNotice(packet, &notice);
  ParseTimeoutNotice(packet, &timeout);

  ListPartRequest part;
  ReserveRequest reserve;
  QueueEditRequest edit;
  FavNameRequest name;
  FavSaveRequest save;
  StatusRequest status_request;
  PlayerCmdRequest command;
  ParseListInfo(packet);
  ParseMixer(packet);
  ParseQueue(packet);
  ParseListPart1(packet, &part);
  ParseListPart2(packet, &part);
  ParseReserve(packet, &reserve);
  ParseQueueEdit(packet, &edit);
  ParseFavLoad(packet, &name);
  ParseFavCreate(packet, &name);
  ParseFavSave(packet, &save);
  ParseStatus(packet, &status_request);
  ParsePlayerCmd(packet, &command);
  PacketCodeName(packet.header.code);

  // A parser must also cope with a header that declares more than it holds.
  if (!packet.payload.empty()) {
    Packet lying = packet;
    lying.payload.pop_back();
    ParseListPart1Reply(lying, &part1);
    ParseListPart2Reply(lying, &part2);
    ParseStatusReply(lying, &status);
    ParseMixerReply(lying, &mixer);
    ParseQueueReply(lying, &queue);
  }
}

struct Outcome {
  std::vector<Packet> packets;
  bool dropped = false;
};

Outcome Run(std::string_view stream, const std::vector<std::size_t>& read_sizes) {
  // A small limit so that the oversized path is reached by short inputs.
  CStreamReassembler reassembler(4096);
  Outcome outcome;
  std::size_t at = 0;
  std::size_t i = 0;
  while (at < stream.size()) {
    const std::size_t n = read_sizes.empty() ? stream.size() : read_sizes[i++ % read_sizes.size()];
    reassembler.Feed(stream.substr(at, n));
    at += n;
    CStreamReassembler::Item item;
    while (reassembler.Next(&item)) {
      if (item.kind == CStreamReassembler::ItemKind::kPacket) {
        if (item.packet.payload.size() != item.packet.header.length) std::abort();
        ParseEverything(item.packet);
        outcome.packets.push_back(std::move(item.packet));
      } else {
        outcome.dropped = true;
      }
    }
    if (reassembler.buffered() > 4096 + kPacketHeaderSize + n) std::abort();
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint32_t seed = data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::size_t> read_sizes;
  for (int i = 0; i < 16; ++i) {
    seed = seed * 1103515245u + 12345u;
    read_sizes.push_back(1 + (seed >> 16) % 64);
  }
  const Outcome whole = Run(stream, {});
  const Outcome split = Run(stream, read_sizes);
  if (!whole.dropped && !split.dropped) {
    if (whole.packets.size() != split.packets.size()) std::abort();
    for (std::size_t i = 0; i < whole.packets.size(); ++i) {
      const Packet& a = whole.packets[i];
      const Packet& b = split.packets[i];
      if (a.header.code != b.header.code || a.header.parameter != b.header.parameter || a.payload != b.payload) {
        std::abort();
      }
    }
  }
  return 0;
}
