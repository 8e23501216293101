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

#include <map>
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

class FakeProcessRunner : public ProcessRunner {
 public:
  void AddProgram(const std::string& path, FakeProgram program);
  void SetProcesses(std::vector<ProcessInfo> processes);

  // argv of every Start, in order, including failed ones.
  std::vector<std::vector<std::string>> started() const;
  // pids passed to TerminateProcess that were in the list.
  std::vector<int> terminated() const;

  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv) override;
  int StartDetached(const std::vector<std::string>& argv) override;
  bool ListProcesses(std::vector<ProcessInfo>* processes) override;
  bool CanTerminate(int pid) override;
  // Removes the process from the list and records it.
  bool TerminateProcess(int pid) override;

 private:
  mutable std::mutex mu_;
  std::map<std::string, FakeProgram> programs_;
  std::vector<ProcessInfo> processes_;
  std::vector<std::vector<std::string>> started_;
  std::vector<int> terminated_;
  int next_pid_ = 40000;
};

}  // namespace platform
