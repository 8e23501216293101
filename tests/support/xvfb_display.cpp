#include "tests/support/xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

extern char** environ;

// The session bus library that SDL's video start-up opens keeps a buffer until
// dbus_shutdown, which SDL never calls: not a leak of ours. assimp's importer
// loses what it had built of a broken mesh when it gives up on the file (the
// room's broken-mesh test): not ours either.
constexpr const char* kLeakSuppressions = "leak:libdbus-1.so\nleak:libassimp.so\n";

extern "C" const char* __lsan_default_suppressions() { return kLeakSuppressions; }

namespace test_support {
namespace {

std::string FindProgram(const char* name) {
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
  int fds[2];
  if (::pipe(fds) != 0) {
    error_ = "pipe failed";
    return;
  }
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // The server picks a free display number and writes it to the pipe, so
  // tests running side by side never race for one.
  std::string fd_text = std::to_string(fds[1]);
  std::vector<std::string> args = {program, "-displayfd",        fd_text,     "-screen",
                                   "0",     screen_size + "x24", "-nolisten", "tcp"};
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
    error_ = "cannot start Xvfb";
    return;
  }
  pid_ = pid;
  std::string number;
  struct pollfd p {
    fds[0], POLLIN, 0
  };
  while (::poll(&p, 1, 20000) > 0) {
    char c;
    if (::read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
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
}

}  // namespace test_support
