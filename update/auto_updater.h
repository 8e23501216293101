// CAutoUpdater, the update checker: the update service's server URL and the
// three steps of a web update that follow one another inside RunFreshen
// (web_update.h): the manifest download, its evaluation, and the fetch of the
// update program.
//
// The manifest "update.ini" is an INI file:
//   [HEADER] APPTITLE FILENUMBER FILENAME FILEVERSION APPFOLDER
//   [UPDATE] FILENAME VERSION BUILDDATE LOCALDIR SHA256
//   [FILE1] ... [FILEn] FILENAME VERSION BUILDDATE LOCALDIR CHECKSUM
// Each value is read as text of at most 259 characters, a missing one as
// empty. Its entry list, in this order:
//   "[HEADER]|APPTITLE|FILENUMBER|FILENAME|FILEVERSION|APPFOLDER"  when APPTITLE is set
//   "[UPDATE]|FILENAME|VERSION|BUILDDATE|LOCALDIR"                 when FILENAME is set
//   "[FILE]|FILENAME|VERSION|BUILDDATE|LOCALDIR|CHECKSUM"           for FILE1..FILEn with a FILENAME
// The header and file entries go to the update program as they stand; the
// client checks none of the CHECKSUM values.
//
// What runs is checked: the update program's name must be a plain file name
// (it names a file in the download folder and the last part of a URL);
// [UPDATE] must have SHA256 (64 hex digits) and the program, or the zip
// archive that holds it, must have that SHA-256, else it is deleted and
// nothing runs (a manifest without SHA256 runs nothing); the zip archive's
// entries must all stay inside the download folder. Only a program that
// passed every check is made executable, for its owner only. The manifest is
// at most 1 MiB and the program UpdateMaxMB, each downloaded within its
// deadline (update_limits.h).
//
// Start-up thread. Nothing throws.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "update/update_http.h"

// The program's own file name, as a manifest's HEADER FILENAME names it.
inline constexpr char16_t kOwnProgramName[] = u"cuepad";
inline constexpr std::size_t kManifestValueUnits = 259;

// DownloadManifest results.
inline constexpr int kManifestDownloaded = 0;
inline constexpr int kManifestNoInternet = 1;
inline constexpr int kManifestNotFound = 4;

// Asks the user a yes-or-no question with a caption; true for any answer but
// No.
using UpdateQuestion = std::function<bool(const std::u16string& caption, const std::u16string& text)>;

// Whether name may name a file in the download folder and on the service:
// letters, digits, '.', '_', '-' and '+', not starting with '.'.
bool PlainUpdateFileName(std::u16string_view name);

class CAutoUpdater {
 public:
  explicit CAutoUpdater(UpdateHttpOptions options);

  // The server URL; a '/' is appended when it does not end with one.
  void SetUpdateServerURL(std::string url);
  const std::string& server_url() const { return m_serverUrl; }

  // Whether the machine has a way to the Internet; the system's answer unless
  // a test sets another.
  void set_internet_connected(std::function<bool()> f) { m_internetConnected = std::move(f); }

  // Downloads server URL + manifest_name into the download folder (created
  // when missing). kManifestDownloaded, kManifestNoInternet, or
  // kManifestNotFound when the reply was not a whole 200.
  int DownloadManifest(const std::string& manifest_name, const std::string& download_folder);

  // Fills *entries from the manifest and says whether an update is due: the
  // header's FILENAME is this program's (any case) and its FILEVERSION is
  // newer than the program's version; then yes when silent, else the user's
  // answer to ask. No when the manifest is missing (entries kept as they were)
  // or has no header with a FILENAME.
  bool EvaluateManifest(const std::string& manifest_path, std::vector<std::u16string>* entries, bool silent,
                        const UpdateQuestion& ask);

  // Takes the "[UPDATE]" entry out of *entries and yields the path of the
  // update program in the download folder: downloaded when no copy is there,
  // when the copy is older than the entry's build date, when it is from
  // another day, or when it does not have the manifest's SHA256; a zip archive
  // is unpacked and deleted and its last file is the program. Empty when there
  // is no such entry, the name is not plain, the manifest gave no SHA256, the
  // download failed or a check did not pass. The program at a returned path is owner-executable.
  std::string FetchUpdateProgram(std::vector<std::u16string>* entries, const std::string& download_folder);

  CUpdateHttp& http() { return m_http; }

 private:
  bool PassesSha256(const std::string& path) const;

  CUpdateHttp m_http;
  std::string m_serverUrl;
  std::function<bool()> m_internetConnected;
  std::string m_updateSha256;  // lower-case hex from the manifest; empty: none given
};

// The version of a program file, by the version resource rule of the Windows
// client. Programs on this system carry no version resource, so it is always
// empty: a downloaded copy is judged by its date (and its SHA-256).
std::u16string FileVersionText(const std::string& path);

// The fields of an entry, split at '|'.
std::vector<std::u16string> EntryFields(std::u16string_view entry);
