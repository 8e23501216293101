/*
 * Plays scripted programs and a settable process list in memory, so that code using a
 * ProcessRunner can be tested without starting anything. A successful Spawn copies the script into
 * a state object held by both the runner and the returned child; reads, waits, kills and input
 * then meet there under that state's own mutex and condition variable. The runner's lists are
 * guarded by its mu_, and where both locks are needed mu_ is taken first. Detached programs have
 * no such state and exist only as entries in the process list.
 */
#include "platform/process_fake.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

class FakeChildProcess : public ChildProcess {
 public:
  FakeChildProcess(int pid, std::shared_ptr<FakeChildState> state) : pid_(pid), st_(std::move(state)) {}
  // Only marks the state: the runner's children_ still holds it, so inputs() can report what was
  // written after the child is destroyed.
  ~FakeChildProcess() override {
    std::lock_guard<std::mutex> lock(st_->mu);
    st_->gone = true;
  }

  int pid() const override { return pid_; }

  std::int64_t ReadOutput(void* buf, std::size_t n, int timeout_ms) override {
    std::unique_lock<std::mutex> lock(st_->mu);
    // Checked before the output, so a cancelled child returns kReadCancelled even with bytes
    // unread.
    if (st_->cancelled) return kReadCancelled;
    const std::string& output = st_->program.output;
    if (st_->pos < output.size()) {
      // A small buffer takes the output in pieces: 10 bytes read with n = 4 come back as 4, 4 and
      // 2. Kill does not discard what is left.
      std::size_t take = std::min(n, output.size() - st_->pos);
      std::memcpy(buf, output.data() + st_->pos, take);
      st_->pos += take;
      return static_cast<std::int64_t>(take);
    }
    // Reached once the output is used up. Without hang this holds at once, so even a timeout of 0
    // gives kReadEnd rather than kReadTimedOut. Waiting releases the mutex, which lets CancelRead
    // or Kill get in.
    auto ended = [this] { return st_->cancelled || st_->killed || !st_->program.hang; };
    if (timeout_ms < 0) {
      st_->cv.wait(lock, ended);
    } else if (!st_->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), ended)) {
      return kReadTimedOut;
    }
    // Cancelling wins when the program was killed too.
    return st_->cancelled ? kReadCancelled : kReadEnd;
  }

  void CancelRead() override {
    std::lock_guard<std::mutex> lock(st_->mu);
    st_->cancelled = true;
    st_->cv.notify_all();
  }

  bool WaitForExit(int timeout_ms, int* exit_code) override {
    std::unique_lock<std::mutex> lock(st_->mu);
    // Neither cancelled nor unread output counts here: CancelRead stops reading but does not end
    // the program.
    auto ended = [this] { return st_->killed || !st_->program.hang; };
    if (timeout_ms < 0) {
      st_->cv.wait(lock, ended);
    } else if (!st_->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), ended)) {
      return false;
    }
    // A kill replaces the scripted exit code with 137, that is 128 + signal 9.
    if (exit_code) *exit_code = st_->killed ? 128 + 9 : st_->program.exit_code;
    return true;
  }

  void Kill() override {
    std::lock_guard<std::mutex> lock(st_->mu);
    st_->killed = true;
    st_->cv.notify_all();
  }

  bool WriteInput(std::string_view bytes) override {
    std::lock_guard<std::mutex> lock(st_->mu);
    // Without hang a program counts as ended from the start, so it takes no input even when
    // started with a channel.
    if (!st_->with_input || st_->killed || !st_->program.hang) return false;
    st_->input.append(bytes);
    return true;
  }

 private:
  int pid_;
  std::shared_ptr<FakeChildState> st_;
};

}  // namespace

void FakeProcessRunner::AddProgram(const std::string& path, FakeProgram program) {
  std::lock_guard<std::mutex> lock(mu_);
  programs_[path] = std::move(program);
}

void FakeProcessRunner::SetProcesses(std::vector<ProcessInfo> processes) {
  std::lock_guard<std::mutex> lock(mu_);
  processes_ = std::move(processes);
  // The uid is filled in now, so a later SetRealUid leaves these entries with the earlier user.
  for (ProcessInfo& p : processes_) {
    if (p.uid == kUnknownUid) p.uid = uid_;
  }
}

