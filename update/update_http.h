// The update service's HTTP client: the text request for the server-name page
// and the file download for the manifest and the update program, over
// libcurl.
//
// TLS is always verified: the peer's certificate against the system's CA
// store (and the extra bundle named by the setting "UpdateCaFile", for tests
// and private services), and the host name against the certificate. A
// certificate that does not verify fails the request; it is logged. Only the
// scheme the client was set up with is spoken (the update service speaks
// "https" only), and redirects are not followed.
//
// Every request carries the headers "Vantor-Magic: My Magic Header" and
// "User-Magic: User's Magic Header", the agent name "AutoUpdateAgent", and
// asks caches for a fresh copy.
//
// A client may be given a deadline: every request ends by it (one that would
// start after it fails at once), so a service that trickles its bytes cannot
// hold the check past it; and a stop flag that ends a request at once
// (shutdown). Both are logged when they end one.
//
// Blocks the calling thread (start-up's update worker). Nothing throws.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr char kUpdateAgentName[] = "AutoUpdateAgent";
inline constexpr int kHttpOk = 200;
// The most bytes of a text reply that are kept.
inline constexpr std::size_t kMaxUpdateText = 1u << 20;
// Appended to a download's target while it arrives.
inline constexpr char kDownloadPartSuffix[] = ".part";

struct UpdateHttpOptions {
  std::string scheme = "https";  // the one protocol spoken
  std::string ca_file;           // an extra CA bundle; empty: the system's only
  // Every request ends by then; the default (the clock's epoch): no deadline.
  std::chrono::steady_clock::time_point deadline{};
  // When set and true, a request ends at once.
  std::shared_ptr<const std::atomic<bool>> stop{};
};

class CUpdateHttp {
 public:
  explicit CUpdateHttp(UpdateHttpOptions options);

  // A GET of url. Returns the HTTP status, 0 when the request failed before
  // a status arrived (no connection, a certificate that does not verify).
  // With status 200 and a "Content-Type" beginning with "text/" (any case),
  // *text is the body decoded from the ANSI code page with every "<br />"
  // made a line feed; otherwise *text is empty.
  int GetText(const std::string& url, std::u16string* text);

  // A GET of url into target. The body arrives under target + ".part" and
  // replaces target only when it is complete: status 200, no transfer error
  // and, when the reply announced a Content-Length, exactly that many bytes (a
  // reply without one keeps its whole body). A body of more than max_bytes,
  // or a transfer that takes more than time_limit_s seconds from start to
  // end, fails. Returns the HTTP status; 0 when the request failed before a
  // status, and also when a 200 reply did not arrive whole. Whatever does not
  // end in 200 leaves no file at target.
  int DownloadFile(const std::string& url, const std::string& target, std::int64_t max_bytes, int time_limit_s);

  const UpdateHttpOptions& options() const { return m_options; }
  void set_deadline(std::chrono::steady_clock::time_point deadline) { m_options.deadline = deadline; }

 private:
  UpdateHttpOptions m_options;
};

// The SHA-256 of a file as 64 lower-case hex digits; empty when it cannot be
// read.
std::string Sha256OfFile(const std::string& path);
