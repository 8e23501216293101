#include "shell/mainframe.h"

#include "base/app_settings.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/program_version.h"
#include "base/stdio_file_ex.h"
#include "catalogue/song_catalogue.h"
#include "catalogue/song_record.h"
#include "platform/env.h"
#include "platform/runtime_folder.h"
#include "shell/frame_messages.h"
#include "shell/installed_tables.h"
#include "shell/process_tools.h"

namespace {

// A file that is missing, cannot be opened or has no line gives an empty string, so callers cannot
// tell these cases apart.
std::u16string FirstLineOf(const std::string& path) {
  CStdioFileEx file;
  std::u16string line;
  if (!platform::CurrentEnv()->Exists(path) || !file.Open(path, CStdioFileEx::modeRead)) return {};
  if (!file.ReadString(line)) line.clear();
  file.Close();
  return line;
}

}  // namespace

std::string FrameMessageSocketPath() {
  const std::string folder = platform::UserRuntimeFolder();
  // An empty path makes OnCreate go without an endpoint.
  if (folder.empty()) return {};
  return folder + "/" + kWindowClassName + ".sock";
}

std::u16string MakeFrameTitle(std::u16string_view version, std::u16string_view company_line,
                              std::u16string_view address) {
  const std::size_t dot = version.rfind(u'.');
  const std::u16string_view build = dot == std::u16string_view::npos ? version : version.substr(dot + 1);
  std::u16string title = kFrameTitleFormat;
  // The format must keep its "%s": without it find returns npos and replace throws.
  title.replace(title.find(u"%s"), 2, build);
  const std::u16string_view company = song_record::Trim(company_line);
  if (!company.empty()) {
    title += u" - ";
    title += company;
  }
  if (!address.empty()) {
    title += u" - ";
    title += address;
  }
  return title;
}

// ---- doorbell ---------------------------------------------------------------

void CDoorbell::Open(const platform::SoundDeviceFactory& factory) {
  // Calling an empty std::function throws, so a missing factory is tested for and simply leaves no
  // device.
  if (factory) m_device = factory();
  if (!m_device) Log("Sound: no audio device, staff calls are silent\n");
}

bool CDoorbell::Playing() { return m_sound != nullptr && m_sound->IsPlaying(); }

void CDoorbell::Play(const std::string& wav_path) {
  if (!m_device) return;
  // The earlier sound is let go before the load, so after a failed load there is no sound at all
  // and Playing returns false.
  m_sound.reset();
  m_sound = m_device->Load(wav_path);
  if (!m_sound) {
    Log("Sound: %s could not be loaded\n", wav_path.c_str());
    return;
  }
  m_sound->Play();
}

void CDoorbell::Close() {
  // The sound was loaded from the device, so it is released first.
  m_sound.reset();
  m_device.reset();
}

// ---- frame ------------------------------------------------------------------

CMainFrame::CMainFrame(platform::WindowLoop* loop, IFrameWindow* window, FrameServices services)
    : m_loop(loop), m_window(window), m_services(std::move(services)) {
  m_applicationLook = ReadSetting(settings::kApplicationLook);
}

CMainFrame::~CMainFrame() {
  // m_link is set only once OnCreate has been given a view, so a frame that was never created
  // skips the shutdown.
  if (!m_destroyed && m_link) OnDestroy();
  m_phoneticTables.Clear();
  // Ended again in case it was started after the window went.
  TerminateOskToggle();
  m_doorbell.Close();
  m_mixerDialog.reset();
  // The endpoint's callback uses this and m_loop, so it is dropped while the frame is still whole.
  m_endpoint.reset();
  m_link.reset();
  if (m_loop) m_loop->SetHandler(nullptr);
}

