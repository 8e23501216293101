// The player's HTTP service: GET (and HEAD) of
//   /                     listing page: the catalogue, the prebuilt index
//                         files when made, and every file and folder of the
//                         served folder
//   /zemtplaylist.txt     the catalogue as a playlist file
//   /build.txt, /sortable.zip   the prebuilt index files (--sortable)
//   /NAME, /DIR/NAME      files of the served folder (--www): shared
//                         favourites files, orvaneupdate/ and anything else
//   /DIR/                 listing page of a sub-folder; /orvaneupdate/ is
//                         always answered, empty without such a folder
// Anything else is 404; a path that would leave the folder is 403.
//
// cpp-httplib serves on its own threads; everything it reads is fixed before
// Start, so no lock is needed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tools/cuepad-playersim/served_folder.h"

namespace httplib {
class Server;
}

namespace playersim {

inline constexpr std::uint16_t kHttpPort = 8081;
inline constexpr char kUpdateFolder[] = "orvaneupdate/";

struct HttpContent {
  std::map<std::string, std::string> generated;  // name -> bytes (zemtplaylist.txt)
  std::string pack_dir;                          // build.txt and sortable.zip; may be ""
  std::string www_dir;                           // the served folder; may be ""
  bool no_html = false;
};

class HttpServer {
 public:
  explicit HttpServer(HttpContent content);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds host:port (0 = any free port) and serves on a thread of its own.
  bool Start(const std::string& host, int port, std::string* error);
  int port() const { return port_; }
  void Stop();

 private:
  struct Reply {
    int status = 404;
    std::string type = "text/plain";
    std::string body;
  };
  Reply Answer(const std::string& path) const;
  std::vector<std::string> RootNames() const;

  HttpContent content_;
  ServedFolder pack_;
  ServedFolder www_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace playersim
