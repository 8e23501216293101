// The window thread's loop: posted messages, timers by id, socket readiness and
// idle turns, all handled on the one thread that runs the loop.
//
// This stands in for the message loop of a window: other threads (the index
// builder's worker) post messages; the loop's own thread sets and kills timers,
// owns the sockets (their readiness comes from the Asio io_context below, polled
// every turn) and runs the idle work when a turn found nothing else to do.
//
// One turn (RunOnce) does, in this order:
//   1. every message that was posted before the turn began, in posting order;
//   2. every socket handler that is ready (io_context poll, no waiting);
//   3. every timer whose time has come, in order of id (a timer fires at most
//      once per turn; a late timer does not fire twice to catch up);
//   4. the idle handler, when steps 1 to 3 found nothing.
// Timers follow the millisecond clock of platform::CurrentEnv(), so a test with
// a FakeEnv moves them by moving its clock; Run and RunUntil wait on the real
// clock between turns (at most kMaxWaitMs at a time).
//
// PostMessage is the only call that is safe from other threads. Nothing throws.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace asio {
class io_context;
}

namespace platform {

struct WindowMessage {
  std::uint32_t message = 0;
  std::uintptr_t wparam = 0;
  std::intptr_t lparam = 0;
};

// What the loop calls. All calls arrive on the loop's thread.
class WindowMessageHandler {
 public:
  virtual ~WindowMessageHandler() = default;
  virtual void OnMessage(const WindowMessage& message) = 0;
  virtual void OnTimer(unsigned timer_id) = 0;
  virtual void OnIdle() {}
};

class WindowLoop {
 public:
  // Longest real wait between two turns of Run and RunUntil.
  static constexpr int kMaxWaitMs = 10;

  WindowLoop();
  ~WindowLoop();
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;

  // The handler of messages, timers and idle turns (not owned; may be null).
  void SetHandler(WindowMessageHandler* handler) { handler_ = handler; }

  // Queues a message for the next turn. Safe from any thread.
  void PostMessage(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);

  // Starts (or restarts) timer id: it fires every period_ms from now until
  // killed. A one-shot timer is one whose handler kills it.
  void SetTimer(unsigned id, std::uint32_t period_ms);
  // Stops timer id; false when it was not running.
  bool KillTimer(unsigned id);
  bool TimerRunning(unsigned id) const { return timers_.count(id) != 0; }

  // True when a message is queued; with message != 0 only that message counts.
  bool MessagePending(std::uint32_t message = 0);

  // The loop's io_context: sockets of this thread are created on it.
  asio::io_context& io();

  // One turn, as above. True when it handled anything but the idle step.
  bool RunOnce();
  // Turns so far that handled anything but the idle step: after any of them
  // what the window shows may have changed.
  std::uint64_t BusyTurns() const { return busy_turns_; }

  // Turns until done() is true or timeout_ms of real time have passed,
  // waiting for sockets, posts and timers between turns. Returns done().
  bool RunUntil(const std::function<bool()>& done, int timeout_ms);

  // Turns until Quit() is called (from the loop's thread or any other).
  void Run();
  void Quit();

 private:
  struct Timer {
    std::uint32_t period_ms = 0;
    std::uint32_t due = 0;
  };
  void Wait(int max_ms);

  struct Io;
  std::unique_ptr<Io> io_;
  WindowMessageHandler* handler_ = nullptr;
  std::mutex mutex_;
  std::deque<WindowMessage> queue_;  // guarded by mutex_
  bool quit_ = false;                // guarded by mutex_
  std::map<unsigned, Timer> timers_;
  std::uint64_t busy_turns_ = 0;
};

}  // namespace platform
