/*
 * Runs one thread's work in turns. PostMessage and Quit change state under mutex_, then post an
 * empty handler to the io_context, so that a thread blocked in Wait returns and sees the change.
 * Run and RunUntil alternate RunOnce with Wait, and wait only after a turn that found no work. The
 * timer map and the handler pointer have no lock and belong to the loop's thread.
 */
#include "platform/window_loop.h"

#include <algorithm>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <chrono>
#include <vector>

#include "platform/env.h"

namespace platform {

struct WindowLoop::Io {
  asio::io_context context;
  // Counts as outstanding work, so the context does not stop when no socket operation is pending.
  // Without it Wait would return at once and Run would spin.
  asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
};

WindowLoop::WindowLoop() : io_(std::make_unique<Io>()) {}

WindowLoop::~WindowLoop() {
  io_->guard.reset();
  // Handlers still queued hold sockets' shared state; let them finish
  // (cancelled) before the context goes.
  std::error_code ec;
  io_->context.poll(ec);
}

asio::io_context& WindowLoop::io() { return io_->context; }

void WindowLoop::PostMessage(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(WindowMessage{message, wparam, lparam});
  }
  // Wakes a Wait on another thread.
  asio::post(io_->context, [] {});
}

void WindowLoop::SetTimer(unsigned id, std::uint32_t period_ms) {
  timers_[id] = Timer{period_ms, CurrentEnv()->TimeGetTime() + period_ms};
}

bool WindowLoop::KillTimer(unsigned id) { return timers_.erase(id) != 0; }

bool WindowLoop::MessagePending(std::uint32_t message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (message == 0) return !queue_.empty();
  return std::any_of(queue_.begin(), queue_.end(), [message](const WindowMessage& m) { return m.message == message; });
}

bool WindowLoop::RunOnce() {
  bool busy = false;

  std::deque<WindowMessage> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Handlers run on the swapped-out batch with the mutex free, so OnMessage may call PostMessage
    // without deadlock; what it posts waits for the next turn.
    batch.swap(queue_);
  }
  for (const WindowMessage& m : batch) {
    busy = true;
    if (handler_ != nullptr) handler_->OnMessage(m);
  }

  std::error_code ec;
  if (io_->context.stopped()) io_->context.restart();
  // The wake-up posts count as work too; only socket handlers matter here, but
  // telling them apart is not worth it: a turn with a post also had a message.
  if (io_->context.poll(ec) > 0) busy = true;

  const std::uint32_t now = CurrentEnv()->TimeGetTime();
  std::vector<unsigned> due;
  for (const auto& [id, timer] : timers_) {
    // The signed difference survives the 32-bit clock's wrap: now 5 and due 0xFFFFFFFB give 10, so
    // the timer fires. Ids are collected first because a handler may change timers_.
    if (static_cast<std::int32_t>(now - timer.due) >= 0) due.push_back(id);
  }
  for (unsigned id : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // killed by an earlier timer's handler
    // Counted from now, not from the old due time: period 100, due 1000, seen at 1250 gives 1350.
    // Set before OnTimer so that the handler's own SetTimer or KillTimer stands.
    it->second.due = now + it->second.period_ms;
    busy = true;
    if (handler_ != nullptr) handler_->OnTimer(id);
  }

  if (busy) ++busy_turns_;
  if (!busy && handler_ != nullptr) handler_->OnIdle();
  return busy;
}

void WindowLoop::Wait(int max_ms) {
  int wait_ms = max_ms;
  const std::uint32_t now = CurrentEnv()->TimeGetTime();
  for (const auto& [id, timer] : timers_) {
    const std::int32_t left = static_cast<std::int32_t>(timer.due - now);
    // With max_ms 10, a timer due in 4 ms shortens the wait to 4; an overdue one makes it 0.
    wait_ms = std::min(wait_ms, std::max(0, static_cast<int>(left)));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queue_.empty() || quit_) return;
  }
  if (wait_ms <= 0) return;
  std::error_code ec;
  if (io_->context.stopped()) io_->context.restart();
  // A post made after the queue check above is still held by the context, so the wake-up is not
  // lost.
  io_->context.run_one_for(std::chrono::milliseconds(wait_ms));
}

bool WindowLoop::RunUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    if (!RunOnce()) Wait(kMaxWaitMs);
  }
  return true;
}

void WindowLoop::Run() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (quit_) {
        // Cleared so that Run can be called again; a Quit made before Run ends it without a turn.
        quit_ = false;
        return;
      }
    }
    if (!RunOnce()) Wait(kMaxWaitMs);
  }
}

void WindowLoop::Quit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  asio::post(io_->context, [] {});
}

}  // namespace platform
