#include "update/startup_update.h"

#include <chrono>
#include <set>

#include "base/log.h"
#include "platform/drive_watcher.h"
#include "platform/env.h"
#include "update/media_update.h"
#include "update/updater_launch.h"
#include "update/web_update.h"

namespace {

// Starts the updater; when it cannot start, the client goes on and says so.
bool StartOrTell(const std::string& program, const std::vector<std::string>& args,
                 const std::function<void(const std::u16string&)>& tell) {
  if (StartUpdateProgram(program, args)) return true;
  Log("Update %s could not be started: the client goes on\n", program.c_str());
  if (tell) tell(kUpdateProgramNotStarted);
  return false;
}

// Asks about the stick's updater, only when it passed its checks, and starts
// a private copy of it on a yes. True when started.
bool OfferStickUpdater(const std::string& path, const std::function<bool(const std::u16string&)>& ask,
                       const std::function<void(const std::u16string&)>& tell) {
  const std::string copy = TrustedStickUpdaterCopy(path);
  if (copy.empty()) return false;
  if (!ask || !ask(kUsbUpgradeQuestion)) {
    platform::CurrentEnv()->DeleteFile(copy);
    return false;
  }
  return StartOrTell(copy, {}, tell);
}

}  // namespace

bool RunStartupUpdateChecks(const std::u16string& server_address, const StartupUpdateServices& services) {
  const std::uint32_t limit_ms = UpdateCheckTimeLimitMs();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  if (services.web_server_reachable && services.web_server_reachable() == 1) {
    const std::string folder = UpdateDownloadFolder();
    if (folder.empty()) {
      Log("AutoUpdate : no private temporary folder: no web update\n");
      return false;
    }
    PrepareUpdateFolder(folder, kUpdateManifestName);
    FreshenOptions options;
    options.ask = services.ask_web;
    options.internet_connected = services.internet_connected;
    options.deadline = deadline;
    options.stop = services.stop;
    options.tell = services.tell;
    const bool goes_on = RunFreshen(folder, kUpdateRemoteFolder, kUpdateManifestName, 1, false, options);
    // A request cut at the deadline ends by curl's own clock, which started
    // with the request: a few milliseconds before this clock's deadline.
    constexpr auto kCurlClockSlack = std::chrono::milliseconds(100);
    if (goes_on && std::chrono::steady_clock::now() + kCurlClockSlack >= deadline) {
      Log("AutoUpdate : the check passed its deadline of %u s\n", static_cast<unsigned>(limit_ms / 1000));
    }
    Log("AutoUpdate : Local=%s, Remote=%s, update=%s\n", folder.c_str(), kUpdateRemoteFolder,
        goes_on ? "none" : "started");
    return !goes_on;
  }

  const std::set<std::string> drives = platform::CurrentRemovableDrives();
  std::string stick_updater;
  if (FindRemovableUpdater(std::vector<std::string>(drives.begin(), drives.end()), &stick_updater)) {
    return OfferStickUpdater(stick_updater, services.ask, services.tell);
  }

  if (server_address.empty()) return false;
  std::string updater_name;
  if (CheckPlayerUpdate(server_address, &updater_name) <= 0) return false;
  // Asked before anything is downloaded: a No costs the room nothing, and an
  // old copy never stays behind.
  DeletePlayerUpdater(updater_name);
  if (!services.ask || !services.ask(kLocalUpgradeQuestion)) return false;
  const std::string local = FetchPlayerUpdater(server_address, updater_name);
  if (local.empty()) return false;
  return StartOrTell(local, {}, services.tell);
}

bool RunArrivedDriveUpdate(const std::vector<std::string>& drives,
                           const std::function<bool(const std::u16string& text)>& ask,
                           const std::function<void(const std::u16string& text)>& tell) {
  std::string path;
  if (!FindRemovableUpdater(drives, &path)) return false;
  return OfferStickUpdater(path, ask, tell);
}
