#include "features/helpers/recorder_status.h"

#include "base/console_runner.h"
#include "base/folders.h"
#include "base/log.h"
#include "base/window_thread_post.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "ui/songlist_view.h"
#include "ui/toolkit/ime_edit_box.h"

namespace {

constexpr int kMinTimeLimitSeconds = 1;
constexpr int kMaxTimeLimitSeconds = 24 * 60 * 60;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

std::u16string WithNumber(std::u16string_view format, int n) {
  std::u16string text(format);
  const std::size_t at = text.find(u"%d");
  if (at != std::u16string::npos) text.replace(at, 2, platform::Utf8ToUtf16(std::to_string(n)));
  return text;
}

// The entries of the disc's root; -1 when it cannot be listed.
int CountRootEntries(std::u16string_view root) {
  if (root.empty()) return -1;
  std::vector<platform::DirEntry> entries;
  if (!platform::CurrentEnv()->ListFolder(platform::Utf16ToUtf8(root), &entries)) return -1;
  int n = 0;
  for (const platform::DirEntry& e : entries) {
    if (e.name != "." && e.name != "..") ++n;
  }
  return n;
}

std::u16string RecorderProgramPath() { return platform::Utf8ToUtf16(JoinPath(ProgramFolder(), kRecorderProgramName)); }

}  // namespace

std::vector<std::u16string> RecorderLines(const std::vector<std::u16string>& output_lines) {
  const std::u16string_view prefix = kRecorderLinePrefix;
  std::vector<std::u16string> out;
  for (const std::u16string& line : output_lines) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::size_t end = line.size();
    while (end > 0 && IsBlank(line[end - 1])) --end;
    out.push_back(line.substr(0, end));
  }
  return out;
}

DiscStatus ReadDiscStatus(std::u16string_view line) {
  DiscStatus s;
  const std::size_t colon = line.find(u':');
  const std::u16string_view after_colon = colon == std::u16string_view::npos ? line : line.substr(colon + 1);
  const std::size_t comma = after_colon.find(u',');
  if (comma != std::u16string_view::npos) s.name = std::u16string(after_colon.substr(0, comma));

  const std::size_t bracket = line.rfind(u']');
  const std::u16string_view tail = bracket == std::u16string_view::npos ? line : line.substr(bracket + 1);
  if (tail.find(u'(') == std::u16string_view::npos) {
    s.state = kDiscStateNoDisc;
    return s;
  }
  s.state = kDiscStateMedia;
  const std::size_t open = line.find(u'(');
  const std::size_t close = line.find(u')', open + 1);
  const std::u16string_view root =
      line.substr(open + 1, close == std::u16string_view::npos ? std::u16string_view::npos : close - open - 1);
  const int entries = CountRootEntries(root);
  if (entries > 0) s.state = WithNumber(kDiscStateFilesFormat, entries);
  return s;
}

int RecorderTimeLimitMs() {
  int seconds = ReadSetting(settings::kRecorderTimeLimitSeconds);
  if (seconds < kMinTimeLimitSeconds) seconds = settings::kRecorderTimeLimitSeconds.default_value;
  if (seconds > kMaxTimeLimitSeconds) seconds = kMaxTimeLimitSeconds;
  return seconds * 1000;
}

CRecorderStatus::CRecorderStatus(IWindowThreadPost* post, const int* recorder_index)
    : m_post(post), m_recorderIndex(recorder_index), m_self(std::make_shared<CRecorderStatus*>(this)) {}

CRecorderStatus::~CRecorderStatus() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_jobs.clear();
    if (m_running != nullptr) m_running->Cancel();
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

void CRecorderStatus::CloseTray() { Queue(false); }

void CRecorderStatus::ListRecorders() { Queue(true); }

void CRecorderStatus::Queue(bool list) {
  const Job job{list, *m_recorderIndex, RecorderTimeLimitMs()};
  std::lock_guard<std::mutex> lock(m_mutex);
  m_jobs.push_back(job);
  if (!m_worker.joinable()) m_worker = std::thread([this] { WorkerLoop(); });
  m_wake.notify_all();
}

void CRecorderStatus::WorkerLoop() {
  const std::u16string program = RecorderProgramPath();
  for (;;) {
    Job job;
    ConsoleRunner runner(program);
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      if (m_stopping) return;
      job = m_jobs.front();
      m_jobs.pop_front();
      m_running = &runner;
    }
    runner.set_time_limit_ms(job.time_limit_ms);
    if (!job.list) {
      // The result and the output do not matter.
      runner.Run(WithNumber(kRecorderTrayArgumentsFormat, job.recorder_index));
    } else {
      runner.Run(kRecorderListArguments);
      std::vector<std::u16string> recorders = RecorderLines(runner.output_lines());
      if (runner.timed_out()) Log("Recorder: the list took too long; no recorder is shown\n");
      std::weak_ptr<CRecorderStatus*> self = m_self;
      m_post->PostToWindowThread([self, recorders = std::move(recorders)]() mutable {
        if (std::shared_ptr<CRecorderStatus*> alive = self.lock()) (*alive)->OnListed(std::move(recorders));
      });
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = nullptr;
  }
}

void CRecorderStatus::OnListed(std::vector<std::u16string> recorders) {
  m_recorders = std::move(recorders);
  m_listed = true;
  Log("Recorder: %zu recorder(s) listed\n", m_recorders.size());
  CSonglistView* view = m_pendingView;
  m_pendingView = nullptr;
  if (view == nullptr || !view->m_screen.listPanel.GetVisible()) return;
  CDXUTIMEEditBox* box = view->m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH);
  if (box != nullptr && box->GetText().empty()) ShowDiscStatus(*view);
}

void ShowDiscStatus(CSonglistView& view) {
  CRecorderStatus* recorder = dynamic_cast<CRecorderStatus*>(view.parts().recorder.get());
  CDXUTIMEEditBox* box = view.m_screen.listPanel.GetIMEEditBox(IDC_LIST_SEARCH);
  if (box != nullptr) box->SetText(u"");
  if (recorder == nullptr) return;
  recorder->m_recorderName.clear();
  recorder->m_discState.clear();
  if (!recorder->Listed()) {
    recorder->ShowWhenListed(&view);
    return;
  }
  const std::vector<std::u16string>& lines = recorder->recorders();
  const int index = recorder->recorder_index();
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return;
  const DiscStatus s = ReadDiscStatus(lines[static_cast<std::size_t>(index)]);
  recorder->m_recorderName = s.name;
  recorder->m_discState = s.state;
  if (box != nullptr) box->SetText(s.name + kDiscStatusSeparator + s.state);
}
