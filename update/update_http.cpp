/*
 * Sends each GET through its own curl handle, which Request prepares with the headers, TLS checks
 * and scheme limit common to text and file requests. GetText and DownloadFile add a write callback
 * and a time limit, then call Perform, which sets the deadline and the stop flag last and reports
 * HTTP status and curl result separately. The callbacks fill a local sink and refuse a piece that
 * would pass the size limit, which makes curl end the transfer. Sha256OfFile uses no network.
 */
#include "update/update_http.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <memory>
#include <mutex>

#include "base/log.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/env.h"

namespace {

constexpr long kConnectTimeoutSeconds = 15;
// A transfer slower than this many bytes a second for this long is ended.
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 60;
constexpr long kTextTimeoutSeconds = 60;
constexpr char kSystemCaFolder[] = "/etc/ssl/certs";
constexpr char16_t kLineBreakTag[] = u"<br />";

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// One request's easy handle with everything every request sets.
class Request {
 public:
  // When curl gives no handle the constructor stops early and get() returns null; callers must
  // test that before they set options or call Perform.
  Request(const UpdateHttpOptions& options, const std::string& url)
      : m_curl(curl_easy_init()), m_deadline(options.deadline), m_stop(options.stop) {
    if (!m_curl) return;
    CURL* c = m_curl.get();
    curl_slist* headers = nullptr;
    for (const char* h : {"Vantor-Magic: My Magic Header", "User-Magic: User's Magic Header", "Cache-Control: no-cache",
                          "Pragma: no-cache"}) {
      headers = curl_slist_append(headers, h);
    }
    // curl keeps only the pointer to this list, so m_headers must own it until the transfer is
    // over.
    m_headers.reset(headers);
    m_error[0] = '\0';
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUpdateAgentName);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_error);
    // Without this curl may use SIGALRM to time out name lookups, which can disturb a process with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, options.scheme.c_str());
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, options.scheme.c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.ca_file.empty()) {
      // The extra bundle beside the system's store, not instead of it.
      curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
      curl_easy_setopt(c, CURLOPT_CAPATH, kSystemCaFolder);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
  }

  CURL* get() const { return m_curl.get(); }

  // Performs the request; the status, 0 before one arrived. Logs failures.
  // Set last, the deadline's time limit wins over any other the caller set.
  int Perform(const std::string& url, CURLcode* code) {
    const bool has_deadline = m_deadline != std::chrono::steady_clock::time_point{};
    if (has_deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now()).count();
      // The cast drops fractions, so 0.4 ms left becomes 0. That must not reach curl, where a
      // timeout of 0 means no limit at all.
      if (left <= 0) {
        Log("Update HTTP %s: not asked, the update check's deadline has passed\n", url.c_str());
        *code = CURLE_OPERATION_TIMEDOUT;
        return 0;
      }
      curl_easy_setopt(m_curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    }
    if (m_stop) {
      curl_easy_setopt(m_curl.get(), CURLOPT_XFERINFOFUNCTION, StopCheck);
      curl_easy_setopt(m_curl.get(), CURLOPT_XFERINFODATA, m_stop.get());
      curl_easy_setopt(m_curl.get(), CURLOPT_NOPROGRESS, 0L);
    }
    *code = curl_easy_perform(m_curl.get());
    if (*code == CURLE_OPERATION_TIMEDOUT && has_deadline) {
      Log("Update HTTP %s: ended at the update check's deadline\n", url.c_str());
    } else if (*code == CURLE_ABORTED_BY_CALLBACK) {
      Log("Update HTTP %s: stopped (the client is closing)\n", url.c_str());
    }
    // Stays 0 when no response arrived. A transfer can also break after a 200, so callers have to
    // look at the curl code as well as the status.
    long status = 0;
    curl_easy_getinfo(m_curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (*code != CURLE_OK) {
      Log("Update HTTP %s: %s (%s), status %ld\n", url.c_str(), curl_easy_strerror(*code), m_error, status);
    }
    return static_cast<int>(status);
  }

 private:
  // A nonzero return makes curl abort the transfer with CURLE_ABORTED_BY_CALLBACK, which Perform
  // logs as a stop. The flag may be set from another thread, hence the atomic load.
  static int StopCheck(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
  }

  std::unique_ptr<CURL, CurlDeleter> m_curl;
  std::unique_ptr<curl_slist, HeaderListDeleter> m_headers;
  char m_error[CURL_ERROR_SIZE];
  std::chrono::steady_clock::time_point m_deadline;
  std::shared_ptr<const std::atomic<bool>> m_stop;
};

struct TextSink {
  std::string bytes;
  bool too_long = false;
};

// curl may deliver the body in many pieces, so the check adds the new piece to what is already
// held. Returning fewer bytes than were offered makes curl fail with a write error, and GetText
// then leaves its text empty.
std::size_t WriteText(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<TextSink*>(user);
  const std::size_t n = size * count;
  if (sink->bytes.size() + n > kMaxUpdateText) {
    sink->too_long = true;
    return 0;
  }
  sink->bytes.append(data, n);
  return n;
}

