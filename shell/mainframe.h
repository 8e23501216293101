// CMainFrame: the client's one top-level window. It owns what is not drawing:
// the player link (link/server_link.h), the phonetic tables, the doorbell
// sound, the mixer page dialog, the window state, and the local endpoint that
// takes window messages from other programs of the same user. It routes the
// window thread's messages and timers (platform/window_loop.h).
//
// Message map:
//   WM_LINK_STEP, WM_LINK_CLOSED, WM_LIST_NOTIFY, timers 1-3   the link
//   WM_SET_LANGUAGE (0x500)   home page, the view's language, a new build;
//                             also accepted from outside the process
//   WM_SYSCOMMAND             minimise / maximise / restore; every system
//                             command writes the maximized flag to
//                             "FrameMaximize"
//   WM_COPYDATA               nothing
//   WM_DEVICECHANGE           a removable drive arrived: the update seam
//   WM_SIZE                   the mixer dialog's place
//   WM_CLOSE                  shutdown, then the loop ends
// Commands 210 to 218 (the looks of the Windows frame) are kept with their ids
// and the "ApplicationLook" value; this platform has no visual managers, so a
// look command only records the id.
//
// Window thread only, except PostToWindowThread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/window_thread_post.h"
#include "catalogue/phonetic_tables.h"
#include "link/server_link.h"
#include "platform/drive_watcher.h"
#include "platform/local_message_endpoint.h"
#include "platform/sound.h"
#include "platform/window_loop.h"
#include "shell/client_view.h"
#include "shell/frame_messages.h"
#include "shell/frame_window.h"

inline constexpr char16_t kFrameTitleFormat[] = u"Orvane Cuepad Client (v%s)";
inline constexpr char kCompanyFileName[] = "Company.txt";
inline constexpr char kWindowClassName[] = "CuepadClass";
inline constexpr std::int64_t kInitialHighestSongNumber = 99999;
inline constexpr char16_t kInitialWelcomeText[] = u"WELCOME|To|ORVANE SING ALONG";
inline constexpr char16_t kInitialPromptText[] = u"Select Song Number";

// The mixer page dialog (a helper program around a web view, shown over the
// client window). Window thread only.
class IMixerDialog {
 public:
  virtual ~IMixerDialog() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // The shown flag: set by Show, cleared by Hide and when the window is gone.
  virtual bool IsShown() const = 0;
  // False once the window is gone for good (its helper ended): the frame then
  // has no mixer dialog, and the Mixer tab works as without an address.
  virtual bool Alive() const = 0;
  // Its place on the screen.
  virtual void Move(const FrameRect& rect) = 0;
};

// What the program supplies to the frame.
struct FrameServices {
  // The machine's audio output; empty: no sound.
  platform::SoundDeviceFactory sound;
  // The mixer dialog for the mixer page address (null when it cannot be
  // made); empty: none is built.
  std::function<std::unique_ptr<IMixerDialog>(const std::u16string& address)> mixer_dialog;
  // Looks for an updater on the arrived drives and starts it when the user
  // agrees; true when one was started (the frame then closes). Empty: no
  // removable-media update is built.
  std::function<bool(const std::vector<std::string>& drives)> removable_update;
  // Where the endpoint for outside messages listens; empty: the runtime
  // folder's "CuepadClass.sock". "-" : no endpoint.
  std::string message_socket_path;
  // The address scan's adapters and connector (tests); empty: the system's.
  AdapterLister scan_adapters;
  ScanConnector scan_connector;
  // The link's sockets (tests); empty: real ones on the loop.
  LinkSocketFactory link_sockets;
};

// The path of the endpoint for outside messages.
std::string FrameMessageSocketPath();

// The title: kFrameTitleFormat with the last dot-separated part of the
// version, then " - " and the trimmed first line of company_line when it is
// not empty, then " - " and the address when it is not empty.
std::u16string MakeFrameTitle(std::u16string_view version, std::u16string_view company_line,
                              std::u16string_view address);

