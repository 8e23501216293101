#include "platform/process_fake.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>

namespace platform {
namespace {

class FakeChildProcess : public ChildProcess {
 public:
  FakeChildProcess(int pid, FakeProgram program) : pid_(pid), program_(std::move(program)) {}

  int pid() const override { return pid_; }

  std::int64_t ReadOutput(void* buf, std::size_t n, int timeout_ms) override {
    std::unique_lock<std::mutex> lock(mu_);
    if (cancelled_) return kReadCancelled;
    if (pos_ < program_.output.size()) {
      std::size_t take = std::min(n, program_.output.size() - pos_);
      std::memcpy(buf, program_.output.data() + pos_, take);
      pos_ += take;
      return static_cast<std::int64_t>(take);
    }
    auto ended = [this] { return cancelled_ || killed_ || !program_.hang; };
    if (timeout_ms < 0) {
      cv_.wait(lock, ended);
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ended)) {
      return kReadTimedOut;
    }
    return cancelled_ ? kReadCancelled : kReadEnd;
  }

  void CancelRead() override {
    std::lock_guard<std::mutex> lock(mu_);
    cancelled_ = true;
    cv_.notify_all();
  }

  bool WaitForExit(int timeout_ms, int* exit_code) override {
    std::unique_lock<std::mutex> lock(mu_);
    auto ended = [this] { return killed_ || !program_.hang; };
    if (timeout_ms < 0) {
      cv_.wait(lock, ended);
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ended)) {
      return false;
    }
    if (exit_code) *exit_code = killed_ ? 128 + 9 : program_.exit_code;
    return true;
  }

  void Kill() override {
    std::lock_guard<std::mutex> lock(mu_);
    killed_ = true;
    cv_.notify_all();
  }

 private:
  int pid_;
  FakeProgram program_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::size_t pos_ = 0;
  bool cancelled_ = false;
  bool killed_ = false;
};

}  // namespace

void FakeProcessRunner::AddProgram(const std::string& path, FakeProgram program) {
  std::lock_guard<std::mutex> lock(mu_);
  programs_[path] = std::move(program);
}

void FakeProcessRunner::SetProcesses(std::vector<ProcessInfo> processes) {
  std::lock_guard<std::mutex> lock(mu_);
  processes_ = std::move(processes);
}

std::vector<std::vector<std::string>> FakeProcessRunner::started() const {
  std::lock_guard<std::mutex> lock(mu_);
  return started_;
}

std::vector<int> FakeProcessRunner::terminated() const {
  std::lock_guard<std::mutex> lock(mu_);
  return terminated_;
}

std::unique_ptr<ChildProcess> FakeProcessRunner::Start(const std::vector<std::string>& argv) {
  std::lock_guard<std::mutex> lock(mu_);
  started_.push_back(argv);
  if (argv.empty()) return nullptr;
  auto it = programs_.find(argv[0]);
  if (it == programs_.end()) return nullptr;
  return std::make_unique<FakeChildProcess>(next_pid_++, it->second);
}

int FakeProcessRunner::StartDetached(const std::vector<std::string>& argv) {
  std::lock_guard<std::mutex> lock(mu_);
  started_.push_back(argv);
  if (argv.empty() || programs_.find(argv[0]) == programs_.end()) return 0;
  ProcessInfo info;
  info.pid = next_pid_++;
  const std::size_t slash = argv[0].rfind('/');
  info.name = slash == std::string::npos ? argv[0] : argv[0].substr(slash + 1);
  info.cmdline = argv;
  processes_.push_back(info);
  return info.pid;
}

bool FakeProcessRunner::ListProcesses(std::vector<ProcessInfo>* processes) {
  std::lock_guard<std::mutex> lock(mu_);
  *processes = processes_;
  return true;
}

bool FakeProcessRunner::CanTerminate(int pid) {
  std::lock_guard<std::mutex> lock(mu_);
  return std::any_of(processes_.begin(), processes_.end(), [pid](const ProcessInfo& p) { return p.pid == pid; });
}

bool FakeProcessRunner::TerminateProcess(int pid) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = std::find_if(processes_.begin(), processes_.end(), [pid](const ProcessInfo& p) { return p.pid == pid; });
  if (it == processes_.end()) return false;
  processes_.erase(it);
  terminated_.push_back(pid);
  return true;
}

}  // namespace platform