void FakeProcessRunner::SetRealUid(int uid) {
  std::lock_guard<std::mutex> lock(mu_);
  uid_ = uid;
}

int FakeProcessRunner::RealUid() {
  std::lock_guard<std::mutex> lock(mu_);
  return uid_;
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
  return Spawn(argv, false);
}

std::unique_ptr<ChildProcess> FakeProcessRunner::StartWithInput(const std::vector<std::string>& argv) {
  return Spawn(argv, true);
}

std::unique_ptr<ChildProcess> FakeProcessRunner::Spawn(const std::vector<std::string>& argv, bool with_input) {
  std::lock_guard<std::mutex> lock(mu_);
  // Recorded before the checks, so failed starts are listed too.
  started_.push_back(argv);
  if (argv.empty()) return nullptr;
  auto it = programs_.find(argv[0]);
  if (it == programs_.end()) return nullptr;
  auto state = std::make_shared<FakeChildState>();
  // A copy: calling AddProgram again for this path affects later starts only.
  state->program = it->second;
  state->path = argv[0];
  state->with_input = with_input;
  // Must come before the move below, which empties this pointer.
  children_.push_back(state);
  return std::make_unique<FakeChildProcess>(next_pid_++, std::move(state));
}

std::vector<std::string> FakeProcessRunner::inputs() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> out;
  for (const auto& c : children_) {
    std::lock_guard<std::mutex> child_lock(c->mu);
    if (c->with_input) out.push_back(c->input);
  }
  return out;
}

void FakeProcessRunner::EndPrograms(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  for (const auto& c : children_) {
    std::lock_guard<std::mutex> child_lock(c->mu);
    // Children already destroyed are skipped.
    if (c->path != path || c->gone) continue;
    c->killed = true;
    c->cv.notify_all();
  }
}

std::vector<std::vector<std::string>> FakeProcessRunner::launched() const {
  std::lock_guard<std::mutex> lock(mu_);
  return launched_;
}

void FakeProcessRunner::AddLaunchable(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  launchable_.push_back(path);
}

bool FakeProcessRunner::Launch(const std::vector<std::string>& argv) {
  std::lock_guard<std::mutex> lock(mu_);
  launched_.push_back(argv);
  if (argv.empty()) return false;
  return programs_.count(argv[0]) != 0 ||
         std::find(launchable_.begin(), launchable_.end(), argv[0]) != launchable_.end();
}

int FakeProcessRunner::StartDetached(const std::vector<std::string>& argv) {
  std::lock_guard<std::mutex> lock(mu_);
  started_.push_back(argv);
  if (argv.empty() || programs_.find(argv[0]) == programs_.end()) return 0;
  ProcessInfo info;
  // Shares its counter with Spawn, so no two started programs get the same pid.
  info.pid = next_pid_++;
  // "/usr/bin/tool" is listed as "tool"; a path without a slash is kept whole.
  const std::size_t slash = argv[0].rfind('/');
  info.name = slash == std::string::npos ? argv[0] : argv[0].substr(slash + 1);
  info.cmdline = argv;
  info.uid = uid_;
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
  // Children from Start are not added to processes_, so their pids are refused unless the test
  // lists them.
  return std::any_of(processes_.begin(), processes_.end(),
                     [pid, this](const ProcessInfo& p) { return p.pid == pid && p.uid == uid_; });
}

bool FakeProcessRunner::TerminateProcess(int pid) {
  std::lock_guard<std::mutex> lock(mu_);
  // Repeats the test of CanTerminate instead of calling it, since mu_ is already held and is not
  // recursive.
  auto it = std::find_if(processes_.begin(), processes_.end(),
                         [pid, this](const ProcessInfo& p) { return p.pid == pid && p.uid == uid_; });
  if (it == processes_.end()) return false;
  processes_.erase(it);
  terminated_.push_back(pid);
  return true;
}

}  // namespace platform
