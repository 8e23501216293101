// The phone remote's web service: cpp-httplib on a thread of its own (and a
// small pool of its own for the requests), answering through
// HandleRemoteRequest. It never touches the view or the link: a reservation
// goes to the sink, which posts it to the window thread.
//
// Start and Stop are for the owner's thread; Stop waits for the thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "features/remote/remote_api.h"
#include "features/remote/remote_room.h"

class CRemoteService {
 public:
  CRemoteService(CRemoteRoom* room, RemoteReserveSink reserve);
  ~CRemoteService();
  CRemoteService(const CRemoteService&) = delete;
  CRemoteService& operator=(const CRemoteService&) = delete;

  // Listens on address ("" or "0.0.0.0": every address) and port (0: one
  // the system picks); false, with *why said, when it cannot.
  bool Start(const std::string& address, std::uint16_t port, std::string* why);
  void Stop();
  // The port listened on; 0 when stopped.
  std::uint16_t port() const { return m_port; }

 private:
  struct Server;
  CRemoteRoom* m_room;
  RemoteReserveSink m_reserve;
  std::unique_ptr<Server> m_server;
  std::thread m_thread;
  std::uint16_t m_port = 0;
};
