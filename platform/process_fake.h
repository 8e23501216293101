// A ProcessRunner for tests: programs are scripts of output, processes are a
// list the test sets, terminations are recorded.
//
// Start(argv) looks up argv[0] among the scripted programs: an unknown program
// fails to start. The started "program" yields its scripted output in one piece
// and then ends with its exit code, or, when the script says hang, keeps its
// output open until killed. Every Start records its argv. StartDetached of a
// scripted program adds it to the process list, named by its file name.
//
// Thread-safe: a run's reader thread and the test thread may use it at once.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process.h"

namespace platform {

struct FakeProgram {
  std::string output;
  int exit_code = 0;
  bool hang = false;  // keep the output open after writing it, until killed
};

// One started fake program's state, shared by its ChildProcess and the runner.
struct FakeChildState {
  std::mutex mu;
  std::condition_variable cv;
  FakeProgram program;
  std::string path;
  std::size_t pos = 0;
  bool cancelled = false;
  bool killed = false;
  bool gone = false;  // its ChildProcess was destroyed
  bool with_input = false;
  std::string input;
};

inline constexpr int kFakeOwnUid = 1000;

class FakeProcessRunner : public ProcessRunner {
 public:
  void AddProgram(const std::string& path, FakeProgram program);
  // A process listed without a uid runs as this runner's own user.
  void SetProcesses(std::vector<ProcessInfo> processes);
  // The user this runner's process runs as (kFakeOwnUid unless set); only
  // its processes may be ended.
  void SetRealUid(int uid);

  // argv of every Start, in order, including failed ones.
  std::vector<std::vector<std::string>> started() const;
  // argv of every Launch, in order, including failed ones. A Launch succeeds
  // for a scripted program and for a path given to AddLaunchable.
  std::vector<std::vector<std::string>> launched() const;
  void AddLaunchable(const std::string& path);

  // pids passed to TerminateProcess that were in the list.
  std::vector<int> terminated() const;

  // What was written to the input of each program started with input, in
  // the order they were started.
  std::vector<std::string> inputs() const;
  // Ends every running program of that path as a crash would: its output
  // ends, WaitForExit reports it killed, its input takes nothing more.
  void EndPrograms(const std::string& path);

  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv) override;
  bool Launch(const std::vector<std::string>& argv) override;

  // A hanging program takes input (kept for inputs()) until it ends.
  std::unique_ptr<ChildProcess> StartWithInput(const std::vector<std::string>& argv) override;

  int StartDetached(const std::vector<std::string>& argv) override;
  bool ListProcesses(std::vector<ProcessInfo>* processes) override;
  int RealUid() override;
  bool CanTerminate(int pid) override;
  // Removes the process from the list and records it (a process that may
  // not be ended stays and is not recorded).
  bool TerminateProcess(int pid) override;

 private:
  mutable std::mutex mu_;
  std::map<std::string, FakeProgram> programs_;
  std::vector<ProcessInfo> processes_;
  std::vector<std::vector<std::string>> started_;
  std::vector<std::vector<std::string>> launched_;
  std::vector<std::string> launchable_;
  std::vector<int> terminated_;
  std::vector<std::shared_ptr<FakeChildState>> children_;
  int next_pid_ = 40000;
  int uid_ = kFakeOwnUid;

  std::unique_ptr<ChildProcess> Spawn(const std::vector<std::string>& argv, bool with_input);
};

}  // namespace platform
