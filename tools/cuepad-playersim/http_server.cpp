/*
 * Answers HTTP requests for the simulated player from three sources, tried in this order:
 * generated bytes held in memory, the pack folder and the served folder. Start binds the port and
 * runs cpp-httplib on a thread; its one catch-all handler passes the request path to Answer, which
 * builds a whole Reply in memory for the handler to move into the response. Stop ends and joins
 * that thread before the server object goes, and the destructor calls it too.
 */
#include "tools/cuepad-playersim/http_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>

namespace playersim {
namespace {

// 500 steps of 10 ms let Start wait about 5 seconds before it gives up.
constexpr int kStartWaitSteps = 500;
constexpr int kStartWaitStepMs = 10;

// The whole file in one read into a string of its size, so that a large
// file (sortable.zip) starts going out as soon as a generated one does.
bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  out->resize(static_cast<std::size_t>(size));
  return static_cast<bool>(in.read(out->data(), size));
}

// The suffix match is case-sensitive, so A.ZIP goes out as application/octet-stream.
std::string TypeOf(const std::string& name) {
  auto ends = [&](std::string_view suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (ends(".txt")) return "text/plain";
  if (ends(".zip")) return "application/zip";
  if (ends(".html")) return "text/html";
  return "application/octet-stream";
}

}  // namespace

HttpServer::HttpServer(HttpContent content)
    : content_(std::move(content)), pack_(content_.pack_dir), www_(content_.www_dir) {}

HttpServer::~HttpServer() { Stop(); }

// Names come in the order generated, pack, served folder, the same order in which Answer looks
// them up. A name found twice stays only at its first place.
std::vector<std::string> HttpServer::RootNames() const {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : content_.generated) names.push_back(name);
  std::vector<std::string> more;
  if (pack_.List("", &more)) names.insert(names.end(), more.begin(), more.end());
  if (www_.List("", &more)) names.insert(names.end(), more.begin(), more.end());
  std::vector<std::string> unique;
  for (const std::string& name : names) {
    if (std::find(unique.begin(), unique.end(), name) == unique.end()) unique.push_back(name);
  }
  return unique;
}

HttpServer::Reply HttpServer::Answer(const std::string& path) const {
  Reply reply;
  if (path.empty() || path.front() != '/') return reply;
  std::string relative = path.substr(1);
  // This test comes before every lookup, so a refused path reaches neither folder.
  if (!ServedFolder::SafeRelative(relative)) {
    reply.status = 403;
    reply.body = "refused\n";
    return reply;
  }
  if (relative.empty() || relative.back() == '/') {
    std::vector<std::string> names;
    // The root and the update folder count as found whatever List returns; any other folder that
    // www_ cannot list stays a 404.
    bool found = relative.empty() || www_.List(relative, &names) || relative == kUpdateFolder;
    if (relative.empty()) names = RootNames();
    if (!found) return reply;
    reply.status = 200;
    reply.type = "text/html";
    reply.body = ListingPage(names, !content_.no_html);
    return reply;
  }
  if (auto it = content_.generated.find(relative); it != content_.generated.end()) {
    reply.status = 200;
    reply.type = TypeOf(relative);
    reply.body = it->second;
    return reply;
  }
  std::string file = pack_.Resolve(relative);
  if (file.empty()) file = www_.Resolve(relative);
  if (!file.empty() && ReadFile(file, &reply.body)) {
    reply.status = 200;
    reply.type = TypeOf(relative);
  }
  return reply;
}

bool HttpServer::Start(const std::string& host, int port, std::string* error) {
  // cpp-httplib may throw (threads, regular expressions); nothing escapes here.
  try {
    server_ = std::make_unique<httplib::Server>();
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Reply reply = Answer(request.path);
      response.status = reply.status;
      // The body is handed over, not copied once more.
      response.body = std::move(reply.body);
      response.set_header("Content-Type", reply.type);
    });
    if (port == 0) {
      port_ = server_->bind_to_any_port(host);
      // A failed bind gives -1 here; turning it into 0 lets the one test below cover both ways of
      // binding.
      if (port_ < 0) port_ = 0;
    } else if (server_->bind_to_port(host, port)) {
      port_ = port;
    }
    if (port_ == 0) {
      *error = "cannot listen for HTTP on " + host + ":" + std::to_string(port);
      server_.reset();
      return false;
    }
    // listen_after_bind blocks until the server is stopped, so it needs its own thread. An
    // exception leaving that thread would end the process, hence the inner catch.
    thread_ = std::thread([this] {
      try {
        server_->listen_after_bind();
      } catch (const std::exception&) {
      }
    });
    // stop() does nothing to a server that has not begun to listen, so Start
    // returns only once it has.
    for (int i = 0; i < kStartWaitSteps && !server_->is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kStartWaitStepMs));
    }
    if (!server_->is_running()) {
      *error = "the HTTP service did not start";
      Stop();
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    *error = std::string("HTTP service: ") + e.what();
    server_.reset();
    return false;
  }
}

// The order matters: stop() makes listen_after_bind return, join() waits for that, and only then
// may the server go, since the thread uses it until the end. The null and joinable tests let a
// second call do nothing, as when main stops the service and the destructor follows.
void HttpServer::Stop() {
  if (server_ != nullptr) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

}  // namespace playersim
