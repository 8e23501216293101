#include "update/web_update.h"

#include <algorithm>

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "catalogue/song_record.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/runtime_folder.h"
#include "update/updater_launch.h"

namespace {

constexpr const char* kLeftoverFiles[] = {"update-copy.ini", "update-debug.ini", "update-last.ini", "update-manual.ini",
                                          "Freshen.zip",     "Freshen.exe",      "Freshen"};
constexpr char16_t kSuccessfulEnd[] = u"Successful end";
constexpr char16_t kNameMarker[] = u"name: ";
constexpr char16_t kParagraphEnd[] = u"</p>";

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

// The parameter text as the log shows it: the server URL, then each value in
// double quotes after a blank.
std::string ParameterText(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) text += i == 0 ? args[i] : " \"" + args[i] + "\"";
  return text;
}

}  // namespace

std::string UpdateDownloadFolder() {
  const std::string private_folder = platform::PrivateTempFolder();
  // There is no fallback to a shared folder; callers must take the empty result to mean no web
  // update.
  if (private_folder.empty()) return {};
  return JoinPath(private_folder, kUpdateFolderName);
}

int PrepareUpdateFolder(const std::string& download_folder, const std::string& manifest_name) {
  platform::Env* env = platform::CurrentEnv();
  if (!env->IsFolder(download_folder)) {
    env->CreateFolder(download_folder);
    return 1;
  }
  for (const char* name : kLeftoverFiles) env->DeleteFile(JoinPath(download_folder, name));
  env->DeleteFile(JoinPath(download_folder, manifest_name));
  return 1;
}

// Admits a port and a bracketed IPv6 address, but no slash, @, ?, # or blank, which could turn
// part of the host into another part of the URL.
bool PlainHostText(std::u16string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' ||
           c == u':' || c == u'[' || c == u']';
  });
}

// The page counts only when it holds the success text. The name runs from behind the 6-character
// marker to the next paragraph end, or to the end of the page without one; "name: a.b" gives
// "a.b".
std::u16string ServerNameFromPage(const std::u16string& page) {
  if (page.find(kSuccessfulEnd) == std::u16string::npos) return {};
  const std::size_t name = page.find(kNameMarker);
  if (name == std::u16string::npos) return {};
  const std::size_t start = name + std::char_traits<char16_t>::length(kNameMarker);
  const std::size_t end = page.find(kParagraphEnd, start);
  return std::u16string(song_record::Trim(
      std::u16string_view(page).substr(start, end == std::u16string::npos ? std::u16string::npos : end - start)));
}

bool UpdateServiceFromSettings(UpdateService* service) {
  const std::string scheme = Lower(platform::Utf16ToUtf8(UpdateServerPort()));
  // The service is spoken to over TLS only: a plain "http" would let anyone
  // on the way hand the client a manifest.
  if (scheme != "https") {
    Log("ServerPort (%s) is not https: no web update\n", scheme.c_str());
    return false;
  }
  const std::u16string host = UpdateServerName();
  if (!PlainHostText(host)) {
    Log("ServerName (%s) is not a host name: no web update\n", U8(host).c_str());
    return false;
  }
  service->scheme = scheme;
  service->host = platform::Utf16ToUtf8(host);
  service->http.scheme = scheme;
  service->http.ca_file = platform::Utf16ToUtf8(UpdateCaFile());
  return true;
}

std::uint32_t UpdateCheckTimeLimitMs() {
  const int s = ReadSetting(settings::kUpdateCheckTimeLimitSeconds);
  constexpr int kMaxSeconds = 3600;
  if (s < 1) return static_cast<std::uint32_t>(settings::kUpdateCheckTimeLimitSeconds.default_value) * 1000u;
  return static_cast<std::uint32_t>(s < kMaxSeconds ? s : kMaxSeconds) * 1000u;
}

bool RunFreshen(const std::string& download_folder, const std::string& remote_folder, const std::string& manifest_name,
                int check, bool silent, const FreshenOptions& options) {
  UpdateService service;
  if (download_folder.empty() || !UpdateServiceFromSettings(&service)) return true;
  service.http.deadline = options.deadline;
  service.http.stop = options.stop;
  CAutoUpdater updater(service.http);
  if (options.internet_connected) updater.set_internet_connected(options.internet_connected);

  std::u16string page;
  const std::string page_url = service.scheme + "://" + service.host + "/freshen/update.php";
  updater.http().GetText(page_url, &page);
  const std::u16string server_name = ServerNameFromPage(page);
  Log("ServerName = (%s)\n", U8(server_name).c_str());
  std::string host = service.host;
  if (server_name.find(u'.') != std::u16string::npos) {
    if (PlainHostText(server_name)) {
      host = platform::Utf16ToUtf8(server_name);
    } else {
      Log("ServerName = (%s) is not a host name: %s stays the update host\n", U8(server_name).c_str(), host.c_str());
    }
  }

  const std::string folder_url = service.scheme + "://" + host + "/freshen/cuepad/" + "x86/";
  Log("RunFreshen() : path=%s, file=%s, check=%x\n", remote_folder.c_str(), manifest_name.c_str(),
      static_cast<unsigned>(check));
  const std::string remote = Lower(remote_folder);
  const std::string manifest = Lower(manifest_name);
  updater.SetUpdateServerURL(Lower(folder_url + remote + "/"));
  Log("SetUpdateServerURL : %s\n", updater.server_url().c_str());

  if (updater.DownloadManifest(manifest, download_folder) != kManifestDownloaded) return true;
  const std::string manifest_path = JoinPath(download_folder, manifest);
  std::vector<std::u16string> entries;
  const bool update = updater.EvaluateManifest(manifest_path, &entries, silent, options.ask);
  if (!update && check == 1) {
    platform::CurrentEnv()->DeleteFile(manifest_path);
    return true;
  }

  // The user has answered: the program's download gets its own time.
  updater.http().set_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(kUpdateProgramTimeLimitSeconds));
  const std::string program = updater.FetchUpdateProgram(&entries, download_folder);
  Log("strAutoupdate : %s\n", program.c_str());
  if (program.empty() || !platform::CurrentEnv()->Exists(program)) return true;

  std::vector<std::string> args{updater.server_url(), ProgramFolder(), DataFolder(), download_folder,
                                kUpdateKillRequest};
  for (const std::u16string& e : entries) args.push_back(platform::Utf16ToUtf8(e));
  Log("strParameters = %s\n", ParameterText(args).c_str());
  if (StartUpdateProgram(program, args)) return false;
  // Nothing took over: the client goes on, and says so.
  Log("Update %s could not be started: the client goes on\n", program.c_str());
  if (options.tell) options.tell(kUpdateProgramNotStarted);
  return true;
}