// The doorbell: one sound, played once per staff call unless already playing.
class CDoorbell {
 public:
  // Opens the device; without one every call is silent.
  void Open(const platform::SoundDeviceFactory& factory);
  bool HasDevice() const { return m_device != nullptr; }
  bool Playing();
  // Loads the file (replacing the earlier sound) and plays it.
  void Play(const std::string& wav_path);
  void Close();

 private:
  std::unique_ptr<platform::SoundDevice> m_device;
  std::unique_ptr<platform::Sound> m_sound;
};

class CMainFrame : public platform::WindowMessageHandler, public IWindowThreadPost {
 public:
  CMainFrame(platform::WindowLoop* loop, IFrameWindow* window, FrameServices services);
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // Window creation with its view: -1 on failure, else 0. The address is the
  // one start-up chose; the mixer page address may be empty.
  int OnCreate(IClientView* view, std::u16string server_address, std::u16string mixer_page_address);
  // Shutdown: a running OskToggle ended, timer 2 stopped, the link closed.
  void OnDestroy();
  bool destroyed() const { return m_destroyed; }

  // platform::WindowMessageHandler
  void OnMessage(const platform::WindowMessage& message) override;
  void OnTimer(unsigned timer_id) override;
  void OnIdle() override;

  // IWindowThreadPost
  void PostToWindowThread(std::function<void()> step) override;

  void PostMessage(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    m_loop->PostMessage(message, wparam, lparam);
  }

  // The application's idle handler (OnIdle of the application object).
  void SetIdleHandler(std::function<void()> idle) { m_idle = std::move(idle); }
  // What the timer kServiceWatchdogTimerId runs: the keep-alive to the
  // service manager, sent from the window thread's own turns.
  void SetWatchdogKick(std::function<void()> kick) { m_watchdogKick = std::move(kick); }

  void OnUpdateFrameTitle();
  // The window style switch: 1 takes the caption and border away, 0 gives
  // them back; written to "WindowedStyle".
  void SongListEnableClose(int value);
  void OnSysCommand(std::uintptr_t command);
  std::intptr_t OnSetLanguage(std::intptr_t language);
  void OnLookCommand(unsigned id);
  // Drives that arrived (from the drive watcher).
  void OnDeviceArrival(const std::vector<std::string>& drives);
  void OnSize(int width, int height);

  CServerLink* link() { return m_link.get(); }
  // The mixer dialog while it works; null when there is none or it is gone.
  IMixerDialog* MixerDialog() { return m_mixerDialog && m_mixerDialog->Alive() ? m_mixerDialog.get() : nullptr; }
  platform::WindowLoop* loop() { return m_loop; }
  IClientView* view() { return m_view; }
  IFrameWindow* window() { return m_window; }
  CDoorbell& doorbell() { return m_doorbell; }
  platform::LocalMessageEndpoint* message_endpoint() { return m_endpoint.get(); }

  CPhoneticTables m_phoneticTables;
  std::int64_t m_highestSongNumber = kInitialHighestSongNumber;
  std::u16string m_welcomeText = kInitialWelcomeText;
  std::u16string m_promptText = kInitialPromptText;
  int m_maximized = 0;
  int m_minimized = 0;
  int m_applicationLook = kDefaultApplicationLook;
  std::unique_ptr<IMixerDialog> m_mixerDialog;
  // The chosen disc recorder: its line in the recorder list. Nothing changes
  // it, so the first recorder is always the chosen one.
  int m_recorderIndex = 0;

 private:
  void RunPostedSteps();
  void PollDrives();

  platform::WindowLoop* m_loop;
  IFrameWindow* m_window;
  FrameServices m_services;
  IClientView* m_view = nullptr;
  std::unique_ptr<CServerLink> m_link;
  CDoorbell m_doorbell;
  std::unique_ptr<platform::LocalMessageEndpoint> m_endpoint;
  platform::DriveWatcher m_drives;
  std::function<void()> m_idle;
  std::function<void()> m_watchdogKick;
  std::u16string m_titledAddress;
  bool m_destroyed = false;

  std::mutex m_postedMutex;
  std::deque<std::function<void()>> m_posted;  // guarded by m_postedMutex
};
