// Outside programs: starting one with its output on a pipe, waiting for it,
// ending it, and the list of running processes.
//
// A program is always started from an argv array: argv[0] is the path of the
// program file itself (no PATH search), the other entries are passed as they
// stand. Nothing here starts a shell or hands a command line to an interpreter.
//
// The posix implementation (DefaultProcessRunner) starts programs with
// posix_spawn, each in its own session (no controlling terminal, its own process
// group), with standard input from /dev/null, standard output and standard error
// on one pipe, and no other open descriptor of ours. The fake
// (FakeProcessRunner, process_fake.h) plays scripted outputs for tests.
//
// No call throws; failures are return values, as each contract says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ReadOutput results besides a byte count.
inline constexpr std::int64_t kReadEnd = 0;  // the program closed its output
inline constexpr std::int64_t kReadError = -1;
inline constexpr std::int64_t kReadTimedOut = -2;   // nothing arrived within the wait
inline constexpr std::int64_t kReadCancelled = -3;  // CancelRead was called

// Wait forever, where a call takes a time in milliseconds.
inline constexpr int kWaitForever = -1;

// One started program. Owned by the caller; the destructor ends the program and
// everything it started in its process group (when still running), collects its
// exit and closes the pipe.
//
// ReadOutput is for one thread at a time; CancelRead and Kill may be called from
// another thread while ReadOutput waits.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  virtual ~ChildProcess() = default;

  virtual int pid() const = 0;

  // Reads up to n bytes of the program's output (standard output and standard
  // error mixed, in the order written). Waits up to timeout_ms (kWaitForever:
  // no limit) for something to arrive. Returns the number of bytes read, or
  // kReadEnd, kReadError, kReadTimedOut or kReadCancelled.
  virtual std::int64_t ReadOutput(void* buf, std::size_t n, int timeout_ms) = 0;

  // Makes the waiting ReadOutput, and every later one, return kReadCancelled.
  virtual void CancelRead() = 0;

  // Waits up to timeout_ms for the program to exit. True when it has exited;
  // *exit_code (may be null) is then its exit status, or 128 + the signal that
  // ended it.
  virtual bool WaitForExit(int timeout_ms, int* exit_code) = 0;

  // Ends the program at once, with everything in its process group (programs
  // it started that still hold the pipe). Does not wait; WaitForExit collects it.
  virtual void Kill() = 0;

  // For a program started by StartWithInput: writes bytes to its standard
  // input without waiting. True when all of them went; false when the program
  // has no input of ours, has closed it (ended), or does not read it and the
  // channel is full. Never raises SIGPIPE. One thread at a time.
  virtual bool WriteInput(std::string_view bytes) {
    (void)bytes;
    return false;
  }
};

inline constexpr int kUnknownUid = -1;

// A running process as the process list sees it.
struct ProcessInfo {
  int pid = 0;
  // The program's file name without folder: the target of /proc/<pid>/exe when
  // it can be read, else the kernel's short name (comm, at most 15 characters).
  std::string name;
  // The arguments it was started with; empty for kernel threads and for
  // processes whose arguments cannot be read.
  std::vector<std::string> cmdline;
  // The real user id it runs as (the first "Uid:" field of /proc/<pid>/status);
  // kUnknownUid when that cannot be read.
  int uid = kUnknownUid;
};

class ProcessRunner {
 public:
  ProcessRunner() = default;
  ProcessRunner(const ProcessRunner&) = delete;
  ProcessRunner& operator=(const ProcessRunner&) = delete;
  virtual ~ProcessRunner() = default;

  // Starts argv[0] with the arguments argv[1..]. Returns nullptr when argv is
  // empty or the program cannot be started (missing, not executable, out of
  // resources).
  virtual std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv) = 0;

  // Starts argv[0] with the arguments argv[1..] as a program that outlives
  // this one: its own session, standard input, output and error on /dev/null,
  // never waited for or ended by us. For handing over to another program (an
  // updater) just before this one ends. False when argv is empty or the
  // program cannot be started.
  virtual bool Launch(const std::vector<std::string>& argv) = 0;

  // As Start, but the program's standard input is a channel the caller writes
  // through ChildProcess::WriteInput (a local stream socket, so a write to an
  // ended program fails instead of raising SIGPIPE). The program sees the end
  // of its input when the ChildProcess goes.
  virtual std::unique_ptr<ChildProcess> StartWithInput(const std::vector<std::string>& argv) = 0;

  // Starts argv[0] as Start does, but on its own: its output goes nowhere,
  // nothing here ends it, and it goes on after this process ends (a program
  // the user keeps, such as an on-screen keyboard). Returns its pid, or 0 when
  // it cannot be started.
  virtual int StartDetached(const std::vector<std::string>& argv) = 0;

  // Fills *processes with every process that can be seen, ordered by pid.
  // False (and an empty list) when the list cannot be read.
  virtual bool ListProcesses(std::vector<ProcessInfo>* processes) = 0;

  // The real user id this process runs as: the user whose processes it may
  // end.
  virtual int RealUid() = 0;

  // True when the process exists, runs as this process's real user (RealUid)
  // and this process may end it (the counterpart of opening a process with
  // terminate access). A process of another user is never ours to end, even
  // where the system would let us (as root).
  virtual bool CanTerminate(int pid) = 0;

  // Ends the process: asks it to stop (SIGTERM), and ends it outright (SIGKILL)
  // when it is still there after a short grace time. True when the request was
  // delivered; false when there is no such process or it may not be ended
  // (CanTerminate).
  virtual bool TerminateProcess(int pid) = 0;
};

// The process-wide posix runner. Never destroyed.
ProcessRunner* DefaultProcessRunner();

// The runner the system's own code uses: DefaultProcessRunner() unless a test
// has installed another. Install before other threads start.
ProcessRunner* CurrentProcessRunner();
void SetCurrentProcessRunner(ProcessRunner* runner);  // nullptr restores the default

class ScopedProcessRunner {
 public:
  explicit ScopedProcessRunner(ProcessRunner* runner) : previous_(CurrentProcessRunner()) {
    SetCurrentProcessRunner(runner);
  }
  ~ScopedProcessRunner() { SetCurrentProcessRunner(previous_); }
  ScopedProcessRunner(const ScopedProcessRunner&) = delete;
  ScopedProcessRunner& operator=(const ScopedProcessRunner&) = delete;

 private:
  ProcessRunner* previous_;
};

// Finds an executable file called name in the folders of $PATH (read through
// CurrentEnv()). Empty when there is none. For locating optional helper
// programs; the result is then run by its full path.
std::string FindProgramOnPath(const std::string& name);

}  // namespace platform
