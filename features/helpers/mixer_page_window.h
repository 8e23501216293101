// The mixer's web page over the touch screen: the frame's mixer dialog, made
// when "mixer.txt" gives an address. The page is shown by a helper program of
// our own, "cuepad-mixer-page" in the program folder, so that web content
// never runs inside the kiosk process and a crashed page cannot take the
// client down. The helper is started from an argv array (the program and the
// address) and loads the page once, into a borderless window that stays
// hidden until shown; showing and hiding never reload it.
//
// The client speaks to it over its standard input, one command a line:
// "show", "hide", "place X Y W H" (screen pixels) and "quit". What the helper
// prints ("loaded ...", "load failed ...") goes to the log. When the helper
// ends by itself (a crash, a killed process, no display), the window is gone
// for good: Alive turns false, the log says so, and the frame then has no
// mixer dialog, so the Mixer tab works as without an address. It is not
// started again.
//
// The window has no Cancel button: only the client shows and hides it, so its
// shown flag always tells the truth.
//
// Window thread, except the watcher inside, which reads the helper's output.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/process.h"
#include "shell/mainframe.h"

inline constexpr char kMixerPageProgramName[] = "cuepad-mixer-page";

class CMixerPageWindow : public IMixerDialog {
 public:
  // Starts the helper for the address; null (logged) when it cannot start.
  static std::unique_ptr<CMixerPageWindow> Start(const std::u16string& address);
  // Tells the helper to quit, and ends it when it does not within a moment.
  ~CMixerPageWindow() override;
  CMixerPageWindow(const CMixerPageWindow&) = delete;
  CMixerPageWindow& operator=(const CMixerPageWindow&) = delete;

  // IMixerDialog
  void Show() override;
  void Hide() override;
  bool IsShown() const override { return m_shown && Alive(); }
  bool Alive() const override { return m_alive.load(); }
  void Move(const FrameRect& rect) override;

 private:
  explicit CMixerPageWindow(std::unique_ptr<platform::ChildProcess> helper);
  bool Send(const std::string& command);
  void Watch();

  std::unique_ptr<platform::ChildProcess> m_helper;
  bool m_shown = false;
  std::atomic<bool> m_alive{true};
  std::atomic<bool> m_closing{false};
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_watcherDone = false;  // guarded by m_mutex
  std::thread m_watcher;
};

// The frame service: the mixer page window for an address.
std::unique_ptr<IMixerDialog> MakeMixerPageWindow(const std::u16string& address);
