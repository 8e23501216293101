// What the web service's thread knows of the room: the room code, whether
// the link to the player is up, the queue rows and the songbook. The window
// thread publishes them (remote_part); the service reads copies. One lock,
// held only to copy.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "features/remote/remote_songbook.h"
#include "features/remote/reservation_limit.h"

class CRemoteRoom {
 public:
  std::string Code() const;
  void SetCode(std::string code);
  // Whether a request's code is the room's (never for an empty room code).
  bool CodeMatches(std::string_view given) const;

  bool LinkUp() const;
  void SetLinkUp(bool up);

  // The queue rows as the link keeps them: "%06d|title|artist - album|(pitch,tempo,name)".
  std::vector<std::u16string> Queue() const;
  void SetQueue(std::vector<std::u16string> rows);

  std::shared_ptr<const CRemoteSongbook> Songbook() const;
  void SetSongbook(std::shared_ptr<const CRemoteSongbook> songbook);

  CReservationLimit& limit() { return m_limit; }

 private:
  mutable std::mutex m_mutex;
  std::string m_code;
  bool m_linkUp = false;
  std::vector<std::u16string> m_queue;
  std::shared_ptr<const CRemoteSongbook> m_songbook;
  CReservationLimit m_limit;
};
