// The system's on-screen keyboard as the view reaches it (keyboard mode 2):
// CSystemKeyboard's showing and closing, run on a worker thread of its own,
// since finding the keyboard's window, asking the session bus or waiting for
// an ended process may take longer than a frame. The jobs run one at a time
// in the order asked; the destructor lets the queued ones finish.
//
// Showing logs "ExecuteOskKeyboard = %x" with the keyboard's window (0 when
// none) and starts the keyboard when it is not shown yet; closing logs
// "CloseOskKeyboard = %x,  %x" with the window and 0 (X11 windows have no
// style word) when there is a window, and closes it.
//
// When the keyboard cannot be shown (Unavailable: its program is missing,
// there is no session bus, its program did not start) the view uses its own.
//
// WindowOpen answers at once: the first call looks (the view asks it once
// before the screen is up), later ones give what the worker last saw and ask
// it to look again. A keyboard just asked to show counts as open until its
// window has been seen ("System keyboard: window %lx open" is logged then):
// Onboard takes a moment to open its window, and the view's poll would
// otherwise take that for the customer closing it. A program started for it
// is waited for for as long as it runs, however long a loaded machine makes
// its start take; the touch keyboard, and a program that ended without a
// window, for at most kKeyboardStartGraceMs from the showing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "features/keyboard/system_keyboard.h"
#include "ui/view_parts.h"

inline constexpr std::uint32_t kKeyboardStartGraceMs = 5000;

class CViewSystemKeyboard : public IViewWindowsKeyboard {
 public:
  explicit CViewSystemKeyboard(SystemKeyboardChoice choice);
  ~CViewSystemKeyboard() override;
  CViewSystemKeyboard(const CViewSystemKeyboard&) = delete;
  CViewSystemKeyboard& operator=(const CViewSystemKeyboard&) = delete;

  bool WindowOpen() override;
  void Show() override;
  void Close() override;
  // The choice's reason, or that the program did not start when shown.
  std::string Unavailable() override;

  // Returns once every job asked for so far has run (tests).
  void WaitIdle();

 private:
  void Post(std::function<void()> job);
  void Run();
  void Look();  // worker

  CSystemKeyboard m_keyboard;  // worker only, after construction
  const bool m_startsProgram;  // the classic keyboard, installed
  bool m_looked = false;       // window thread
  std::atomic<bool> m_open{false};
  std::atomic<bool> m_lookQueued{false};
  std::atomic<bool> m_awaitingWindow{false};
  std::atomic<std::uint32_t> m_shownAt{0};
  std::atomic<bool> m_startFailed{false};
  // The program started for the keyboard while its window is awaited: -1
  // while the showing has not run yet, else its pid; 0 when none is awaited.
  std::atomic<int> m_awaitedPid{0};

  std::mutex m_mu;
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_jobs;
  bool m_busy = false;
  bool m_stop = false;
  std::thread m_worker;
};
