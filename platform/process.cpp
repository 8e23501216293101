// posix implementation of the process seam: posix_spawn, pipes, /proc, kill.
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/env.h"

extern char** environ;

namespace platform {
namespace {

// How long TerminateProcess lets a process stop by itself before SIGKILL.
constexpr int kTerminateGraceMs = 500;

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait without limit".
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Owns a started child: its process id until it is collected, the read end of its output, the
// optional input socket and a pipe that wakes a blocked reader. CancelRead touches just the atomic
// flag and that pipe, so another thread may call it during ReadOutput; reaped_ and exit_code_ have
// no such protection.
class PosixChildProcess : public ChildProcess {
 public:
  PosixChildProcess(pid_t pid, int out_fd, int cancel_read_fd, int cancel_write_fd, int in_fd)
      : pid_(pid), out_fd_(out_fd), cancel_read_fd_(cancel_read_fd), cancel_write_fd_(cancel_write_fd), in_fd_(in_fd) {}

  // Closing the input first lets the child see its end. A child not yet collected is killed and
  // then waited for without a limit, so destruction leaves no zombie but can block for a moment.
  ~PosixChildProcess() override {
    if (in_fd_ >= 0) close(in_fd_);
    if (!reaped_) {
      Kill();
      WaitForExit(kWaitForever, nullptr);
    }
    close(out_fd_);
    close(cancel_read_fd_);
    close(cancel_write_fd_);
  }

  int pid() const override { return pid_; }