int CMainFrame::OnCreate(IClientView* view, std::u16string server_address, std::u16string mixer_page_address) {
  if (view == nullptr) return -1;
  m_view = view;
  m_link = std::make_unique<CServerLink>(m_loop, view, &view->LinkView(), m_services.link_sockets);
  if (m_services.scan_adapters && m_services.scan_connector) {
    m_link->SetScanner(m_services.scan_adapters, m_services.scan_connector);
  }
  m_link->SetServerAddress(std::move(server_address));
  m_loop->SetHandler(this);

  // The address scan when no address is known, the temp folder, the stale
  // downloads removed, and the three timers.
  m_link->OnCreate();

  ProvideInstalledTables();
  LoadPhoneticTables(m_phoneticTables, DataFolder(kDictZiFile), DataFolder(kCjstFile));

  if (!mixer_page_address.empty()) {
    if (m_services.mixer_dialog) m_mixerDialog = m_services.mixer_dialog(mixer_page_address);
    if (m_mixerDialog) {
      m_mixerDialog->Hide();
      // Over the view from the start; WM_SIZE keeps it there.
      const FrameRect r = m_window->WindowRect();
      OnSize(r.Width(), r.Height());
    } else {
      Log("Mixer page %s: no mixer dialog is built\n", U8(mixer_page_address).c_str());
    }
  }

  m_doorbell.Open(m_services.sound);

  // Window messages from other programs of the same user.
  const std::string socket_path =
      m_services.message_socket_path.empty() ? FrameMessageSocketPath() : m_services.message_socket_path;
  if (socket_path != "-" && !socket_path.empty()) {
    m_endpoint = std::make_unique<platform::LocalMessageEndpoint>(
        m_loop->io(), std::vector<std::uint32_t>{WM_SET_LANGUAGE},
        [this](const platform::LocalMessage& m) { m_loop->PostMessage(m.message, m.wparam, m.lparam); },
        [](const std::string& why) { Log("Outside message refused: %s\n", why.c_str()); });
    if (!m_endpoint->Listen(socket_path)) {
      Log("Outside messages: cannot listen at %s\n", socket_path.c_str());
      m_endpoint.reset();
    }
  }

  if (!m_drives.Start()) Log("Drive watcher: the mount table cannot be read\n");

  OnUpdateFrameTitle();
  if (!view->InitialUpdate()) return -1;
  return 0;
}

void CMainFrame::OnDestroy() {
  if (m_destroyed) return;
  // Set before any of the work, so a call that comes back here during the shutdown, or later from
  // the destructor, returns at once.
  m_destroyed = true;
  if (IsProgramRunning(kOskToggleModuleName)) TerminateOskToggle();
  if (m_link) m_link->OnDestroy();
  if (m_view) m_view->Shutdown();
  // Steps the builder posted refer to the view's catalogue: dropped with it.
  std::lock_guard<std::mutex> lock(m_postedMutex);
  m_posted.clear();
}

void CMainFrame::OnMessage(const platform::WindowMessage& message) {
  if (m_destroyed) return;
  // Handled ahead of the link, which may consume whatever it is shown next: a true from its
  // OnMessage ends the routing.
  if (message.message == WM_RUN_POSTED_STEPS) {
    RunPostedSteps();
    return;
  }
  if (m_link && m_link->OnMessage(message)) return;
  switch (message.message) {
    case WM_SET_LANGUAGE:
      OnSetLanguage(message.lparam);
      break;
    case WM_SYSCOMMAND:
      OnSysCommand(message.wparam);
      break;
    case WM_COPYDATA:
      // Default processing only: the client takes no action.
      break;
    case WM_CLOSE:
      OnDestroy();
      m_loop->Quit();
      break;
    default:
      break;
  }
}

void CMainFrame::OnTimer(unsigned timer_id) {
  if (m_destroyed) return;
  if (timer_id == kExitAfterTimerId) {
    m_loop->KillTimer(kExitAfterTimerId);
    Log("Exit time reached\n");
    m_loop->PostMessage(WM_CLOSE, 0, 0);
    return;
  }
  if (timer_id == kServiceWatchdogTimerId) {
    if (m_watchdogKick) m_watchdogKick();
    return;
  }
  if (m_link) m_link->OnTimer(timer_id);
}

void CMainFrame::OnIdle() {
  if (m_destroyed) return;
  // The frame's title follows the address, as the frame's idle update did.
  if (m_link && m_link->server_address() != m_titledAddress) OnUpdateFrameTitle();
  PollDrives();
  if (m_idle) m_idle();
}

// May be called from any thread. The step is queued before the message is posted, so the window
// thread finds it on waking. One message may run several steps; the messages left over then find
// the queue empty and do nothing.
void CMainFrame::PostToWindowThread(std::function<void()> step) {
  {
    std::lock_guard<std::mutex> lock(m_postedMutex);
    m_posted.push_back(std::move(step));
  }
  m_loop->PostMessage(WM_RUN_POSTED_STEPS, 0, 0);
}

void CMainFrame::RunPostedSteps() {
  for (;;) {
    std::function<void()> step;
    {
      // The lock covers only taking the step out, not running it, so a step can call
      // PostToWindowThread without a deadlock. A step added that way runs in this same loop, after
      // those already waiting.
      std::lock_guard<std::mutex> lock(m_postedMutex);
      if (m_posted.empty()) return;
      step = std::move(m_posted.front());
      m_posted.pop_front();
    }
    step();
  }
}

void CMainFrame::OnUpdateFrameTitle() {
  const std::u16string company = FirstLineOf(DataFolder(kCompanyFileName));
  const std::u16string address = m_link ? m_link->server_address() : std::u16string();
  m_titledAddress = address;
  m_window->SetTitle(MakeFrameTitle(kProgramVersion, company, address));
}

