#include "platform/crash_trail.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
// Room for the handler when the crash is a stack overflow.
constexpr std::size_t kHandlerStackBytes = 64 * 1024;

std::atomic<int> g_fd{-1};
std::atomic<bool> g_installed{false};
std::mutex g_install_mutex;
alignas(16) char g_handler_stack[kHandlerStackBytes];

void WriteAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// The decimal digits of a small number, without snprintf (not signal-safe).
void WriteNumber(int fd, int value) {
  char digits[16];
  int n = 0;
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 15);
  char out[16];
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  WriteAll(fd, out, static_cast<std::size_t>(n));
}

void WriteTrail(int fd, int signal, void* const* frames, int count) {
  if (fd < 0) return;
  WriteText(fd, "Crash: ");
  WriteText(fd, CrashSignalName(signal));
  WriteText(fd, " (signal ");
  WriteNumber(fd, signal);
  WriteText(fd, "), backtrace:\n");
  backtrace_symbols_fd(frames, count, fd);
}

void OnFatalSignal(int signal) {
  const int saved_errno = errno;
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  WriteTrail(g_fd.load(), signal, frames, count);
  WriteTrail(STDERR_FILENO, signal, frames, count);
  errno = saved_errno;
  // SA_RESETHAND gave the signal its default action back; raised again it is
  // delivered when the handler returns (a fault's instruction also runs again).
  ::raise(signal);
}

}  // namespace

const char* CrashSignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "signal";
  }
}

bool InstallCrashTrail() {
  std::lock_guard<std::mutex> lock(g_install_mutex);
  if (g_installed.load()) return true;
  // backtrace() loads the unwinder on its first call, which may allocate:
  // done here, never first in a handler.
  void* warm_up[2];
  backtrace(warm_up, 2);

  stack_t stack{};
  stack.ss_sp = g_handler_stack;
  stack.ss_size = sizeof(g_handler_stack);
  bool ok = ::sigaltstack(&stack, nullptr) == 0;

  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int signal : kFatalSignals) ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
  g_installed.store(true);
  return ok;
}

void CrashTrailUseFile(const std::string& path) {
  if (!g_installed.load()) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  const int old = g_fd.exchange(fd);
  if (old >= 0) ::close(old);
}

}  // namespace platform
