// The update service for a test: a test CA and a server certificate for
// 127.0.0.1 made with openssl at test time, and update_https_server.py serving
// a folder over HTTPS on a loopback port.
//
//   test_support::UpdateService service;
//   ASSERT_TRUE(service.Start(dir.Join("www")));
//   // https://127.0.0.1:<service.port()>/..., trusted through service.ca_file()
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/process.h"

namespace test_support {

class UpdateService {
 public:
  UpdateService();
  ~UpdateService();
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // Makes the CA and the certificate in a folder of its own and serves root.
  // With trickle_seconds above 0 every reply's body goes out one byte every
  // that many seconds (a service that holds its clients). False when openssl
  // or python3 is missing or the server did not start.
  bool Start(const std::string& root, int trickle_seconds = 0);

  int port() const { return port_; }
  // "127.0.0.1:<port>", as the ServerName setting names it.
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  // The PEM file of the test CA.
  std::string ca_file() const;
  // The paths of the requests served so far, in order.
  std::vector<std::string> requests() const;

 private:
  std::string folder_;
  std::unique_ptr<platform::ChildProcess> server_;
  int port_ = 0;
};

// Writes the client's Quillon.ini in folder's settings (as MakeClientFolders
// lays them out) so that the update service is reached at host with scheme,
// trusting ca_file.
bool WriteClientUpdateService(const std::string& folder, const std::string& host, const std::string& ca_file,
                              const std::string& scheme = "https");

}  // namespace test_support
