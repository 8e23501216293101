#include "shell/songpick_app.h"

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/program_version.h"
#include "base/stdio_file_ex.h"
#include "catalogue/song_record.h"
#include "link/server_address.h"
#include "platform/env.h"
#include "platform/internet_state.h"
#include "shell/frame_messages.h"
#include "shell/headless_view.h"
#include "shell/leftover_files.h"
#include "shell/message_box.h"

namespace {

constexpr char16_t kHttpPrefix[] = u"http://";
constexpr std::size_t kHttpPrefixUnits = 7;

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool StartsWithHttp(std::u16string_view line) {
  // Keeps line[i] below in range. The prefix must be at the very start: a line with a blank before
  // it fails, since trimming happens after this test.
  if (line.size() < kHttpPrefixUnits) return false;
  for (std::size_t i = 0; i < kHttpPrefixUnits; ++i) {
    if (AsciiLower(line[i]) != kHttpPrefix[i]) return false;
  }
  return true;
}

}  // namespace

std::u16string ReadMixerPageAddress(const std::string& path) {
  std::u16string address;
  if (!platform::CurrentEnv()->Exists(path)) return address;
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead)) return address;
  std::u16string line;
  // Reading goes on after a match, so a later matching line replaces an earlier one and other
  // lines leave the address as it is.
  while (file.ReadString(line)) {
    if (StartsWithHttp(line)) address = std::u16string(song_record::Trim(line));
  }
  file.Close();
  return address;
}

CSongpickApp::CSongpickApp(CmdLineParser command_line, ProgramOptions options, AppServices services)
    : m_commandLine(std::move(command_line)),
      m_options(std::move(options)),
      m_services(std::move(services)),
      m_watchdog(m_services.service_manager) {}

CSongpickApp::~CSongpickApp() {
  // The frame's shutdown stops the view's build; the view goes before the
  // frame it posts to.
  if (m_frame && !m_frame->destroyed()) m_frame->OnDestroy();
  // The window goes last because the frame was given its raw pointer.
  m_view.reset();
  m_frame.reset();
  m_window.reset();
}

void CSongpickApp::RegisterCjkFonts() {
  platform::Env* env = platform::CurrentEnv();
  // Either picture is enough to set the flag, and it stays set when the fonts folder or the font
  // service is absent; the view receives the flag, not the fonts.
  if (env->Exists(DataFolder(kCjkPictureSc)) || env->Exists(DataFolder(kCjkPictureTc))) m_cjkKeyboard = kCjkKeyboardOn;
  if (m_cjkKeyboard == 0 || !env->IsFolder(DataFolder(kFontsFolder)) || !m_services.register_font) return;
  for (const char* font : {kCjkFontSc, kCjkFontTc}) {
    const std::string path = DataFolder(font);
    if (m_services.register_font(path)) m_registeredFonts.push_back(path);
  }
}

