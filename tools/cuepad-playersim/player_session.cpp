/*
 * Answers one client packet at a time from the shared PlayerWorld. Handle() picks a case by packet
 * code, parses the request, adds what it decoded to the record fields, then reads or changes the
 * world and returns the encoded answers. Each case that parses does so before it touches the
 * world, so a malformed request changes nothing and gets no answer. The world is reached through a
 * pointer, so a change made for one link shows in the answers to others using the same world.
 */
#include "tools/cuepad-playersim/player_session.h"

#include "link/byte_io.h"
#include "link/client_packet_parser.h"
#include "link/player_packet_builder.h"

namespace playersim {
namespace {

// The list-reply payload before the records: the first index.
constexpr std::size_t kListReplyHead = 4;

}  // namespace

// Builds one reply holding as many whole records as fit, starting at first. With reply_bytes at
// 1000 and records of 300 bytes, the size grows 4, 304, 604, 904 and the fourth record would make
// 1204, so three are sent. When first is at or past the end, the loop does not run and the count
// is 0.
std::string PlayerSession::ListReply(std::uint32_t code, const EncodedRecords& wire, std::uint32_t first) const {
  // Records from `first` while they fit the reply size; one always goes.
  std::size_t bytes = kListReplyHead;
  std::size_t end = first;
  for (; end < wire.size(); ++end) {
    const std::size_t size = wire.RecordSize(end);
    // The end > first test lets the first record through even if it alone exceeds the limit;
    // without it the client would get no records and could never move past that one.
    if (end > first && bytes + size > world_->reply_bytes) break;
    bytes += size;
  }
  std::string payload(kListReplyHead, '\0');
  payload.reserve(bytes);
  // The reply repeats the index it starts from, ahead of the records.
  byte_io::PutU32(&payload, 0, first);
  payload.append(wire.Range(first, end));
  return EncodePacket(code, static_cast<std::uint32_t>(end > first ? end - first : 0), payload);
}

// Returns the packets to send, in order; an empty result means the request has no answer. The
// members added to *fields are those that end up in the record line.
std::vector<std::string> PlayerSession::Handle(const Packet& packet, CJsonWriter* fields) {
  std::vector<std::string> out;
  PlayerWorld& w = *world_;
  // Out is still empty wherever this is used, so the caller gets no packets, only the mark in the
  // fields.
  auto malformed = [&]() {
    fields->Key("malformed").Bool(true);
    return out;
  };
  switch (packet.header.code) {
    case PKT_LIST_INFO: {
      ListInfoReply reply;
      reply.list_total = static_cast<std::uint32_t>(w.catalogue.size());
      reply.timestamp = w.timestamp;
      reply.options = w.list_options;
      out.push_back(BuildListInfoReply(reply));
      return out;
    }
    case PKT_LIST_PART1:
    case PKT_LIST_PART2: {
      ListPartRequest request;
      bool part1 = packet.header.code == PKT_LIST_PART1;
      // The two parts have their own parsers but fill the same request type, so the rest of the
      // case is shared. The client's list_total is recorded but not compared with the catalogue.
      if ((part1 ? ParseListPart1(packet, &request) : ParseListPart2(packet, &request)) != ParseResult::kOk) {
        return malformed();
      }
      fields->Key("next_index").Int(static_cast<long long>(request.next_index));
      fields->Key("list_total").Int(static_cast<long long>(request.list_total));
      if (part1) {
        out.push_back(ListReply(PKT_LIST_PART1_REPLY, w.catalogue.Part1Wire(), request.next_index));
      } else if (!w.faults.no_part2) {
        out.push_back(ListReply(PKT_LIST_PART2_REPLY, w.catalogue.Part2Wire(), request.next_index));
      }
      return out;
    }
    case PKT_STATUS: {
      StatusRequest request;
      if (ParseStatus(packet, &request) != ParseResult::kOk) return malformed();
      // The staff call flag is only recorded here; it does not alter the status that is sent.
      fields->Key("staff_call").Bool(request.staff_call);
      out.push_back(w.status.BuildStatus());
      return out;
    }
    case PKT_MIXER:
      out.push_back(w.status.BuildMixer());
      return out;
    case PKT_RESERVE: {
      ReserveRequest request;
      if (ParseReserve(packet, &request) != ParseResult::kOk) return malformed();
      fields->Key("song").Int(static_cast<long long>(request.song));
      fields->Key("pitch").Int(static_cast<long long>(request.pitch));
      fields->Key("tempo").Int(static_cast<long long>(request.tempo));
      fields->Key("customer").String(std::u16string_view(request.name));
      // No packet answers a reservation; its effect shows in the reply to a later PKT_QUEUE. Queue
      // edits work the same way.
      w.queue.Reserve(request);
      return out;
    }
    case PKT_QUEUE_EDIT: {
      QueueEditRequest request;
      if (ParseQueueEdit(packet, &request) != ParseResult::kOk) return malformed();
      fields->Key("song").Int(static_cast<long long>(request.song));
      fields->Key("position").Int(static_cast<long long>(request.position));
      fields->Key("operation").Int(static_cast<long long>(request.operation));
      w.queue.Edit(request);
      return out;
    }
    case PKT_QUEUE:
      out.push_back(w.queue.BuildReply());
      return out;
    case PKT_FAV_LOAD: {
      FavNameRequest request;
      if (ParseFavLoad(packet, &request) != ParseResult::kOk) return malformed();
      fields->Key("list_name").String(std::u16string_view(request.name));
      std::vector<std::uint32_t> songs;
      std::uint32_t result = w.favourites.Load(request.name, &songs);
      // The fav_long setting changes only the message layout; the result and the songs are the
      // same in both.
      out.push_back(w.fav_long ? BuildFavLoadLongReply(result, songs) : BuildFavLoadReply(result, songs));
      return out;
    }
    case PKT_FAV_CREATE: {
      FavNameRequest request;
      if (ParseFavCreate(packet, &request) != ParseResult::kOk) return malformed();
      fields->Key("list_name").String(std::u16string_view(request.name));
      out.push_back(BuildFavCreateReply(w.favourites.Create(request.name)));
      return out;
    }
    case PKT_FAV_SAVE: {
      FavSaveRequest request;
      if (ParseFavSave(packet, &request) != ParseResult::kOk) return malformed();
      fields->Key("list_name").String(std::u16string_view(request.name));
      // This trimmed copy is for the record alone. Songs 5, 0, 7, 0, 0 are recorded as 5, 0, 7:
      // zeros at the end are dropped, one in between stays.
      std::vector<std::uint32_t> songs(request.songs.begin(), request.songs.end());
      while (!songs.empty() && songs.back() == 0) songs.pop_back();
      fields->Key("songs").BeginArray();
      for (std::uint32_t song : songs) fields->Int(song);
      fields->EndArray();
      // Save() is given the request's full song array, not the trimmed copy.
      std::uint32_t result = w.favourites.Save(request.name, request.songs);
      out.push_back(w.fav_long ? BuildFavSaveLongReply(result) : BuildFavSaveReply(result));
      return out;
    }
    case PKT_PLAYER_CMD: {
      PlayerCmdRequest request;
      if (ParsePlayerCmd(packet, &request) != ParseResult::kOk) return malformed();
      fields->Key("command").Int(static_cast<long long>(request.command));
      fields->Key("argument").Int(static_cast<long long>(request.argument));
      if (request.command == kCmdNext || request.command == kCmdPlay) {
        // Next moves the queue on at once, while play does so only when no song is playing. Play
        // during a song does nothing, and neither command is answered.
        if (request.command == kCmdNext || w.queue.playing() == 0) w.queue.Next();
      } else if (request.command == kCmdStop) {
        w.queue.Stop();
      } else if (w.status.ApplyCommand(request.command, request.argument)) {
        // Pitch, tempo and vocal are part of the status message, so these five commands are
        // answered with it and the rest with the mixer message.
        bool status_field = request.command == kCmdPitchUp || request.command == kCmdPitchDown ||
                            request.command == kCmdTempoUp || request.command == kCmdTempoDown ||
                            request.command == kCmdVocal;
        out.push_back(status_field ? w.status.BuildStatus() : w.status.BuildMixer());
      }
      return out;
    }
    // Other codes add no fields and get no answer.
    default:
      return out;
  }
}

}  // namespace playersim
