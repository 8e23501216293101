#include "shell/client_updates.h"

#include "shell/message_box.h"
#include "shell/web_server_reachable.h"
#include "update/startup_update.h"

namespace {

bool AskYesNo(const std::u16string& text) { return AppMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDNO; }
void Tell(const std::u16string& text) { AppMessageBox(text, MB_OK | MB_ICONWARNING); }

}  // namespace

StartupUpdateResult ClientStartupUpdateChecks(CSongpickApp& app) {
  StartupUpdateServices services;
  services.web_server_reachable = WebServerReachable;
  services.ask_web = [](const std::u16string& caption, const std::u16string& text) {
    return AppMessageBox(text, MB_YESNO | MB_ICONQUESTION, true, caption) != IDNO;
  };
  services.ask = AskYesNo;
  services.tell = Tell;
  return RunStartupUpdateChecks(app.m_serverAddress, services) ? StartupUpdateResult::kTakeOver
                                                               : StartupUpdateResult::kContinue;
}

bool ClientArrivedDriveUpdate(const std::vector<std::string>& drives) {
  return RunArrivedDriveUpdate(drives, AskYesNo, Tell);
}