bool CSongpickApp::InitInstance() {
  SetMessageBoxAnswer(m_options.answer);

  // One copy per user. The refusal writes no log line: the log file belongs
  // to the copy that runs.
  const platform::InstanceLockResult lock =
      m_instanceLock.Acquire(kSingleInstanceName, m_services.instance_lock_folder);
  if (lock == platform::InstanceLockResult::kAlreadyRunning) {
    AppMessageBox(kAlreadyRunningText, MB_OK, /*log=*/false);
    return false;
  }
  // The log's first line: which program wrote it.
  Log("Orvane Cuepad Client %s\n", kProgramVersionText);

  // The graphics the screen draws with, where DirectX 9.0c was checked.
  if (!m_options.headless && m_services.check_graphics) {
    const std::u16string missing = m_services.check_graphics();
    if (!missing.empty()) {
      AppMessageBox(missing, MB_OK | MB_ICONINFORMATION);
      return false;
    }
  }

  if (m_services.log_listener_port != 0) LogConnectListener(m_services.log_listener_port);
  m_logOpen = true;
  if (lock == platform::InstanceLockResult::kUnavailable) {
    Log("Single-instance lock %s unavailable: not checked\n", m_instanceLock.path().c_str());
  }
  if (m_options.headless) Log("Headless: no window, no render device\n");

  RegisterCjkFonts();

  // Settings are readable from here on. Half-written files of an earlier run
  // (a power cut, a kill) go before anything reads or writes beside them;
  // only when the lock says no other copy can be writing them.
  if (lock == platform::InstanceLockResult::kAcquired) SweepLeftoverFiles();
  LogSetFileCap(std::int64_t{ReadSetting(settings::kLogMaxKB)} << 10);
  m_updateType = 1;
  m_updateTypeName = kUpdateTypeName;

  const StartupSwitches switches = ParseStartupSwitches(m_commandLine);
  m_model = switches.model;
  Log("strModel : %s\n", U8(m_model).c_str());

  m_serverAddress = ReadStoredServerAddress();
  if (!switches.ip_address.empty()) {
    Log("Command line address %s replaces the stored address %s\n", U8(switches.ip_address).c_str(),
        U8(m_serverAddress).c_str());
    m_serverAddress = switches.ip_address;
  }

  if (switches.freshen) m_updateType = 0;
  Log("strUpdateType = %d, %s\n", m_updateType, U8(m_updateTypeName).c_str());

  if (m_updateType == 1) {
    if (!m_services.update_checks) {
      Log("Update checks: none is built in this client\n");
    } else if (m_services.update_checks(*this) == StartupUpdateResult::kTakeOver) {
      return false;
    }
  }

  const bool online = m_services.internet_connected ? m_services.internet_connected() : platform::InternetConnected();
  if (online) m_mixerPageAddress = ReadMixerPageAddress(DataFolder(kMixerFileName));

  // The frame, its window and its view.
  m_window = m_services.make_window ? m_services.make_window(m_options) : nullptr;
  if (!m_window) {
    const int w = m_options.width > 0 ? m_options.width : kHeadlessScreenWidth;
    const int h = m_options.height > 0 ? m_options.height : kHeadlessScreenHeight;
    m_window = std::make_unique<CHeadlessWindow>(w, h);
  }
  m_frame = std::make_unique<CMainFrame>(&m_loop, m_window.get(), m_services.frame);
  m_frame->SetIdleHandler([this] { OnIdle(); });
  m_view = m_services.make_view ? m_services.make_view(m_frame.get(), m_cjkKeyboard) : nullptr;
  if (!m_view) m_view = std::make_unique<CHeadlessView>(m_frame.get(), m_cjkKeyboard != 0);
  if (!m_options.automation_file.empty() && !m_view->PlaysAutomation()) {
    // A QA run that would not play its script must not pass for one.
    Log("Automation %s: not played (unreadable or malformed, or no screen's view to play it)\n",
        m_options.automation_file.c_str());
    return false;
  }
  if (m_frame->OnCreate(m_view.get(), m_serverAddress, m_mixerPageAddress) != 0) return false;

  m_window->Show(FrameShow::kNormal);
  int w = 0, h = 0;
  m_window->ScreenSize(&w, &h);
  Log("SCREEN=%d, %d\n", w, h);
  m_window->FullScreenSize(&w, &h);
  Log("FULLSCREEN=%d, %d\n", w, h);
  m_window->MinTrackSize(&w, &h);
  Log("MINTRACK=%d, %d\n", w, h);

  if (switches.minimize) {
    m_loop.PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (switches.maximize) {
    m_loop.PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  }

  if (ReadSetting(settings::kFrameMaximize) != 0) {
    m_window->WorkArea(&w, &h);
    Log("WORKAREA=%d, %d\n", w, h);
    m_window->SetSize(w, h);
    m_frame->m_maximized = 1;
    // The work area's size alone leaves the window where it stood; with no
    // window manager to place it, part of it off the screen. The kiosk's
    // state is the maximized one: the whole display.
    if (!switches.minimize) m_window->Show(FrameShow::kMaximized);
  }

  if (m_options.exit_after_seconds >= 0) {
    m_loop.SetTimer(kExitAfterTimerId, static_cast<std::uint32_t>(m_options.exit_after_seconds) * 1000u);
  }

  // The window is up: the service manager learns it, and from here the
  // window loop's own timer keeps its watchdog fed.
  const std::uint32_t kick_period_ms = m_watchdog.KickPeriodMs();
  if (kick_period_ms != 0) {
    m_frame->SetWatchdogKick([this] { m_watchdog.Kick(); });
    m_loop.SetTimer(kServiceWatchdogTimerId, kick_period_ms);
  }
  m_watchdog.WindowUp();

  Log("InitInstance OK()\n");
  return true;
}

int CSongpickApp::Run() {
  m_loop.Run();
  // The script's result is read after the loop has ended, so a frame closed too early counts as a
  // failure. A missing view counts as one as well.
  if (!m_options.automation_file.empty() && !(m_view && m_view->AutomationPassed())) {
    Log("Automation %s: failed, exit code %d\n", m_options.automation_file.c_str(), kExitAutomationFailed);
    return kExitAutomationFailed;
  }
  return 0;
}

int CSongpickApp::ExitInstance() {
  m_watchdog.Stopping();
  if (m_frame && !m_frame->destroyed()) m_frame->OnDestroy();
  if (m_logOpen) {
    Log("ExitInstance\n");
    LogShutdown();
  }
  return 0;
}

void CSongpickApp::OnIdle() {
  if (!m_view || !m_view->RenderReady()) return;
  // The count is raised before the call, so the first turn is number 1. Calls made while the view
  // is not ready are not counted.
  m_view->IdleTurn(++m_idleCount);
}