struct FileSink {
  platform::File* file = nullptr;
  std::int64_t max_bytes = 0;
  std::int64_t written = 0;
  bool failed = false;
};

std::size_t WriteFilePiece(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  const std::size_t n = size * count;
  // The limit itself is allowed: with max_bytes 100 and 90 written, a piece of 10 passes, while
  // one of 11 is refused before any of it reaches the file.
  if (sink->written + static_cast<std::int64_t>(n) > sink->max_bytes || !sink->file->Write(std::string_view(data, n))) {
    sink->failed = true;
    return 0;
  }
  sink->written += static_cast<std::int64_t>(n);
  return n;
}

// Scans left to right and matches exactly, including case and inner spaces. The pattern must not
// be empty, or the position would never advance.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from, char16_t to) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, from.size()) == from) {
      out.push_back(to);
      at += from.size();
    } else {
      out.push_back(text[at++]);
    }
  }
  return out;
}

}  // namespace

CUpdateHttp::CUpdateHttp(UpdateHttpOptions options) : m_options(std::move(options)) { GlobalInit(); }

int CUpdateHttp::GetText(const std::string& url, std::u16string* text) {
  text->clear();
  Request request(m_options, url);
  if (!request.get()) return 0;
  TextSink sink;
  curl_easy_setopt(request.get(), CURLOPT_WRITEFUNCTION, WriteText);
  curl_easy_setopt(request.get(), CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(request.get(), CURLOPT_TIMEOUT, kTextTimeoutSeconds);
  CURLcode code;
  const int status = request.Perform(url, &code);
  if (status != kHttpOk || code != CURLE_OK) return status;
  char* type = nullptr;
  curl_easy_getinfo(request.get(), CURLINFO_CONTENT_TYPE, &type);
  // type points into memory the handle owns, so it is read only while request lives. It is null
  // when the reply had no Content-Type.
  if (type == nullptr || !platform::EqualsIgnoreAsciiCase(std::string_view(type).substr(0, 5), "text/")) return status;
  *text = ReplaceAll(platform::DecodeCodePage(platform::AnsiCodePage(), sink.bytes, false), kLineBreakTag, u'\n');
  return status;
}

int CUpdateHttp::DownloadFile(const std::string& url, const std::string& target, std::int64_t max_bytes,
                              int time_limit_s) {
  platform::Env* env = platform::CurrentEnv();
  const std::string part = target + kDownloadPartSuffix;
  // Both go before the request, so that a failure below cannot leave an older download at target
  // to be taken for the new one.
  env->DeleteFile(part);
  env->DeleteFile(target);
  Request request(m_options, url);
  if (!request.get()) return 0;
  std::unique_ptr<platform::File> file = env->OpenFile(part, platform::OpenMode::kWrite);
  if (!file) {
    Log("Update download: %s cannot be written\n", part.c_str());
    return 0;
  }
  FileSink sink{file.get(), max_bytes};
  curl_easy_setopt(request.get(), CURLOPT_WRITEFUNCTION, WriteFilePiece);
  curl_easy_setopt(request.get(), CURLOPT_WRITEDATA, &sink);
  // Lets curl refuse a reply whose announced length is too large before the body arrives;
  // WriteFilePiece still counts the bytes, which covers a reply that announces none.
  curl_easy_setopt(request.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  // The whole exchange, however slowly a service sends.
  curl_easy_setopt(request.get(), CURLOPT_TIMEOUT, static_cast<long>(time_limit_s));
  CURLcode code;
  const int status = request.Perform(url, &code);
  curl_off_t announced = -1;
  curl_easy_getinfo(request.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  // Flushed and closed before the rename, so that a late write error still counts against the file
  // and target never names one still open for writing.
  const bool flushed = file->Flush();
  file.reset();
  bool whole = status == kHttpOk && code == CURLE_OK && !sink.failed && flushed;
  if (whole && announced >= 0 && announced != sink.written) {
    Log("Update download %s: %lld of %lld bytes\n", url.c_str(), static_cast<long long>(sink.written),
        static_cast<long long>(announced));
    whole = false;
  }
  if (whole && env->Rename(part, target)) return status;
  env->DeleteFile(part);
  // Reached on 200 when the body was cut short or the rename failed: 900 of 1000 announced bytes
  // gives 0, so the caller cannot take it for success. A 404 is returned as it is.
  if (status == kHttpOk) {
    Log("Update download %s: incomplete, removed\n", url.c_str());
    return 0;
  }
  return status;
}

// Reads the whole file into memory. An empty file still has a digest, so an empty result means
// that reading or hashing failed.
std::string Sha256OfFile(const std::string& path) {
  std::string bytes;
  if (!platform::CurrentEnv()->ReadFile(path, &bytes)) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}
