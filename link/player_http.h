// The player's HTTP service, reached through the curl program in the program
// folder: the listing page, file downloads, the catalogue download and the
// prebuilt index archive.
//
// curl always runs from an argv array (never a shell), with the URL
// "http://<address>:<PlayerHttpPort>/<folder><name>". Each run has a time
// limit, the setting "CurlTimeLimitSeconds" (default 300): a run that passes
// it is ended and counts as failed. Downloads land under a temporary name and
// replace the target only when curl succeeded, so a failed or cut download
// never leaves a half file under the real name (a failed one removes the old
// file, as a fresh curl -o would have). curl runs with -s (no progress meter in
// the listing) and -f (an HTTP error is a failure, not a saved error page).
//
// A download may be given a size limit: curl is told (--max-filesize) and the
// file is watched while it grows, so a service that sends without end is cut
// off at the limit. Cancel() ends a running curl at once (shutdown).
//
// Each call blocks its thread until curl has finished: the refresh calls them
// on a worker of its own (link/song_list_step.cpp), never on the window
// thread. One object is used by one thread at a time; Cancel is thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_settings.h"

namespace settings {
inline constexpr IntSetting kCurlTimeLimitSeconds{kSettingsSection, "CurlTimeLimitSeconds", 300};
// A listing is one small page: a service that hangs on it must not hold the
// refresh for the download's limit.
inline constexpr IntSetting kListingTimeLimitSeconds{kSettingsSection, "ListingTimeLimitSeconds", 10};
}  // namespace settings

inline constexpr char kCurlProgramName[] = "curl";
inline constexpr char16_t kBuildFileName[] = u"build.txt";
inline constexpr char16_t kSortableZipName[] = u"sortable.zip";
inline constexpr char16_t kConvertsFileName[] = u"convert_utf8.txt";
inline constexpr char16_t kFavouritesFileName[] = u"favorite.txt";
// The shared favourites files a player may offer, in the order they are tried.
inline constexpr const char16_t* kSharedFavouritesNames[] = {u"gfavorite.txt", u"mfavorite.txt", u"favorite.txt"};

// The player's HTTP port: the setting "PlayerHttpPort" (8081).
std::uint16_t PlayerHttpPort();

// The lines of a listing output that hold "<html>", each from that tag on.
std::vector<std::u16string> ListingHtmlLines(const std::vector<std::u16string>& output_lines);

// The first of gfavorite.txt, mfavorite.txt, favorite.txt linked as
// href='name' in the first html line that links to any of them; empty if none.
std::u16string FavouritesFileInListing(const std::vector<std::u16string>& html_lines);

// Records of a playlist file as the catalogue download counts them; -1 when
// the file cannot be read.
int CountCatalogueRecords(const std::string& path);

class CPlayerHttp {
 public:
  CPlayerHttp() = default;

  void SetAddress(std::u16string address) { m_address = std::move(address); }
  const std::u16string& address() const { return m_address; }

  // Whether the listing of / (or of folder, which ends with '/') names the
  // file. Sets the converts flag when the listing names convert_utf8.txt.
  bool FileOnPlayer(std::u16string_view name, std::u16string_view folder = {});
  // The shared favourites file the listing of / links to, or empty.
  std::u16string FavouritesFileOnPlayer();
  // Fetches /folder+name into local_path. True when curl succeeded. With
  // max_bytes above 0, a file that grows past it fails the download. With
  // time_limit_s above 0, that is the run's time limit in place of
  // CurlTimeLimitSeconds.
  bool Download(std::u16string_view remote_name, const std::string& local_path, std::u16string_view folder = {},
                std::int64_t max_bytes = 0, int time_limit_s = 0);
  // Fetches the catalogue into local_path (PlaylistMaxMB); the number of its
  // records, -1 when the download failed.
  int DownloadCatalogue(const std::string& local_path);
  // Fetches sortable.zip into local_path (SortableZipMaxMB) and unpacks it
  // into a fresh folder that replaces the temp folder only when every entry
  // was written within the limits (unzip_folder.h). True then; otherwise the
  // temp folder is as it was.
  bool DownloadAndUnpack(const std::string& local_path);

  // Ends a running curl, and every later one, at once (thread-safe). Copies
  // of this object share the flag.
  void Cancel() { m_cancel->store(true); }
  bool cancelled() const { return m_cancel->load(); }

  bool converts() const { return m_converts; }
  void set_converts(bool on) { m_converts = on; }

 private:
  std::string Url(std::u16string_view folder, std::u16string_view name) const;
  std::vector<std::u16string> Listing(std::u16string_view folder);

  std::u16string m_address;
  bool m_converts = false;
  std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
};
