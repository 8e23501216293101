/*
 * Fetches directory listings and files from the player's HTTP server by running the curl program
 * as a child process, then counts or unpacks what arrived. Listings go through RunCommandArgv and
 * come back as text, from which the lines holding HTML are kept and searched for file names.
 * Downloads go through RunCurl, which watches the clock, the growing file and the cancel flag, and
 * reach their final name by a rename once curl has succeeded. The catalogue and archive calls
 * build on Download and depend on its cleanup after a failed run.
 */
#include "link/player_http.h"

#include <algorithm>
#include <array>

#include "base/console_runner.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/stdio_file_ex.h"
#include "catalogue/catalogue_limits.h"
#include "catalogue/unzip_folder.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/process.h"

namespace {

constexpr int kMaxCurlSeconds = 24 * 3600;
constexpr std::size_t kDrainPiece = 4096;
constexpr char kPartSuffix[] = ".part";

// A setting below 1 falls back to the default, and one above a day is cut to a day. The cap also
// keeps the later conversion to milliseconds within an int: 86400 * 1000 = 86400000.
int CurlTimeLimitSeconds() {
  const int s = ReadSetting(settings::kCurlTimeLimitSeconds);
  if (s < 1) return settings::kCurlTimeLimitSeconds.default_value;
  return std::min(s, kMaxCurlSeconds);
}

std::string CurlPath() { return JoinPath(ProgramFolder(), kCurlProgramName); }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Longest single wait on the child, so a cancel or an oversized file is noticed within about a
// tenth of a second even while curl prints nothing.
constexpr int kWatchMs = 100;

int ListingTimeLimitSeconds() {
  const int s = ReadSetting(settings::kListingTimeLimitSeconds);
  if (s < 1) return settings::kListingTimeLimitSeconds.default_value;
  return std::min(s, kMaxCurlSeconds);
}

// What a run watches besides the time: a file that must stay below a size,
// and a flag that ends it.
struct CurlWatch {
  std::string grown_file;
  std::int64_t max_bytes = 0;
  // Borrowed, so the flag must outlive the run; null means the run cannot be cancelled.
  const std::atomic<bool>* cancel = nullptr;
  int limit_s = 0;  // 0: CurlTimeLimitSeconds
};

// Runs curl with args and waits for it within the time limit. True when it
// ended with status 0.
bool RunCurl(const std::vector<std::string>& args, const CurlWatch& watch) {
  const std::string curl = CurlPath();
  if (!platform::CurrentEnv()->Exists(curl)) {
    Log("curl is missing: %s\n", curl.c_str());
    return false;
  }
  std::vector<std::string> argv{curl};
  argv.insert(argv.end(), args.begin(), args.end());
  std::unique_ptr<platform::ChildProcess> child = platform::CurrentProcessRunner()->Start(argv);
  if (!child) return false;
  const int limit_ms = (watch.limit_s > 0 ? std::min(watch.limit_s, kMaxCurlSeconds) : CurlTimeLimitSeconds()) * 1000;
  const std::uint32_t start = platform::CurrentEnv()->TimeGetTime();
  // curl's output is read and dropped: a pipe that nobody empties could fill up and block the
  // child.
  std::array<char, kDrainPiece> sink{};
  bool timed_out = false;
  bool stopped = false;  // too large, or cancelled
  platform::Env* env = platform::CurrentEnv();
  auto over = [&] {
    if (watch.cancel != nullptr && watch.cancel->load()) return true;
    if (watch.max_bytes > 0 && !watch.grown_file.empty() && env->FileSize(watch.grown_file) > watch.max_bytes) {
      Log("Download passed its size limit of %lld bytes\n", static_cast<long long>(watch.max_bytes));
      return true;
    }
    return false;
  };
  bool ended = false;
  while (!ended) {
    // The unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to
    // 0x100 gives 0x200, or 512 ms.
    const int left = limit_ms - static_cast<int>(env->TimeGetTime() - start);
    if (left <= 0) {
      timed_out = true;
      break;
    }
    if (over()) {
      stopped = true;
      break;
    }
    const std::int64_t n = child->ReadOutput(sink.data(), sink.size(), std::min(left, kWatchMs));
    // Data or an expired slice means curl is still running, so the limits are checked again; any
    // other result ends the reading.
    if (n > 0 || n == platform::kReadTimedOut) continue;
    ended = true;  // the output closed
  }
  int code = -1;
  // A closed output does not mean that the process has exited, so the wait for its status goes on
  // under the same time limit and checks.
  while (ended && !timed_out && !stopped) {
    const int left = limit_ms - static_cast<int>(env->TimeGetTime() - start);
    if (left <= 0) {
      timed_out = true;
      break;
    }
    if (child->WaitForExit(std::min(left, kWatchMs), &code)) break;
    if (over()) stopped = true;
  }
  if (timed_out || stopped) {
    if (timed_out) Log("curl passed its time limit of %d s\n", limit_ms / 1000);
    child->Kill();
    // Waits until the killed child is really gone, so that it no longer writes the part file when
    // Download deletes it.
    child->WaitForExit(platform::kWaitForever, nullptr);
    return false;
  }
  return code == 0;
}

// With -f an HTTP error gives a non-zero status instead of an error page saved as if it were the
// file.
std::vector<std::string> CurlArgs(int limit_s) { return {"-s", "-f", "--max-time", std::to_string(limit_s)}; }

}  // namespace

