// The phone remote's requests, apart from the HTTP server that carries them
// (remote_service) so that every rule is in one place:
//
//   GET  /r/CODE                 the page, in the phone's language
//   GET  /r/CODE/api/state       {"link":bool,"languages":[...],"queue":[...]}
//   GET  /r/CODE/api/search?q=TEXT&lang=CODE
//                                {"results":[{"song","title","artist"}],"more":bool}
//   POST /r/CODE/api/reserve     {"song":N,"singer":"...","pitch":P,"tempo":T}
//
// A request whose path does not carry the room's current code gets 403 and
// does nothing, whatever else it is. The API speaks JSON only (a reservation
// must be sent as application/json); bodies are at most 4 KiB; at most 10
// reservations a minute from one address and 60 in all; names are cut to the
// 20 units of the reservation packet; pitch -6..6, tempo -10..10; only songs
// of the catalogue. Nothing else of the client (settings, lock, mixer,
// updates) has a path here, and no file is read: the page is the program's.
// Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "features/remote/remote_room.h"

inline constexpr std::size_t kRemoteBodyMaxBytes = 4096;
inline constexpr std::size_t kReservationNameUnits = 20;
inline constexpr int kRemotePitchSteps = 6;
inline constexpr int kRemoteTempoSteps = 10;

struct RemoteRequest {
  std::string method;  // "GET", "POST"
  std::string path;
  std::string query_text;      // q
  std::string query_language;  // lang
  std::string content_type;
  std::string accept_language;
  std::string body;
  std::string client_address;
  std::uint32_t now_ms = 0;
};

struct RemoteResponse {
  int status = 404;
  std::string content_type = "application/json";
  std::string body;
};

// A reservation the service hands to the window thread.
struct RemoteReservation {
  std::uint32_t song = 0;
  int pitch = 0;
  int tempo = 0;
  std::u16string singer;
  std::u16string title;
};

using RemoteReserveSink = std::function<void(RemoteReservation)>;

RemoteResponse HandleRemoteRequest(CRemoteRoom& room, const RemoteRequest& request, const RemoteReserveSink& reserve);

// A singer's name as the packet takes it: control characters dropped, white
// space trimmed, cut to 20 UTF-16 units (never inside a surrogate pair).
std::u16string CutSingerName(std::u16string_view name);
