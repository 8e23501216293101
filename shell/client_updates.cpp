#include "shell/client_updates.h"

#include "shell/message_box.h"
#include "shell/web_server_reachable.h"
#include "update/startup_update.h"

namespace {

bool AskYesNo(const std::u16string& text) { return AppMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDNO; }
void Tell(const std::u16string& text) { AppMessageBox(text, MB_OK | MB_ICONWARNING); }

}  // namespace

// Runs on start-up's update worker: the questions go to the window thread.
StartupUpdateResult ClientStartupUpdateChecks(CSongpickApp& app) {
  StartupUpdateServices services;
  services.web_server_reachable = WebServerReachable;
  services.ask_web = [&app](const std::u16string& caption, const std::u16string& text) {
    return app.AskOnWindowThread(
        [caption, text] { return AppMessageBox(text, MB_YESNO | MB_ICONQUESTION, true, caption) != IDNO; });
  };
  services.ask = [&app](const std::u16string& text) {
    return app.AskOnWindowThread([text] { return AskYesNo(text); });
  };
  services.stop = app.update_stop();
  services.tell = [&app](const std::u16string& text) {
    app.AskOnWindowThread([text] {
      Tell(text);
      return true;
    });
  };
  return RunStartupUpdateChecks(app.m_serverAddress, services) ? StartupUpdateResult::kTakeOver
                                                               : StartupUpdateResult::kContinue;
}

bool ClientArrivedDriveUpdate(const std::vector<std::string>& drives) {
  return RunArrivedDriveUpdate(drives, AskYesNo, Tell);
}
