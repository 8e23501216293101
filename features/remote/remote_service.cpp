/*
 * Runs an httplib server between the phones and HandleRemoteRequest. Start binds the port on the
 * caller's thread, so a failure can be returned, then leaves the listening to m_thread; pool
 * threads turn each GET or POST into a RemoteRequest and write the answer back. Stop ends the
 * listening before the server is freed.
 */
#include "features/remote/remote_service.h"

#include <httplib.h>

#include <exception>

#include "base/log.h"
#include "platform/env.h"

namespace {

// Requests run on a pool of their own, not on as many threads as there are
// cores: a room has a handful of phones.
constexpr std::size_t kRequestThreads = 3;
// A connection holds its pool thread while it is served, so these limits bound how long a stalled
// phone can keep one of the three.
constexpr time_t kReadTimeoutSeconds = 5;
constexpr time_t kWriteTimeoutSeconds = 5;
constexpr std::size_t kKeepAliveRequests = 50;

void SetHeaders(httplib::Response& res) {
  // The room code is in the address: it must not leave with a link.
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("X-Frame-Options", "DENY");
  // Inline script and style are allowed because the page carries its own inside the HTML; its
  // requests may go only to this service.
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'; "
                 "img-src 'self' data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}

}  // namespace

struct CRemoteService::Server {
  httplib::Server http;
};

CRemoteService::CRemoteService(CRemoteRoom* room, RemoteReserveSink reserve)
    : m_room(room), m_reserve(std::move(reserve)) {}

// Defined here, where Server is complete, as the unique_ptr needs to delete it.
CRemoteService::~CRemoteService() { Stop(); }

bool CRemoteService::Start(const std::string& address, std::uint16_t port, std::string* why) {
  Stop();
  m_server = std::make_unique<Server>();
  httplib::Server& http = m_server->http;
  http.new_task_queue = [] { return new httplib::ThreadPool(kRequestThreads); };
  http.set_payload_max_length(kRemoteBodyMaxBytes);
  http.set_read_timeout(kReadTimeoutSeconds, 0);
  http.set_write_timeout(kWriteTimeoutSeconds, 0);
  http.set_keep_alive_max_count(kKeepAliveRequests);
  // Runs on several pool threads at once, so m_room and m_reserve must bear concurrent calls.
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    RemoteRequest r;
    r.method = req.method;
    r.path = req.path;
    if (req.has_param("q")) r.query_text = req.get_param_value("q");
    if (req.has_param("lang")) r.query_language = req.get_param_value("lang");
    r.content_type = req.get_header_value("Content-Type");
    r.accept_language = req.get_header_value("Accept-Language");
    r.body = req.body;
    r.client_address = req.remote_addr;
    r.now_ms = platform::CurrentEnv()->TimeGetTime();
    RemoteResponse out = HandleRemoteRequest(*m_room, r, m_reserve);
    res.status = out.status;
    res.set_content(out.body, out.content_type.c_str());
    SetHeaders(res);
  };
  http.Get(".*", handle);
  http.Post(".*", handle);
  // Every other method, and the errors httplib answers itself (a body over
  // the cap: 413), carry no more than their status.
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // httplib also comes here for a status of 400 or more that HandleRemoteRequest set; the check
    // keeps that body.
    if (res.body.empty()) res.set_content(std::to_string(res.status) + "\n", "text/plain");
    SetHeaders(res);
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("500\n", "text/plain");
  });
  const std::string host = address.empty() ? std::string("0.0.0.0") : address;
  bool bound = false;
  try {
    if (port == 0) {
      const int any = http.bind_to_any_port(host.c_str());
      // bind_to_any_port gives the chosen port, or -1 on failure.
      bound = any > 0;
      m_port = bound ? static_cast<std::uint16_t>(any) : 0;
    } else {
      bound = http.bind_to_port(host.c_str(), port);
      m_port = port;
    }
  } catch (...) {
    bound = false;
  }
  if (!bound) {
    if (why) *why = "cannot listen on " + host + ":" + std::to_string(port);
    m_server.reset();
    return false;
  }
  m_thread = std::thread([server = m_server.get()] {
    try {
      server->http.listen_after_bind();
    } catch (...) {
      Log("Remote: the web service stopped on an exception\n");
    }
  });
  while (!http.is_running() && m_thread.joinable()) std::this_thread::yield();
  return true;
}

void CRemoteService::Stop() {
  if (!m_server) return;
  // The thread uses the server through a raw pointer, so it must be joined before the reset. A
  // second call returns early on the null m_server.
  m_server->http.stop();
  if (m_thread.joinable()) m_thread.join();
  m_server.reset();
  m_port = 0;
}
