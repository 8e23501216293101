/*
 * Answers the phone remote's requests from the room's songbook, queue and link state.
 * HandleRemoteRequest checks the path prefix and the room code before anything else, then hands
 * the rest of the path to the page, state, search or reserve branch. The first three only read; a
 * reservation is checked step by step, and the first failed check decides the status. One that
 * passes them all goes to the caller's sink, and nothing here talks to the player directly.
 */
#include "features/remote/remote_api.h"

#include "base/json_reader.h"
#include "base/json_writer.h"
#include "catalogue/song_record.h"
#include "catalogue/song_search.h"
#include "features/remote/remote_page.h"
#include "platform/code_page.h"

namespace {

constexpr std::string_view kRoomPrefix = "/r/";

// Hides the parsed JSON type of the same name inside this namespace, which is why that type is
// written ::Json below.
RemoteResponse Json(int status, std::string body) { return {status, "application/json", std::move(body)}; }

// The body is an object with the one member "error". The phone page goes by the status and does
// not show this text.
RemoteResponse Error(int status, std::string_view what) {
  CJsonWriter w;
  w.BeginObject().Key("error").String(what).EndObject();
  return Json(status, w.Take());
}

void WriteSong(CJsonWriter& w, std::u16string_view record) {
  using namespace song_record;
  w.BeginObject();
  // Written as a string, although a reservation needs an integer: the page converts it with
  // Number() before sending it back.
  w.Key("song").String(Field(record, kIndex));
  w.Key("title").String(StripSortPrefix(Field(record, kTitle)));
  w.Key("artist").String(StripSortPrefix(Field(record, kArtist)));
  w.Key("language").String(SearchLanguageOf(record));
  w.EndObject();
}

// "(pitch,tempo,name)": the singer after the second comma.
std::u16string_view SingerOfQueueRow(std::u16string_view reservation) {
  // Takes off one pair of brackets and keeps everything after the second comma, so commas in a
  // name survive: "(2,-1,Ann, Bo)" gives "Ann, Bo". With fewer than two commas the result is
  // empty. It is a view into the argument and lives no longer than that text.
  if (reservation.size() >= 2 && reservation.front() == u'(' && reservation.back() == u')') {
    reservation = reservation.substr(1, reservation.size() - 2);
  }
  const std::size_t first = reservation.find(u',');
  if (first == std::u16string_view::npos) return {};
  const std::size_t second = reservation.find(u',', first + 1);
  if (second == std::u16string_view::npos) return {};
  return reservation.substr(second + 1);
}

// Without a songbook "languages" is an empty array rather than missing, because the page reads it
// as an array on every poll.
RemoteResponse State(CRemoteRoom& room) {
  CJsonWriter w;
  w.BeginObject();
  w.Key("link").Bool(room.LinkUp());
  w.Key("languages").BeginArray();
  if (auto songbook = room.Songbook()) {
    for (const auto& language : songbook->languages()) {
      w.BeginObject().Key("code").String(std::u16string_view(language.code));
      w.Key("count").Int(static_cast<long long>(language.count)).EndObject();
    }
  }
  w.EndArray();
  w.Key("queue").BeginArray();
  for (const std::u16string& row : room.Queue()) {
    using song_record::Field;
    w.BeginObject();
    w.Key("song").String(Field(row, 0));
    w.Key("title").String(Field(row, 1));
    w.Key("artist").String(Field(row, 2));
    w.Key("singer").String(SingerOfQueueRow(Field(row, 3)));
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return Json(200, w.Take());
}

RemoteResponse Search(CRemoteRoom& room, const RemoteRequest& request) {
  // Both limits count UTF-8 bytes and are tested before the texts are converted.
  if (request.query_text.size() > kRemoteBodyMaxBytes || request.query_language.size() > 8) {
    return Error(400, "query");
  }
  const std::u16string text = platform::Utf8ToUtf16(request.query_text);
  const std::u16string language = platform::Utf8ToUtf16(request.query_language);
  CJsonWriter w;
  w.BeginObject().Key("results").BeginArray();
  // Set by the songbook's search; with no songbook the answer is an empty list with "more" false.
  bool more = false;
  if (auto songbook = room.Songbook()) {
    for (const std::u16string& record : songbook->Search(text, language, kRemoteResultsMax, &more)) {
      WriteSong(w, record);
    }
  }
  w.EndArray().Key("more").Bool(more).EndObject();
  return Json(200, w.Take());
}

// Writes *out only on success, so the caller's default survives a failure. A number with a
// fraction part, even 2.0, is not an integer to the parser and is refused.
bool IntMember(const ::Json& body, const char* key, long long low, long long high, long long* out) {
  const auto it = body.find(key);
  if (it == body.end()) return false;
  if (!it->is_number_integer()) return false;
  const long long v = it->get<long long>();
  if (v < low || v > high) return false;
  *out = v;
  return true;
}

RemoteResponse Reserve(CRemoteRoom& room, const RemoteRequest& request, const RemoteReserveSink& reserve) {
  // The tests that need only the method, type and size come first, so a body over the limit is
  // never parsed.
  if (request.method != "POST") return Error(405, "method");
  // A prefix test, so "application/json; charset=utf-8" passes too.
  if (request.content_type.rfind("application/json", 0) != 0) return Error(415, "json only");
  if (request.body.size() > kRemoteBodyMaxBytes) return Error(413, "too large");
  ::Json body;
  if (!ParseJson(request.body, &body) || !body.is_object()) return Error(400, "json");
  long long song = 0, pitch = 0, tempo = 0;
  constexpr long long kHighestSong = 999999;
  if (!IntMember(body, "song", 1, kHighestSong, &song)) return Error(400, "song");
  // Pitch and tempo may be left out and are then 0, but one that is present and wrong is an error
  // and not quietly taken as 0.
  if (body.contains("pitch") && !IntMember(body, "pitch", -kRemotePitchSteps, kRemotePitchSteps, &pitch)) {
    return Error(400, "pitch");
  }
  if (body.contains("tempo") && !IntMember(body, "tempo", -kRemoteTempoSteps, kRemoteTempoSteps, &tempo)) {
    return Error(400, "tempo");
  }
  std::u16string singer;
  if (body.contains("singer")) {
    const std::string* name = JsonStringMember(body, "singer");
    if (name == nullptr) return Error(400, "singer");
    singer = CutSingerName(platform::Utf8ToUtf16(*name));
  }
  auto songbook = room.Songbook();
  const std::u16string_view record =
      songbook ? songbook->FindSong(static_cast<std::uint32_t>(song)) : std::u16string_view();
  // Covers both an unknown number and a room without a songbook.
  if (record.empty()) return Error(404, "no such song");
  if (!room.LinkUp()) return Error(503, "link");
  // Asked last, so that requests refused above do not reach the limiter and cannot use up an
  // address's share.
  if (!room.limit().Allow(request.client_address, request.now_ms)) return Error(429, "too many");
  RemoteReservation r;
  r.song = static_cast<std::uint32_t>(song);
  r.pitch = static_cast<int>(pitch);
  r.tempo = static_cast<int>(tempo);
  r.singer = singer;
  r.title = std::u16string(song_record::StripSortPrefix(song_record::Field(record, song_record::kTitle)));
  // The sink takes its argument by value and gets a copy, so r can still be read for the reply
  // below.
  reserve(r);
  CJsonWriter w;
  w.BeginObject().Key("ok").Bool(true).Key("song").Int(song).Key("title").String(std::u16string_view(r.title));
  w.Key("singer").String(std::u16string_view(r.singer)).EndObject();
  // 202 says that the reservation was handed on, not that the player took it. The page treats
  // exactly this status as success.
  return Json(202, w.Take());
}

}  // namespace

// Control characters go first, so that blanks next to them are at the ends when the name is
// trimmed. Trimming comes before the cut, so leading blanks do not use up any of the 20 units.
std::u16string CutSingerName(std::u16string_view name) {
  std::u16string clean;
  for (char16_t c : name) {
    if (c < 0x20 || c == 0x7F) continue;
    clean.push_back(c);
  }
  const std::u16string_view trimmed = song_record::Trim(clean);
  std::u16string out(trimmed.substr(0, kReservationNameUnits));
  // A high surrogate cut from its low half would be a broken character.
  if (!out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF) out.pop_back();
  return out;
}

RemoteResponse HandleRemoteRequest(CRemoteRoom& room, const RemoteRequest& request, const RemoteReserveSink& reserve) {
  const std::string_view path = request.path;
  if (path.substr(0, kRoomPrefix.size()) != kRoomPrefix) return {403, "text/plain", "Forbidden\n"};
  // For "/r/AB12/api/state" this is "AB12/api/state": the slash is at 4, the code is "AB12" and
  // the rest "/api/state". Without a slash the whole remainder is the code and the rest is empty,
  // which means the page.
  const std::string_view after = path.substr(kRoomPrefix.size());
  const std::size_t slash = after.find('/');
  const std::string_view code = after.substr(0, slash);
  // The same answer as for a wrong prefix, so the reply does not tell which of the two failed.
  if (!room.CodeMatches(code)) return {403, "text/plain", "Forbidden\n"};
  const std::string_view rest = slash == std::string_view::npos ? std::string_view() : after.substr(slash);

  if (rest.empty() || rest == "/") {
    if (request.method != "GET") return Error(405, "method");
    return {200, "text/html; charset=utf-8", RemotePageHtml(PageLanguageOf(request.accept_language))};
  }
  if (rest == "/api/state") {
    if (request.method != "GET") return Error(405, "method");
    return State(room);
  }
  if (rest == "/api/search") {
    if (request.method != "GET") return Error(405, "method");
    return Search(room, request);
  }
  // Reserve tests the method itself.
  if (rest == "/api/reserve") return Reserve(room, request, reserve);
  return Error(404, "not found");
}