  std::int64_t ReadOutput(void* buf, std::size_t n, int timeout_ms) override {
    if (cancelled_.load()) return kReadCancelled;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
      pollfd fds[2] = {{out_fd_, POLLIN, 0}, {cancel_read_fd_, POLLIN, 0}};
      int wait = timeout_ms < 0 ? -1 : RemainingMs(deadline);
      int ready = poll(fds, 2, wait);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return kReadError;
      }
      // Cancellation is tested before the output, so it wins even when bytes are waiting to be
      // read.
      if (fds[1].revents != 0 || cancelled_.load()) return kReadCancelled;
      if (ready == 0) return kReadTimedOut;
      // When the last write end closes, poll reports a hang-up rather than data; read then returns
      // 0, which the caller gets as the end of the output.
      ssize_t got = read(out_fd_, buf, n);
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return kReadError;
      }
      return got;
    }
  }

  void CancelRead() override {
    // The flag is set before the byte wakes poll. Nothing reads that byte back and nothing clears
    // the flag, so every later ReadOutput returns kReadCancelled too.
    cancelled_.store(true);
    char byte = 1;
    ssize_t ignored = write(cancel_write_fd_, &byte, 1);
    (void)ignored;
  }

  bool WaitForExit(int timeout_ms, int* exit_code) override {
    // Once collected, the process id may be given to a new process, so later calls answer from the
    // stored code instead of asking waitpid again.
    if (reaped_) {
      if (exit_code) *exit_code = exit_code_;
      return true;
    }
    // Polled with a growing pause: a child cannot be waited for with a time
    // limit otherwise without a signal handler, and runs are rare.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    int pause_ms = 1;
    for (;;) {
      int status = 0;
      pid_t got = waitpid(pid_, &status, WNOHANG);
      if (got == pid_) {
        reaped_ = true;
        // Follows the shell's convention: exit(3) gives 3, a death by SIGKILL (9) gives 128 + 9 =
        // 137.
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        if (exit_code) *exit_code = exit_code_;
        return true;
      }
      if (got < 0 && errno != EINTR) {
        // Collected elsewhere (or never ours): nothing left to wait for.
        reaped_ = true;
        exit_code_ = -1;
        if (exit_code) *exit_code = exit_code_;
        return true;
      }
      // Tested after waitpid, so a timeout of 0 still checks the child once.
      if (timeout_ms >= 0 && RemainingMs(deadline) == 0) return false;
      int sleep_ms = timeout_ms < 0 ? pause_ms : std::min(pause_ms, RemainingMs(deadline));
      std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
      // The pauses run 1, 2, 4, 8, 16 and then 20 ms: a short run is noticed quickly, a long one
      // costs few wakeups.
      pause_ms = std::min(pause_ms * 2, 20);
    }
  }

  bool WriteInput(std::string_view bytes) override {
    if (in_fd_ < 0) return false;
    while (!bytes.empty()) {
      // MSG_NOSIGNAL turns a child that closed its input into an error instead of a SIGPIPE for
      // this process. MSG_DONTWAIT keeps the caller from blocking: a full socket buffer returns
      // false, when an earlier part of bytes may already have been sent.
      const ssize_t sent = send(in_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  void Kill() override {
    // After collection the id could name an unrelated process, so no signal may be sent.
    if (reaped_) return;
    // The child leads its own session and process group, so this also ends
    // what it started that still holds the pipe.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
  }

 private:
  pid_t pid_;
  int out_fd_;
  int cancel_read_fd_;
  int cancel_write_fd_;
  int in_fd_;
  std::atomic<bool> cancelled_{false};
  bool reaped_ = false;
  int exit_code_ = -1;
};

// Reads in chunks to the end because /proc files report no useful size beforehand. False means the
// file could not be opened; a read error later on keeps what was read so far and still returns
// true.
bool ReadSmallFile(const std::string& path, std::string* out) {
  out->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out->append(buf, static_cast<std::size_t>(got));
  }
  close(fd);
  return true;
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The real user id of the process (the first number of the "Uid:" line of
// its status), kUnknownUid when it cannot be read.
int ProcessRealUid(int pid) {
  std::string status;
  if (!ReadSmallFile("/proc/" + std::to_string(pid) + "/status", &status)) return kUnknownUid;
  // The newline ties the key to the start of a line, so the same letters inside another field do
  // not match.
  const std::string key = "\nUid:";
  std::size_t at = status.find(key);
  if (at == std::string::npos) return kUnknownUid;
  at += key.size();
  while (at < status.size() && (status[at] == ' ' || status[at] == '\t')) ++at;
  long uid = 0;
  std::size_t digits = 0;
  while (at < status.size() && status[at] >= '0' && status[at] <= '9' && digits < 10) {
    uid = uid * 10 + (status[at++] - '0');
    ++digits;
  }
  // Without a digit the result is kUnknownUid rather than 0, which would name root.
  return digits != 0 && uid <= 0x7FFFFFFF ? static_cast<int>(uid) : kUnknownUid;
}

// True when the process has ended and waits to be collected.
bool IsZombie(int pid) {
  std::string stat;
  if (!ReadSmallFile("/proc/" + std::to_string(pid) + "/stat", &stat)) return false;
  // The program name stands in parentheses and may itself hold blanks and parentheses, so the last
  // one is sought. In "42 (a) b) Z 1" that is the one after b, and two places on stands the state,
  // Z.
  std::size_t close_paren = stat.rfind(')');
  return close_paren != std::string::npos && close_paren + 2 < stat.size() && stat[close_paren + 2] == 'Z';
}

// A started program has its own session and the default signal handling.
void SetSpawnAttributes(posix_spawnattr_t* attr) {
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Exec resets caught signals by itself but keeps ignored ones ignored, so a SIGPIPE ignored here
  // would otherwise stay ignored in the child.
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigmask(attr, &no_signals);
  posix_spawnattr_setsigdefault(attr, &defaults);
  // The mask and the defaults take effect only with their flags. POSIX_SPAWN_SETSID makes the
  // child lead its own process group, which PosixChildProcess::Kill needs in order to signal the
  // whole group through the negative id.
  posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// Descriptors opened elsewhere without close-on-exec (sockets, logs) stay
// with us.
void CloseOtherDescriptors([[maybe_unused]] posix_spawn_file_actions_t* actions) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
#endif
}

// Starts argv in its own session with standard input from input_fd and
// standard output and error on output_fd (either -1: /dev/null). The
// posix_spawn result.
int Spawn(const std::vector<std::string>& argv, int input_fd, int output_fd, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (input_fd >= 0) {
    // The copy made by dup2 lacks close-on-exec, so it survives exec while the original descriptor
    // closes.
    posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (output_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // Has to come after the dup2 actions: they run in the order added, and this one would close the
  // source descriptors before they were copied.
  CloseOtherDescriptors(&actions);
  SetSpawnAttributes(&attr);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // argv[0] is taken as a path, without a search of PATH. Both callers have already refused an
  // empty argv, so reading it is valid here.
  const int rc = posix_spawn(pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc;
}

class PosixProcessRunner : public ProcessRunner {
 public:
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv) override { return StartChild(argv, false); }

  std::unique_ptr<ChildProcess> StartWithInput(const std::vector<std::string>& argv) override {
    return StartChild(argv, true);
  }

  bool Launch(const std::vector<std::string>& argv) override { return StartDetached(argv) != 0; }

  int StartDetached(const std::vector<std::string>& argv) override {
    if (argv.empty() || argv[0].empty()) return 0;
    pid_t pid = 0;
    if (Spawn(argv, -1, -1, &pid) != 0) return 0;
    // Collected when it ends, whenever that is, so that it leaves no zombie
    // while this process runs; one that outlives us is left to init.
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return pid;
  }

  bool ListProcesses(std::vector<ProcessInfo>* processes) override {
    processes->clear();
    DIR* dir = opendir("/proc");
    if (dir == nullptr) return false;
    while (dirent* entry = readdir(dir)) {
      const char* name = entry->d_name;
      // Processes are the entries named by digits alone; "self" or "meminfo" is skipped.
      if (*name == '\0' || !std::all_of(name, name + std::strlen(name), [](char c) { return c >= '0' && c <= '9'; })) {
        continue;
      }
      ProcessInfo info;
      info.pid = std::atoi(name);
      std::string base = std::string("/proc/") + name;

      char target[4096];
      // readlink adds no terminating null, so the name is built from len. The link is unreadable
      // for kernel threads and many processes of other users; those fall back to comm, which the
      // kernel cuts to 15 characters.
      ssize_t len = readlink((base + "/exe").c_str(), target, sizeof target - 1);
      if (len > 0) {
        std::string exe(target, static_cast<std::size_t>(len));
        // A replaced or deleted program file reads as "path (deleted)".
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0) {
          exe.resize(exe.size() - deleted.size());
        }
        info.name = BaseName(exe);
      } else {
        std::string comm;
        if (!ReadSmallFile(base + "/comm", &comm)) continue;  // gone meanwhile
        while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
        info.name = comm;
      }

      std::string cmdline;
      if (ReadSmallFile(base + "/cmdline", &cmdline)) {
        std::size_t start = 0;
        // Each argument ends in a null, so "ls", null, null gives "ls" and an empty argument. An
        // argument without its final null is still taken.
        while (start < cmdline.size()) {
          std::size_t end = cmdline.find('\0', start);
          if (end == std::string::npos) end = cmdline.size();
          info.cmdline.push_back(cmdline.substr(start, end - start));
          start = end + 1;
        }
      }
      info.uid = ProcessRealUid(info.pid);
      processes->push_back(std::move(info));
    }
    closedir(dir);
    std::sort(processes->begin(), processes->end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return true;
  }

  int RealUid() override { return static_cast<int>(getuid()); }

  bool CanTerminate(int pid) override {
    // Signal 0 delivers nothing and just checks that the process exists and may be signalled. The
    // user id is compared as well because root may signal everyone's processes. Ids of 0 and below
    // would address process groups.
    return pid > 0 && kill(pid, 0) == 0 && ProcessRealUid(pid) == static_cast<int>(getuid());
  }

  // Asks with SIGTERM, looks every 10 ms until the grace time is over, then sends SIGKILL. True
  // after SIGKILL means the signal was tried, not that the end was seen. This process's own id is
  // refused.
  bool TerminateProcess(int pid) override {
    if (pid <= 0 || pid == getpid() || !CanTerminate(pid)) return false;
    if (kill(pid, SIGTERM) != 0) return false;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kTerminateGraceMs);
    while (RemainingMs(deadline) > 0) {
      // An ended process not yet collected by its parent counts as gone; it
      // is left for the parent to collect.
      if (kill(pid, 0) != 0 || IsZombie(pid)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    return true;
  }

 private:
  // A program whose output this process reads; with_input: its standard
  // input is a local stream socket written through WriteInput.
  std::unique_ptr<ChildProcess> StartChild(const std::vector<std::string>& argv, bool with_input) {
    if (argv.empty() || argv[0].empty()) return nullptr;
    int out[2];
    int cancel[2];
    // Stays -1 without input: Spawn then opens /dev/null for the child, and WriteInput returns
    // false.
    int in[2] = {-1, -1};
    // Close-on-exec keeps these ends out of programs that other threads start meanwhile; a write
    // end held there would delay the end of the output.
    if (pipe2(out, O_CLOEXEC) != 0) return nullptr;
    if (pipe2(cancel, O_CLOEXEC) != 0) {
      close(out[0]);
      close(out[1]);
      return nullptr;
    }
    if (with_input && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
      for (int fd : {out[0], out[1], cancel[0], cancel[1]}) close(fd);
      return nullptr;
    }

    pid_t pid = 0;
    const int rc = Spawn(argv, in[1], out[1], &pid);
    // The child has its own copy. While this one stayed open, ReadOutput would not see the end of
    // the output after the child exits.
    close(out[1]);
    if (with_input) {
      close(in[1]);
      shutdown(in[0], SHUT_RD);
    }
    if (rc != 0) {
      close(out[0]);
      close(cancel[0]);
      close(cancel[1]);
      if (with_input) close(in[0]);
      return nullptr;
    }
    return std::make_unique<PosixChildProcess>(pid, out[0], cancel[0], cancel[1], in[0]);
  }
};

// Null stands for the default runner, so SetCurrentProcessRunner(nullptr) restores it. The pointer
// is not owned: a runner set here must outlive its use.
std::atomic<ProcessRunner*> g_current{nullptr};

}  // namespace

ProcessRunner* DefaultProcessRunner() {
  // Created on first use and never deleted, so it still works while static objects are being
  // destroyed at exit.
  static ProcessRunner* runner = new PosixProcessRunner;
  return runner;
}

ProcessRunner* CurrentProcessRunner() {
  ProcessRunner* runner = g_current.load();
  return runner ? runner : DefaultProcessRunner();
}

void SetCurrentProcessRunner(ProcessRunner* runner) { g_current.store(runner); }

std::string FindProgramOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  std::string path = CurrentEnv()->GetEnvVar("PATH");
  std::size_t start = 0;
  // With "/bin:/usr/bin" (13 characters) start goes 0, 5, 14 and the loop ends. An empty PATH
  // gives one empty folder, which is skipped.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder[0] != '/') continue;  // relative entries depend on the working folder
    std::string candidate = folder + "/" + name;
    struct stat st;
    // Folders can pass the X_OK test too, so a regular file is required; stat follows symbolic
    // links, so a link to a program counts.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

}  // namespace platform