std::uint16_t PlayerHttpPort() {
  const int port = ReadSetting(settings::kPlayerHttpPort);
  // Checked before the narrowing cast, which would turn 70000 into port 4464.
  if (port < 1 || port > 65535) return static_cast<std::uint16_t>(settings::kPlayerHttpPort.default_value);
  return static_cast<std::uint16_t>(port);
}

std::vector<std::u16string> ListingHtmlLines(const std::vector<std::u16string>& output_lines) {
  std::vector<std::u16string> out;
  for (const std::u16string& line : output_lines) {
    const std::size_t at = line.find(u"<html>");
    // Text in front of the tag is cut off and lines without the tag are dropped, so links are
    // found only on the line that holds it.
    if (at != std::u16string::npos) out.push_back(line.substr(at));
  }
  return out;
}

std::u16string FavouritesFileInListing(const std::vector<std::u16string>& html_lines) {
  for (const std::u16string& line : html_lines) {
    for (const char16_t* name : kSharedFavouritesNames) {
      // The quotes on both sides make this match the whole link target, not a part of a longer
      // name. Within one line the order of kSharedFavouritesNames decides; otherwise the earlier
      // line wins.
      const std::u16string link = u"href='" + std::u16string(name) + u"'";
      if (line.find(link) != std::u16string::npos) return name;
    }
  }
  return {};
}

// Returns -1 when the file cannot be opened, which callers can tell from 0, a file without
// records.
int CountCatalogueRecords(const std::string& path) {
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return -1;
  // Counted as the playlist reader reads it: an over-long line is no record.
  file.SkipLinesLongerThan(static_cast<std::size_t>(LimitSetting(settings::kRecordLineMaxUnits)));
  int count = 0;
  std::u16string line;
  while (file.ReadString(line)) {
    std::size_t b = 0;
    while (b < line.size() && IsBlank(line[b])) ++b;
    std::u16string_view s(line);
    s.remove_prefix(b);
    if (!s.empty() && s[0] == u';') continue;
    std::u16string_view trimmed = s;
    while (!trimmed.empty() && IsBlank(trimmed.back())) trimmed.remove_suffix(1);
    // Needed because a four-unit line such as "#A|B" would otherwise pass the record test below.
    if (!trimmed.empty() && trimmed[0] == u'#' && trimmed.size() == 4) continue;
    if (s.size() > 3 && s.find(u'|') != std::u16string_view::npos) ++count;
  }
  return count;
}

// Nothing is put between folder and name, so a non-empty folder must bring its own trailing slash;
// an empty one means the server's root.
std::string CPlayerHttp::Url(std::u16string_view folder, std::u16string_view name) const {
  return "http://" + platform::Utf16ToUtf8(m_address) + ":" + std::to_string(PlayerHttpPort()) + "/" +
         platform::Utf16ToUtf8(folder) + platform::Utf16ToUtf8(name);
}

