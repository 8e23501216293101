/*
 * Runs the keyboard's slow calls as jobs on one worker thread, in the order they were posted, and
 * shares the results through fields that callers read. Show and Close set those fields at once and
 * then post the real work, so WindowOpen can answer before the job has run. m_awaitedPid holds -1
 * while a program start is queued, the pid once it is known, and 0 when no process is awaited.
 */
#include "features/keyboard/system_keyboard_part.h"

#include "base/log.h"
#include "platform/env.h"
#include "platform/process.h"

namespace {

std::uint32_t Now() { return platform::CurrentEnv()->TimeGetTime(); }

}  // namespace

// The thread starts in this list, so the members Run uses must be declared before m_worker.
CViewSystemKeyboard::CViewSystemKeyboard(SystemKeyboardChoice choice)
    : m_keyboard(std::move(choice)),
      m_startsProgram(!m_keyboard.touch() && !m_keyboard.choice().program.empty()),
      m_worker([this] { Run(); }) {}

CViewSystemKeyboard::~CViewSystemKeyboard() {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    m_stop = true;
  }
  m_cv.notify_all();
  m_worker.join();
}

void CViewSystemKeyboard::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(m_mu);
    m_jobs.push_back(std::move(job));
  }
  // Run and WaitIdle wait on the same condition variable, so waking just one waiter could wake the
  // wrong one.
  m_cv.notify_all();
}

void CViewSystemKeyboard::Run() {
  std::unique_lock<std::mutex> lock(m_mu);
  for (;;) {
    m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
    if (m_jobs.empty()) return;  // stopping, with everything done
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    // Tells WaitIdle that a job already off the queue is still running.
    m_busy = true;
    // The lock is let go so that Post does not have to wait for a slow job.
    lock.unlock();
    job();
    lock.lock();
    m_busy = false;
    m_cv.notify_all();
  }
}

// Must not be called from a job: m_busy is true then, and the wait would never end.
void CViewSystemKeyboard::WaitIdle() {
  std::unique_lock<std::mutex> lock(m_mu);
  m_cv.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void CViewSystemKeyboard::Look() {
  // Cleared before the query, so a WindowOpen made during it can queue a newer look.
  m_lookQueued = false;
  const unsigned long window = m_keyboard.WindowHandle();
  const bool open = window != 0;
  m_open = open;
  if (open) {
    m_awaitedPid = 0;
    if (m_awaitingWindow.exchange(false)) Log("System keyboard: window %lx open\n", window);
    return;
  }
  int pid = m_awaitedPid.load();
  // The exchange clears the pid only if it is still the one checked, so a Show that has set -1
  // meanwhile keeps its value.
  if (pid > 0 && !platform::CurrentProcessRunner()->CanTerminate(pid) && m_awaitedPid.compare_exchange_strong(pid, 0)) {
    Log("System keyboard: process %d ended without a window\n", pid);
  }
}

bool CViewSystemKeyboard::WindowOpen() {
  bool open = false;
  if (!m_looked) {
    m_looked = true;
    // The first call waits so that its answer comes from a real look; later calls, and those after
    // a Show or Close, do not block.
    WaitIdle();
    Look();
    open = m_open;
  } else {
    // What the last look saw, read before this call queues the next look
    // (which answers the next call): a look queued here cannot run ahead of
    // the answer, so right after a Close the answer is the Close's.
    open = m_open;
    if (!m_lookQueued.exchange(true)) Post([this] { Look(); });
  }
  if (open) return true;
  // A keyboard being started counts as open before its window appears: while its process is
  // awaited, or within the grace time after Show.
  return m_awaitingWindow && (m_awaitedPid.load() != 0 || Now() - m_shownAt.load() < kKeyboardStartGraceMs);
}

void CViewSystemKeyboard::Show() {
  m_looked = true;
  m_shownAt = Now();
  // Being nonzero, -1 makes WindowOpen answer true; not being positive, it is not checked by Look
  // as a pid.
  m_awaitedPid = m_startsProgram ? -1 : 0;
  m_awaitingWindow = true;
  Post([this] {
    const unsigned long window = m_keyboard.WindowHandle();
    Log("ExecuteOskKeyboard = %lx\n", window);
    if (window != 0) {
      m_open = true;
      m_awaitingWindow = false;
      m_awaitedPid = 0;
    }
    // The touch keyboard is asked every time (showing it twice does no
    // harm); the classic one is started only when it has no window yet.
    if (m_keyboard.touch() || window == 0) {
      const int pid = m_keyboard.Start();
      if (!m_keyboard.touch()) m_awaitedPid = pid > 0 ? pid : 0;
      if (pid == 0 && !m_keyboard.touch() && m_keyboard.choice().unavailable.empty()) m_startFailed = true;
    }
  });
}

std::string CViewSystemKeyboard::Unavailable() {
  if (!m_keyboard.choice().unavailable.empty()) return m_keyboard.choice().unavailable;
  if (m_startFailed) return std::string(kClassicKeyboardProgram) + " did not start";
  return {};
}

void CViewSystemKeyboard::Close() {
  m_looked = true;
  m_awaitingWindow = false;
  m_awaitedPid = 0;
  m_open = false;
  Post([this] {
    const unsigned long window = m_keyboard.WindowHandle();
    if (window != 0) {
      Log("CloseOskKeyboard = %lx,  %x\n", window, 0u);
      m_keyboard.Dismiss();
    }
    // Set again because a look queued ahead of this job may have found the window still open.
    m_open = false;
  });
}
