// CSongpickApp: the application object. InitInstance is the whole start-up, in
// this order:
//   1. one copy per user: the lock "_CUEPAD_APP_123454321_" (a second copy
//      shows "The program already is in the process of executing." and ends
//      before it writes any log line);
//   2. the graphics check in place of the DirectX check: OpenGL 3.3 (not in
//      headless mode, which has no render device);
//   3. sockets need no start on this platform;
//   4. the debug log listener;
//   5. the CJK keyboard flag, and the private fonts when it is set;
//   6. OLE and the control container have no counterpart here;
//   7. the settings (readable from here on);
//   8. the command line (cmd_line_parser.h), the model, the server address
//      ("-IP:" wins over the stored one), the update type;
//   9. the update checks, through the update seam;
//  10. the mixer page address from "mixer.txt" when there is an Internet
//      connection;
//  11. the frame and its view; the window shown; the size logs;
//  12. -minimize / -maximize; "FrameMaximize"; "InitInstance OK()".
// Run turns the window thread's loop until the frame closes; ExitInstance
// closes the log socket.
//
// The program supplies the screen (AppServices): without a window factory the
// frame gets a headless window and the headless view.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/single_instance.h"
#include "platform/window_loop.h"
#include "shell/client_view.h"
#include "shell/cmd_line_parser.h"
#include "shell/frame_window.h"
#include "shell/mainframe.h"
#include "shell/service_watchdog.h"

inline constexpr char kSingleInstanceName[] = "_CUEPAD_APP_123454321_";
inline constexpr char16_t kAlreadyRunningText[] = u"The program already is in the process of executing.";
inline constexpr char kCjkPictureSc[] = "media/chi64x2.png";
inline constexpr char kCjkPictureTc[] = "media/twn64x2.png";
inline constexpr char kFontsFolder[] = "fonts";
inline constexpr char kCjkFontSc[] = "fonts/NotoSansCJKsc-Regular.otf";
inline constexpr char kCjkFontTc[] = "fonts/NotoSansCJKtc-Regular.otf";
inline constexpr int kCjkKeyboardOn = 2;
inline constexpr char kMixerFileName[] = "mixer.txt";
inline constexpr char16_t kUpdateTypeName[] = u"update";
// The program's exit code when an automation script (--automation) had a
// failed step or the run ended before the script did; QA runs test it.
inline constexpr int kExitAutomationFailed = 3;
// The screen size the headless window reports without --size.
inline constexpr int kHeadlessScreenWidth = 1920;
inline constexpr int kHeadlessScreenHeight = 1080;

// What start-up's update checks decided.
enum class StartupUpdateResult {
  kContinue,  // no update, or the user declined: start normally
  kTakeOver,  // an updater runs now: end before the window is shown
};

class CSongpickApp;

struct AppServices {
  // Empty when the graphics the screen needs are there; else the refusal text
  // naming what is missing. Empty function: no check (headless).
  std::function<std::u16string()> check_graphics;
  // Registers a private font file; empty: fonts are not registered.
  std::function<bool(const std::string& path)> register_font;
  // The update checks of step 9; empty: none is built.
  std::function<StartupUpdateResult(CSongpickApp& app)> update_checks;
  // Whether the machine reports an Internet connection; empty: the system's.
  std::function<bool()> internet_connected;
  // The frame's window; empty: a headless window.
  std::function<std::unique_ptr<IFrameWindow>(const ProgramOptions& options)> make_window;
  // The view; empty: the headless view.
  std::function<std::unique_ptr<IClientView>(CMainFrame* frame, int cjk_keyboard)> make_view;
  FrameServices frame;
  // The folder of the single-instance lock; empty: the user's runtime folder.
  std::string instance_lock_folder;
  // The debug log listener's port; 0: none is tried.
  std::uint16_t log_listener_port = 2000;
  // The service manager told when the window is up and kept alive from the
  // window loop (service_watchdog.h); null: none is told.
  platform::ServiceManager* service_manager = nullptr;
};

// The last line of a "mixer.txt" whose first 7 characters are "http://"
// (compared in lower case), trimmed; empty when there is none.
std::u16string ReadMixerPageAddress(const std::string& path);

class CSongpickApp {
 public:
  CSongpickApp(CmdLineParser command_line, ProgramOptions options, AppServices services);
  ~CSongpickApp();
  CSongpickApp(const CSongpickApp&) = delete;
  CSongpickApp& operator=(const CSongpickApp&) = delete;

  bool InitInstance();
  // Turns the loop until the frame closes. The exit code: 0, or
  // kExitAutomationFailed when an automation script had a failed step or
  // did not reach its end.
  int Run();
  int ExitInstance();
  // The idle handler: while the view's render flag is set, every second call
  // sends command 101 to the view.
  void OnIdle();

  platform::WindowLoop& loop() { return m_loop; }
  CMainFrame* frame() { return m_frame.get(); }
  IFrameWindow* window() { return m_window.get(); }
  IClientView* view() { return m_view.get(); }
  const CmdLineParser& command_line() const { return m_commandLine; }
  const ProgramOptions& options() const { return m_options; }

  int m_updateType = 1;
  std::u16string m_updateTypeName;
  std::u16string m_serverAddress;
  std::u16string m_mixerPageAddress;
  int m_cjkKeyboard = 0;
  std::u16string m_model;
  // The font files registered at start-up.
  std::vector<std::string> m_registeredFonts;

 private:
  void RegisterCjkFonts();

  CmdLineParser m_commandLine;
  ProgramOptions m_options;
  AppServices m_services;
  platform::SingleInstanceLock m_instanceLock;
  platform::WindowLoop m_loop;
  std::unique_ptr<IFrameWindow> m_window;
  std::unique_ptr<CMainFrame> m_frame;
  std::unique_ptr<IClientView> m_view;
  unsigned m_idleCount = 0;
  bool m_logOpen = false;
  CServiceWatchdog m_watchdog;
};
