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

// Asks about the stick's updater and starts it on a yes. True when started.
bool OfferStickUpdater(const std::string& path, const std::function<bool(const std::u16string&)>& ask) {
  if (!ask || !ask(kUsbUpgradeQuestion)) return false;
  return StartUpdateProgram(path, {});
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
    return OfferStickUpdater(stick_updater, services.ask);
  }

  if (server_address.empty()) return false;
  std::string updater_name;
  if (CheckPlayerUpdate(server_address, &updater_name) <= 0) return false;
  const std::string local = FetchPlayerUpdater(server_address, updater_name);
  if (local.empty() || !services.ask || !services.ask(kLocalUpgradeQuestion)) return false;
  // Made executable only now that the user took it.
  if (!platform::CurrentEnv()->MakeOwnerExecutable(local)) return false;
  return StartUpdateProgram(local, {});
}

bool RunArrivedDriveUpdate(const std::vector<std::string>& drives,
                           const std::function<bool(const std::u16string& text)>& ask) {
  std::string path;
  if (!FindRemovableUpdater(drives, &path)) return false;
  return OfferStickUpdater(path, ask);
}
