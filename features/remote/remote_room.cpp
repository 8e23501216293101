/*
 * Keeps the room's state under one mutex, so the window thread can publish while request threads
 * read. Getters return copies, and each call locks on its own, so values from two calls may belong
 * to different moments.
 */
#include "features/remote/remote_room.h"

#include "features/remote/room_code.h"

std::string CRemoteRoom::Code() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_code;
}

void CRemoteRoom::SetCode(std::string code) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_code = std::move(code);
}

bool CRemoteRoom::CodeMatches(std::string_view given) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return RoomCodeMatches(given, m_code);
}

bool CRemoteRoom::LinkUp() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_linkUp;
}

void CRemoteRoom::SetLinkUp(bool up) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_linkUp = up;
}

std::vector<std::u16string> CRemoteRoom::Queue() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_queue;
}

void CRemoteRoom::SetQueue(std::vector<std::u16string> rows) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_queue = std::move(rows);
}

// Copies only the pointer: a search holding it keeps its songbook alive when SetSongbook puts a
// new one in place.
std::shared_ptr<const CRemoteSongbook> CRemoteRoom::Songbook() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_songbook;
}

void CRemoteRoom::SetSongbook(std::shared_ptr<const CRemoteSongbook> songbook) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_songbook = std::move(songbook);
}
