/*
 * Runs a local HTTPS server for update tests, with a certificate authority made on the spot. Start
 * creates the keys and certificates with the openssl program, launches a Python server on them and
 * reads its port from the first output line. The certificates, keys and request log share one
 * temporary folder, which the destructor deletes. WriteClientUpdateService writes the settings
 * that name a server and the authority file to a client.
 */
#include "tests/support/update_service.h"

#include <stdlib.h>

#include <sstream>

#include "platform/env.h"

namespace test_support {
namespace {

constexpr int kServerStartMs = 15000;

std::string MakeFolder() {
  // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
  char pattern[] = "/tmp/cuepad-update-service-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  return made ? made : "";
}

bool Run(const std::vector<std::string>& argv) {
  std::unique_ptr<platform::ChildProcess> child = platform::DefaultProcessRunner()->Start(argv);
  if (!child) return false;
  char buf[4096];
  // Drains the output before waiting, as a child blocked on a full pipe would never exit. The time
  // limit applies to each read, not to the whole run.
  while (child->ReadOutput(buf, sizeof buf, 30000) > 0) {
  }
  int code = -1;
  return child->WaitForExit(30000, &code) && code == 0;
}

std::string Python() {
  if (platform::DefaultEnv()->Exists("/usr/bin/python3")) return "/usr/bin/python3";
  return platform::FindProgramOnPath("python3");
}

}  // namespace

UpdateService::UpdateService() : folder_(MakeFolder()) {}

UpdateService::~UpdateService() {
  // The server is let go before its folder is deleted, since its key, certificate and log lie
  // there.
  server_.reset();
  if (!folder_.empty()) platform::DefaultEnv()->DeleteFolderTree(folder_, true);
}

std::string UpdateService::ca_file() const { return folder_ + "/ca.pem"; }

bool UpdateService::Start(const std::string& root, int trickle_seconds) {
  platform::Env* env = platform::DefaultEnv();
  const std::string openssl =
      env->Exists("/usr/bin/openssl") ? "/usr/bin/openssl" : platform::FindProgramOnPath("openssl");
  const std::string python = Python();
  if (folder_.empty() || openssl.empty() || python.empty()) return false;
  const std::string f = folder_ + "/";
  if (!env->WriteFileAtomic(f + "server.ext",
                            "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                            "extendedKeyUsage=serverAuth\n")) {
    return false;
  }
  // The authority signs itself (-x509), and -nodes leaves its key unencrypted, so openssl does not
  // stop to ask for a passphrase.
  const std::vector<std::string> ca = {openssl,
                                       "req",
                                       "-x509",
                                       "-newkey",
                                       "ec",
                                       "-pkeyopt",
                                       "ec_paramgen_curve:prime256v1",
                                       "-nodes",
                                       "-keyout",
                                       f + "ca.key",
                                       "-out",
                                       f + "ca.pem",
                                       "-days",
                                       "2",
                                       "-subj",
                                       "/CN=Cuepad Test CA",
                                       "-addext",
                                       "basicConstraints=critical,CA:TRUE",
                                       "-addext",
                                       "keyUsage=critical,keyCertSign,cRLSign"};
  const std::vector<std::string> csr = {
      openssl,        "req",     "-newkey",        "ec",   "-pkeyopt",       "ec_paramgen_curve:prime256v1",
      "-nodes",       "-keyout", f + "server.key", "-out", f + "server.csr", "-subj",
      "/CN=127.0.0.1"};
  const std::vector<std::string> sign = {openssl,         "x509",           "-req",   "-in",        f + "server.csr",
                                         "-CA",           f + "ca.pem",     "-CAkey", f + "ca.key", "-CAcreateserial",
                                         "-out",          f + "server.pem", "-days",  "2",          "-extfile",
                                         f + "server.ext"};
  // The order matters: signing reads ca.pem and ca.key from the first command and server.csr from
  // the second. The first failure skips the rest.
  if (!Run(ca) || !Run(csr) || !Run(sign)) return false;

  std::vector<std::string> argv = {python,   std::string(CUEPAD_SOURCE_DIR) + "/tests/support/update_https_server.py",
                                   "--root", root,
                                   "--cert", f + "server.pem",
                                   "--key",  f + "server.key",
                                   "--log",  f + "requests.log"};
  if (trickle_seconds > 0) argv.insert(argv.end(), {"--trickle", std::to_string(trickle_seconds)});
  server_ = platform::DefaultProcessRunner()->Start(argv);
  if (!server_) return false;
  std::string out;
  char buf[256];
  // The line may arrive in pieces, such as "listen" and then "ing 40123", so reads are joined
  // until a newline shows up. Output that ends or stays silent too long makes Start fail.
  while (out.find('\n') == std::string::npos) {
    const std::int64_t n = server_->ReadOutput(buf, sizeof buf, kServerStartMs);
    if (n <= 0) return false;
    out.append(buf, static_cast<std::size_t>(n));
  }
  std::istringstream line(out);
  std::string word;
  // "listening 40123" gives the word and port_ = 40123. If no number follows, the extraction
  // stores 0 and the check below fails.
  line >> word >> port_;
  return word == "listening" && port_ > 0;
}

std::vector<std::string> UpdateService::requests() const {
  std::string text;
  platform::DefaultEnv()->ReadFile(folder_ + "/requests.log", &text);
  std::vector<std::string> out;
  std::istringstream in(text);
  // A closing newline adds no empty entry: "a\nb\n" gives two lines. With no log file the text
  // stays empty and so does the result.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool WriteClientUpdateService(const std::string& folder, const std::string& host, const std::string& ca_file,
                              const std::string& scheme) {
  // The scheme goes under ServerPort, so "https" is written as ServerPort=https; no port number
  // has a key of its own here.
  const std::string ini =
      "[Quillon]\r\nServerName=" + host + "\r\nServerPort=" + scheme + "\r\nUpdateCaFile=" + ca_file + "\r\n";
  return platform::DefaultEnv()->WriteFileAtomic(folder + "/config/Orvane Multimedia Inc./Quillon.ini", ini);
}

}  // namespace test_support
