/*
 * Runs text commands against the player's world and its links, and answers with a line of text.
 * Execute peels words off the front of the line with Word, which leaves the remainder for the next
 * step, and converts the numeric ones with Number. Commands that change the status, mixer or queue
 * do so first and broadcast afterwards, so the packet is built from the new state and a refused
 * argument returns its error before anything is sent. The world and link pointers are borrowed and
 * used without a null check.
 */
#include "tools/cuepad-playersim/control_channel.h"

#include <charconv>
#include <vector>

#include "link/player_packet_builder.h"
#include "platform/code_page.h"

namespace playersim {
namespace {

// Splits off the first word; *rest is the text after it and its spaces.
std::string_view Word(std::string_view text, std::string_view* rest) {
  // text is passed by value, so a caller may give the same variable as source and rest. From "
  // add 12  3" this returns "add" and leaves "12  3", with the inner spaces kept.
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    *rest = {};
    return {};
  }
  std::size_t end = text.find(' ', start);
  if (end == std::string_view::npos) end = text.size();
  std::size_t next = text.find_first_not_of(' ', end);
  *rest = next == std::string_view::npos ? std::string_view() : text.substr(next);
  return text.substr(start, end - start);
}

// The whole word must be a number that fits T. "12x" fails because parsing stops before the end,
// yet 12 has already been written to *out, so the target must not be used after false.
template <typename T>
bool Number(std::string_view text, T* out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

const char* ControlHelp() {
  return "  notice TEXT                  send a notice to every link\n"
         "  call TEXT                    send a staff-call notice (\"[Call]\" TEXT)\n"
         "  timeout-notice MS TEXT       send a timeout notice\n"
         "  status [KEY=VALUE ...]       change the room status and send it\n"
         "  mixer [KEY=VALUE ...]        change the mixer and send the mixer reply\n"
         "  queue add SONG [PITCH [TEMPO [NAME]]]\n"
         "  queue edit SONG POS OP       OP 0 remove, 1 up, 2 down, 3 top, 4 bottom;\n"
         "                               -1 -1 -1 empties the queue\n"
         "  queue next|stop|clear        next song, stop playing, empty the queue\n"
         "  queue                        send the queue (every queue command does)\n"
         "  fav NAME [SONG ...]          store a favourite list\n"
         "  drop                         close every link\n"
         "  links                        the number of open links\n"
         "  quit                         end the player\n";
}

std::string ControlChannel::Execute(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  std::string_view rest;
  std::string_view command = Word(line, &rest);
  if (command.empty()) return "";
  PlayerWorld& w = *world_;

  if (command == "notice" || command == "call") {
    // Everything after the command word is the text, so a notice may contain spaces and needs no
    // quoting.
    std::u16string text = platform::Utf8ToUtf16(rest);
    if (command == "call") text = u"[Call]" + text;
    links_->Broadcast(BuildNotice(text));
    return "ok notice";
  }
  if (command == "timeout-notice") {
    std::string_view text;
    TimeoutNotice notice;
    // The remainder goes to text, not back into rest: "timeout-notice 500 Closing soon" gives 500
    // and "Closing soon".
    if (!Number(Word(rest, &text), &notice.time_ms)) return "error: timeout-notice MS TEXT";
    notice.text = platform::Utf8ToUtf16(text);
    links_->Broadcast(BuildTimeoutNotice(notice));
    return "ok timeout-notice";
  }
  if (command == "status" || command == "mixer") {
    std::string error;
    std::string_view word;
    while (!(word = Word(rest, &rest)).empty()) {
      // The first refused word ends the command without a broadcast. With no words at all the loop
      // is skipped and the current state is sent.
      if (!w.status.Set(word, &error)) return "error: " + error;
    }
    links_->Broadcast(command == "status" ? w.status.BuildStatus() : w.status.BuildMixer());
    return "ok " + std::string(command);
  }
  if (command == "queue") {
    std::string_view action = Word(rest, &rest);
    if (action == "add") {
      ReserveRequest request;
      if (!Number(Word(rest, &rest), &request.song) || request.song == 0) {
        return "error: queue add SONG [PITCH [TEMPO [NAME]]]";
      }
      // Pitch and tempo are optional but positional, so a name can only follow both. rest moves
      // past a word once it has parsed, and what remains is the name: "queue add 1234 2 5 Ann Lee"
      // gives pitch 2, tempo 5 and "Ann Lee". Omitted values keep the defaults of ReserveRequest.
      std::string_view after;
      if (std::string_view word = Word(rest, &after); !word.empty()) {
        if (!Number(word, &request.pitch)) return "error: bad pitch '" + std::string(word) + "'";
        rest = after;
        if (word = Word(rest, &after); !word.empty()) {
          if (!Number(word, &request.tempo)) return "error: bad tempo '" + std::string(word) + "'";
          rest = after;
        }
      }
      request.name = platform::Utf8ToUtf16(rest);
      w.queue.Reserve(request);
    } else if (action == "edit") {
      QueueEditRequest request;
      // The || operators run left to right, which is what ties the three words to song, position
      // and operation in that order.
      if (!Number(Word(rest, &rest), &request.song) || !Number(Word(rest, &rest), &request.position) ||
          !Number(Word(rest, &rest), &request.operation)) {
        return "error: queue edit SONG POS OP";
      }
      if (!w.queue.Edit(request)) return "error: no such entry or operation";
    } else if (action == "next") {
      w.queue.Next();
    } else if (action == "stop") {
      w.queue.Stop();
    } else if (action == "clear") {
      w.queue.Clear();
    } else if (!action.empty()) {
      return "error: unknown queue action '" + std::string(action) + "'";
    }
    // A bare "queue" falls through to here with nothing changed, which makes it a plain resend.
    links_->Broadcast(w.queue.BuildReply());
    return "ok queue " + std::to_string(w.queue.entries().size());
  }
  if (command == "fav") {
    std::string_view name = Word(rest, &rest);
    if (name.empty()) return "error: fav NAME [SONG ...]";
    std::vector<std::uint32_t> songs;
    std::string_view word;
    // The numbers are gathered before Save is called, so one bad word leaves the stored list as it
    // was.
    while (!(word = Word(rest, &rest)).empty()) {
      std::uint32_t song = 0;
      if (!Number(word, &song)) return "error: bad song number '" + std::string(word) + "'";
      songs.push_back(song);
    }
    // An empty name was refused above, so the only name Save can still turn down is the keep-alive
    // one.
    if (w.favourites.Save(platform::Utf8ToUtf16(name), songs) != kFavSaved) return "error: reserved name";
    return "ok fav " + std::to_string(songs.size());
  }
  if (command == "drop") return "ok dropped " + std::to_string(links_->DropAll());
  if (command == "links") return "ok links " + std::to_string(links_->LinkCount());
  if (command == "quit") {
    links_->Quit();
    return "ok quit";
  }
  // This is a separate short list because an answer must fit on one line, which the text of
  // ControlHelp does not.
  if (command == "help") return "ok commands: notice call timeout-notice status mixer queue fav drop links quit";
  return "error: unknown command '" + std::string(command) + "'";
}

}  // namespace playersim
