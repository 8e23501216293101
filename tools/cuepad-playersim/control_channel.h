// The control channel: one-line commands that make the simulated player act
// on its own, read from stdin and from local control connections. Each
// command gets one answer line, "ok ..." or "error: ...".
//
//   notice TEXT               send PKT_NOTICE with TEXT to every link
//   call TEXT                 send a staff-call notice ("[Call]" TEXT)
//   timeout-notice MS TEXT    send PKT_TIMEOUT_NOTICE
//   status [KEY=VALUE ...]    change the room status, send it to every link
//   mixer [KEY=VALUE ...]     change the mixer, send the mixer reply
//   queue add SONG [PITCH [TEMPO [NAME]]]   reserve a song
//   queue edit SONG POS OP    edit as PKT_QUEUE_EDIT does (-1 -1 -1 resets)
//   queue next | queue stop | queue clear
//   queue                     send the queue to every link
//   (every queue command sends the queue to every link afterwards)
//   fav NAME [SONG ...]       store a favourite list
//   drop                      close every link
//   links                     the number of open links
//   quit                      end the player
//   help                      list the commands
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/cuepad-playersim/player_world.h"

namespace playersim {

// What the control channel needs from the link side.
class LinkControl {
 public:
  virtual ~LinkControl() = default;
  virtual void Broadcast(const std::string& packet) = 0;
  virtual std::size_t DropAll() = 0;
  virtual std::size_t LinkCount() const = 0;
  virtual void Quit() = 0;
};

class ControlChannel {
 public:
  ControlChannel(PlayerWorld* world, LinkControl* links) : world_(world), links_(links) {}

  // Runs one command line (UTF-8, without its line end); returns the answer
  // line without its line end. An empty line gives "".
  std::string Execute(std::string_view line);

 private:
  PlayerWorld* world_;
  LinkControl* links_;
};

const char* ControlHelp();

}  // namespace playersim
