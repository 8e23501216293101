// cuepad: the karaoke room's touch-screen client.
//
//   cuepad [-IP:address] [-iFreshen] [-minimize|-maximize] ...   with a screen
//   cuepad --headless [--exit-after SECONDS]                    without one
//   cuepad --send-language N                   tells the running client
//
// Exit codes (also in --help): 0 after a normal run, 1 when start-up ended
// the program (a second copy, missing graphics, an updater took over, an
// automation script that cannot be played), 2 for a bad command line, 3
// (kExitAutomationFailed) when an automation script had a failed step or did
// not reach its end.
#include <cstdio>
#include <string>

#include "base/app_settings.h"
#include "base/log.h"
#include "base/program_version.h"
#include "platform/crash_trail.h"
#include "platform/local_message_endpoint.h"
#include "platform/service_manager.h"
#include "platform/standard_error.h"
#include "platform/stop_signals.h"
#include "shell/client_updates.h"
#include "shell/cmd_line_parser.h"
#include "shell/frame_messages.h"
#include "shell/mainframe.h"
#include "shell/songpick_app.h"
#include "tools/cuepad/screen_frame.h"
#include "tools/cuepad/sdl_sound.h"
#ifdef CUEPAD_HAVE_UI
#include "ui/gfx/window.h"
#include "ui/program_view.h"
#endif
#ifdef CUEPAD_HAVE_FEATURES
#include "features/feature_parts.h"
#endif

namespace {

int SendLanguage(int language) {
  const std::string path = FrameMessageSocketPath();
  platform::LocalMessage message;
  message.message = WM_SET_LANGUAGE;
  message.lparam = language;
  if (path.empty() || !platform::SendLocalMessage(path, message)) {
    platform::WriteStandardError("cuepad: no running client at " +
                                 (path.empty() ? std::string("(no runtime folder)") : path) + "\n");
    return 1;
  }
  return 0;
}

#ifdef CUEPAD_HAVE_UI
ViewParts ProgramViewParts([[maybe_unused]] CMainFrame* frame) {
#ifdef CUEPAD_HAVE_FEATURES
  return MakeFeatureViewParts(frame);
#else
  return {};
#endif
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // A crash leaves its signal and backtrace in the log (platform/crash_trail.h).
  platform::InstallCrashTrail();
  CmdLineParser command_line(argc, argv);
  ProgramOptions options;
  std::string error;
  if (!ParseProgramOptions(command_line, &options, &error)) {
    platform::WriteStandardError("cuepad: " + error + "\n" + ProgramOptionsUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(ProgramOptionsUsage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("cuepad %s\n", kProgramVersionText);
    return 0;
  }
  if (options.send_language) return SendLanguage(*options.send_language);

  AppServices services;
  services.frame.sound = SdlSoundDeviceFactory();
  services.update_checks = ClientStartupUpdateChecks;
  services.frame.removable_update = ClientArrivedDriveUpdate;
  services.service_manager = platform::DefaultServiceManager();
#ifdef CUEPAD_HAVE_FEATURES
  AddFeatureFrameServices(&services.frame);
#endif
#ifdef CUEPAD_HAVE_UI
  if (!options.headless) {
    if (ScreenDisplayPresent()) InstallScreenMessageBoxes();
    services.check_graphics = CheckOpenGl33;
    services.register_font = RegisterScreenFont;
    // The pointer is hidden in kiosk mode: "HideCursor", or -maximize.
    const bool maximize = ParseStartupSwitches(command_line).maximize;
    services.make_window = [maximize](const ProgramOptions& o) -> std::unique_ptr<IFrameWindow> {
      std::string why;
      auto window = CScreenWindow::Create(o, &why);
      if (!window) {
        Log("Window: %s\n", why.c_str());
        return window;
      }
      const int hide = ReadSetting(settings::kHideCursor);
      if (hide != 0 || maximize) {
        window->window()->ShowCursor(false);
        Log("Window: the pointer is hidden (HideCursor=%d%s)\n", hide, maximize ? ", -maximize" : "");
      }
      return window;
    };
    services.make_view = [script = options.automation_file](CMainFrame* frame,
                                                            int cjk) -> std::unique_ptr<IClientView> {
      auto* window = dynamic_cast<CScreenWindow*>(frame->window());
      if (window == nullptr) return nullptr;
      return MakeProgramView(frame, window->window(), 0, 0, cjk != 0, script, ProgramViewParts(frame));
    };
  } else if (!options.automation_file.empty()) {
    // Headless automation draws off screen at --size, so screenshots work.
    services.make_view = [o = options](CMainFrame* frame, int cjk) -> std::unique_ptr<IClientView> {
      return MakeProgramView(frame, nullptr, o.width, o.height, cjk != 0, o.automation_file, ProgramViewParts(frame));
    };
  }
#else
  if (!options.headless) {
    platform::WriteStandardError("cuepad: built without the screen; running headless\n");
    options.headless = true;
  }
#endif

  CSongpickApp app(std::move(command_line), options, std::move(services));
  if (!app.InitInstance()) {
    app.ExitInstance();
    return 1;
  }
  platform::StopSignals stop(app.loop().io(), [&app](int signal) {
    Log("Signal %d: closing\n", signal);
    app.loop().PostMessage(WM_CLOSE, 0, 0);
  });
  const int code = app.Run();
  app.ExitInstance();
  return code;
}
