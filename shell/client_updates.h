// The client's update checks as the program installs them: start-up's
// (AppServices::update_checks) and the frame's for arrived drives
// (FrameServices::removable_update), with the questions asked through the
// one message box (shell/message_box.h) and the web server probed once
// (shell/web_server_reachable.h).
#pragma once

#include <string>
#include <vector>

#include "shell/songpick_app.h"

StartupUpdateResult ClientStartupUpdateChecks(CSongpickApp& app);
bool ClientArrivedDriveUpdate(const std::vector<std::string>& drives);