std::vector<std::u16string> CPlayerHttp::Listing(std::u16string_view folder) {
  const std::string curl = CurlPath();
  if (m_address.empty() || cancelled() || !platform::CurrentEnv()->Exists(curl)) return {};
  const int limit_s = ListingTimeLimitSeconds();
  std::vector<std::string> argv{curl};
  for (std::string& a : CurlArgs(limit_s)) argv.push_back(std::move(a));
  argv.push_back(Url(folder, {}));
  const std::u16string text = RunCommandArgv(argv, limit_s * 1000);
  return ListingHtmlLines(SplitOutputLines(text + u"\n"));
}

bool CPlayerHttp::FileOnPlayer(std::u16string_view name, std::u16string_view folder) {
  bool found = false;
  for (const std::u16string& line : Listing(folder)) {
    // Noted on the way through any listing, which is why the loop does not stop at the first
    // match. An empty name returns false but still updates m_converts, which is only ever set
    // here, not cleared.
    if (line.find(kConvertsFileName) != std::u16string::npos) m_converts = true;
    if (!name.empty() && line.find(name) != std::u16string::npos) found = true;
  }
  return found;
}

std::u16string CPlayerHttp::FavouritesFileOnPlayer() { return FavouritesFileInListing(Listing({})); }

// Returns true only with the complete file at local_path. A failed or cancelled run also removes a
// file that was there before, while an empty address returns before touching anything. A max_bytes
// of 0 means no size limit.
bool CPlayerHttp::Download(std::u16string_view remote_name, const std::string& local_path, std::u16string_view folder,
                           std::int64_t max_bytes, int time_limit_s) {
  platform::Env* env = platform::CurrentEnv();
  if (m_address.empty()) return false;
  const std::string part = local_path + kPartSuffix;
  // A leftover part file would count towards the size limit and could be mistaken for this run's
  // result.
  env->DeleteFile(part);
  const int limit_s = time_limit_s > 0 ? std::min(time_limit_s, kMaxCurlSeconds) : CurlTimeLimitSeconds();
  std::vector<std::string> args = CurlArgs(limit_s);
  if (max_bytes > 0) {
    // Lets curl refuse a file whose announced size is too large; the watch on the part file covers
    // a size that is not announced.
    args.push_back("--max-filesize");
    args.push_back(std::to_string(max_bytes));
  }
  args.push_back("-o");
  args.push_back(part);
  args.push_back(Url(folder, remote_name));
  CurlWatch watch;
  watch.grown_file = part;
  watch.max_bytes = max_bytes;
  watch.cancel = m_cancel.get();
  watch.limit_s = limit_s;
  const bool ok = !cancelled() && RunCurl(args, watch);
  if (ok && env->Exists(part)) {
    if (env->Rename(part, local_path)) return true;
  }
  env->DeleteFile(part);
  env->DeleteFile(local_path);
  Log("Download %s failed\n", platform::Utf16ToUtf8(remote_name).c_str());
  return false;
}

// Gives the record count, or -1 when the download fails or the file cannot be opened.
int CPlayerHttp::DownloadCatalogue(const std::string& local_path) {
  if (!Download(u"zemtplaylist.txt", local_path, {}, LimitBytesMB(settings::kPlaylistMaxMB))) return -1;
  return CountCatalogueRecords(local_path);
}

bool CPlayerHttp::DownloadAndUnpack(const std::string& local_path) {
  platform::Env* env = platform::CurrentEnv();
  const std::uint32_t start = env->TimeGetTime();
  Download(kSortableZipName, local_path, {}, LimitBytesMB(settings::kSortableZipMaxMB));
  // Download's result is not looked at; the file's presence decides, since a failed run deletes
  // local_path.
  if (!env->Exists(local_path)) return false;
  const std::uint32_t downloaded = env->TimeGetTime();
  const std::string folder = TempIndexFolder();
  const UnzipResult r = UnpackIndexArchive(local_path, folder, CurrentUnpackLimits());
  Log("bResult %d, Unzip2Folder(%s to %s)\n", r.ok() ? 1 : 0, local_path.c_str(), folder.c_str());
  Log("sortable.zip: %lld bytes downloaded in %u ms, %d files of %lld bytes unpacked in %u ms\n",
      static_cast<long long>(env->FileSize(local_path)), downloaded - start, r.written, static_cast<long long>(r.bytes),
      env->TimeGetTime() - downloaded);
  return r.ok();
}
