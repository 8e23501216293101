#include "tests/support/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

// The session bus library that SDL's video start-up opens keeps a buffer until
// dbus_shutdown, which SDL never calls: not a leak of ours. assimp's importer
// loses what it had built of a broken mesh when it gives up on the file (the
// room's broken-mesh test): not ours either.
constexpr const char* kLeakSuppressions = "leak:libdbus-1.so\nleak:libassimp.so\n";

// The LeakSanitizer runtime finds this function by its exact unmangled name, hence the C linkage.
extern "C" const char* __lsan_default_suppressions() { return kLeakSuppressions; }

namespace test_support {
namespace {

std::string FindProgram(const char* name) {
  // Only these folders are searched, in this order, whatever PATH says.
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

}  // namespace

XvfbDisplay::XvfbDisplay(const std::string& screen_size) {
  std::string program = FindProgram("Xvfb");
  if (program.empty()) {
    error_ = "not installed";
    return;
  }
  installed_ = true;
  // The display number is claimed machine-wide with the X lock file, made
  // here with O_EXCL, before the server starts; the server is told which to
  // use and reports on the pipe once it is ready. Left to pick a number
  // itself (-displayfd alone), a server sees only the numbers in use in its
  // own network namespace: runs sealed in namespaces of their own took the
  // same number, the socket file in the shared /tmp/.X11-unix went to the
  // last of them, and a client reaching it waited for ever on a server that
  // never answered. Numbers from 500 up stay clear of servers that count
  // from 0. CUEPAD_XVFB_DISPLAYS=FIRST-LAST keeps the numbers to that range
  // (a machine whose users share the numbers out among themselves).
  int first = 500, count = 500;
  if (const char* range = ::getenv("CUEPAD_XVFB_DISPLAYS")) {
    int a = 0, b = 0;
    if (std::sscanf(range, "%d-%d", &a, &b) == 2 && a >= 1 && b >= a && b < 65536) {
      first = a;
      count = b - a + 1;
    }
  }
  std::string number;
  for (int attempt = 0; attempt < 200 && number.empty(); ++attempt) {
    const int n = first + static_cast<int>((static_cast<unsigned>(::getpid()) * 31u + attempt * 7u) %
                                           static_cast<unsigned>(count));
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    int lock_fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (lock_fd < 0) {
      // A lock of a server that is gone (a test that was killed) is taken.
      char text[16] = {};
      int old = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
      const ssize_t got = old >= 0 ? ::read(old, text, sizeof text - 1) : -1;
      if (old >= 0) ::close(old);
      const int owner = got > 0 ? std::atoi(text) : 0;
      if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
      ::unlink(lock.c_str());
      lock_fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
      if (lock_fd < 0) continue;
    }
    char text[16];
    const int len = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    const bool written = ::write(lock_fd, text, static_cast<std::size_t>(len)) == len;
    ::close(lock_fd);
    if (!written) {
      ::unlink(lock.c_str());
      continue;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
      ::unlink(lock.c_str());
      error_ = "pipe failed";
      return;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string fd_text = std::to_string(fds[1]);
    std::vector<std::string> args = {program, ":" + std::to_string(n), "-displayfd", fd_text, "-screen",
                                     "0",     screen_size + "x24",     "-nolisten",  "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      ::unlink(lock.c_str());
      error_ = "cannot start Xvfb";
      return;
    }
    struct pollfd p {
      fds[0], POLLIN, 0
    };
    std::string got;
    while (::poll(&p, 1, 20000) > 0) {
      char c;
      if (::read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      got += c;
    }
    ::close(fds[0]);
    if (got.empty()) {
      // Not up (the number is in use in this namespace): the next one.
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
      ::unlink(lock.c_str());
      continue;
    }
    pid_ = pid;
    lock_ = lock;
    number = got;
  }
  if (number.empty()) {
    error_ = "Xvfb gave no display";
    return;
  }
  display_ = ":" + number;
  ::setenv("DISPLAY", display_.c_str(), 1);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  // Programs the tests start get the same suppressions.
  char name[] = "/tmp/cuepad_lsan_XXXXXX";
  int fd = ::mkstemp(name);
  if (fd >= 0) {
    ssize_t n = ::write(fd, kLeakSuppressions, std::strlen(kLeakSuppressions));
    ::close(fd);
    if (n > 0) {
      suppressions_ = name;
      const char* old = ::getenv("LSAN_OPTIONS");
      std::string options = old ? std::string(old) + ":" : std::string();
      options += "suppressions=" + suppressions_;
      ::setenv("LSAN_OPTIONS", options.c_str(), 1);
    }
  }
}

XvfbDisplay::~XvfbDisplay() {
  if (!suppressions_.empty()) ::unlink(suppressions_.c_str());
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (!lock_.empty()) ::unlink(lock_.c_str());
}

}  // namespace test_support