void CMainFrame::SongListEnableClose(int value) {
  const std::uint32_t old_style = m_window->Style();
  // Only 1 removes the caption; other values add it. The value is stored as given, and a view's
  // ApplyWindowedStyle can pass it back in here.
  const std::uint32_t new_style = value == 1 ? (old_style & ~WS_CAPTION) : (old_style | WS_CAPTION);
  Log("SongListEnableClose = %d, (%x -> %x)\n", value, old_style, new_style);
  const FrameRect r = m_window->WindowRect();
  Log("GetWindowsRect (%d, %d, %d, %d), size (%d, %d)\n", r.left, r.top, r.right, r.bottom, r.Width(), r.Height());
  m_window->SetStyle(new_style);
  // Resized by one pixel and back, so the window works its frame out again.
  m_window->SetSize(r.Width(), r.Height() - 1);
  m_window->SetSize(r.Width(), r.Height());
  m_window->SetFocus();
  WriteSetting(settings::kWindowedStyle, value);
}

void CMainFrame::OnSysCommand(std::uintptr_t command) {
  // Windows uses the low four bits of a system command itself, so they are masked off before
  // comparing: 0xF032 becomes 0xF030.
  switch (command & 0xFFF0) {
    case SC_MINIMIZE:
      Log("WM_SYSCOMMAND -> SC_MINIMIZE\n");
      m_minimized = 1;
      m_maximized = 0;
      break;
    case SC_MAXIMIZE:
      Log("WM_SYSCOMMAND -> SC_MAXIMIZE\n");
      m_maximized = 1;
      m_minimized = 0;
      break;
    case SC_RESTORE:
      Log("WM_SYSCOMMAND -> SC_RESTORE\n");
      m_maximized = 0;
      m_minimized = 0;
      break;
    case SC_SCREENSAVE:
      Log("WM_SYSCOMMAND -> SC_SCREENSAVE\n");
      break;
    case SC_HOTKEY:
      Log("WM_SYSCOMMAND -> SC_HOTKEY\n");
      break;
    default:
      break;
  }
  // Minimising has cleared m_maximized by now, so a maximized window that is minimised is stored
  // as 0.
  WriteSetting(settings::kFrameMaximize, m_maximized);
  // The window's own handling.
  switch (command & 0xFFF0) {
    case SC_MINIMIZE:
      m_window->Show(FrameShow::kMinimized);
      break;
    case SC_MAXIMIZE:
      m_window->Show(FrameShow::kMaximized);
      break;
    case SC_RESTORE:
      m_window->Show(FrameShow::kNormal);
      break;
    default:
      break;
  }
}

std::intptr_t CMainFrame::OnSetLanguage(std::intptr_t language) {
  Log("WM_SET_LANGUAGE %ld\n", static_cast<long>(language));
  m_view->ShowHome();
  // Set before StartBuild, so the build starts with the new language already chosen.
  m_view->SetSelectedLanguage(static_cast<int>(language));
  m_view->StartBuild(m_view->CurrentPlaylistPath());
  return 0;
}

void CMainFrame::OnLookCommand(unsigned id) {
  // An id outside the range leaves both the member and the stored setting as they were.
  if (id < kFirstLookCommand || id > kLastLookCommand) return;
  // No visual managers on this platform: the choice is only kept.
  m_applicationLook = static_cast<int>(id);
  WriteSetting(settings::kApplicationLook, m_applicationLook);
}

void CMainFrame::OnDeviceArrival(const std::vector<std::string>& drives) {
  for (const std::string& d : drives) Log("Device arrival: %s\n", d.c_str());
  if (!m_services.removable_update) {
    Log("Removable-media update: not built in this client\n");
    return;
  }
  // Posted, so the drive poll that led here finishes before the shutdown begins.
  if (m_services.removable_update(drives)) m_loop->PostMessage(WM_CLOSE, 0, 0);
}

void CMainFrame::OnSize(int width, int height) {
  if (!MixerDialog()) return;
  const FrameRect r = m_window->WindowRect();
  // The dialog takes the full width and eight tenths of the height, starting one tenth down. For a
  // window at (100, 50) of 1000 x 600 that is left 100, top 110, right 1100, bottom 590.
  m_mixerDialog->Move(FrameRect{r.left, r.top + height / 10, r.left + width, r.top + height / 10 + height * 8 / 10});
}

void CMainFrame::PollDrives() {
  std::vector<std::string> arrived;
  if (m_drives.Poll(&arrived)) OnDeviceArrival(arrived);
}
