// The web update launcher: at start-up, before the window exists, asks the
// maker's update service whether a newer client exists and, when the user
// agrees, fetches the update program (Freshen, or whatever the manifest
// names) and hands over to it.
//
// Where things are:
//   download folder   <user temp>/cuepad-<uid>/Update_001: the user's private
//                     temporary folder (mode 0700, platform/runtime_folder.h),
//                     so nobody else can place a file where the client looks
//                     for what it will run
//   server-name page  <scheme>://<ServerName>/freshen/update.php
//   update folder     <scheme>://<host>/freshen/cuepad/x86/<remote>/, lower case
// The scheme is the setting "ServerPort", which must be "https" (any case):
// anything else, "http" included, is no web update. ServerName may carry a port
// ("host:port"). The host is the name the server-name page gives ("Successful
// end" ... "name: " <name> "</p>") when that holds a ".", else ServerName;
// either must be a plain host text (letters, digits, '.', '-', ':', '[', ']').
//
// The update program gets an argv array: the server URL, the program folder,
// the data folder, the download folder, "[KILL]|cuepad|CuepadClass|", then
// the manifest's header and file entries (auto_updater.h), one argument each.
//
// The check (the server-name page and the manifest) ends by the deadline it is
// given; the update program, fetched once the user said yes, by a deadline
// of its own (kUpdateProgramTimeLimitSeconds from the yes).
//
// Start-up's update worker; blocks while it downloads. Nothing throws.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/app_settings.h"
#include "update/auto_updater.h"

inline constexpr char kUpdateFolderName[] = "Update_001";
inline constexpr char kUpdateRemoteFolder[] = "update";
inline constexpr char kUpdateManifestName[] = "update.ini";
inline constexpr char kUpdateKillRequest[] = "[KILL]|cuepad|CuepadClass|";
inline constexpr int kUpdateProgramTimeLimitSeconds = 300;

namespace settings {
// The whole start-up update check (reachability, server-name page, manifest)
// ends within this many seconds, however slowly the service answers.
inline constexpr IntSetting kUpdateCheckTimeLimitSeconds{kSettingsSection, "UpdateCheckTimeLimitSeconds", 15};
}  // namespace settings

// The check's time limit in milliseconds: the setting, at least 1 s.
std::uint32_t UpdateCheckTimeLimitMs();

// The download folder; empty when no private temporary folder can be had.
std::string UpdateDownloadFolder();

// Creates the folder when it does not exist; otherwise deletes the files an
// earlier update left: "update-copy.ini", "update-debug.ini",
// "update-last.ini", "update-manual.ini", the manifest, "Freshen.zip",
// "Freshen.exe" and "Freshen". Returns 1.
int PrepareUpdateFolder(const std::string& download_folder, const std::string& manifest_name);

// Whether text may stand for a host (and port) in an update URL.
bool PlainHostText(std::u16string_view text);

// The server name that a server-name page gives: the text after "name: " up
// to "</p>", trimmed, when the page holds "Successful end" and "name: ";
// else empty.
std::u16string ServerNameFromPage(const std::u16string& page);

// The update service as the settings describe it. False (logged) when the
// scheme or the host cannot be used.
struct UpdateService {
  std::string scheme;  // "https"
  std::string host;    // the ServerName setting
  UpdateHttpOptions http;
};
bool UpdateServiceFromSettings(UpdateService* service);

inline constexpr char16_t kUpdateProgramNotStarted[] = u"The update program could not be started.";

struct FreshenOptions {
  UpdateQuestion ask;                        // the update question
  std::function<bool()> internet_connected;  // empty: the system's answer
  // The check's requests end by then; the epoch: no deadline.
  std::chrono::steady_clock::time_point deadline{};
  // Set when the client closes: every request ends at once.
  std::shared_ptr<const std::atomic<bool>> stop{};
  std::function<void(const std::u16string&)> tell;  // a message to the user; empty: the log only
};

// The launcher. True: the client goes on starting (also when the update
// program could not be started: the user is told). False: the update program
// was started and the client ends now.
bool RunFreshen(const std::string& download_folder, const std::string& remote_folder, const std::string& manifest_name,
                int check, bool silent, const FreshenOptions& options);
