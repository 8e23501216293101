#include "features/helpers/mixer_page_window.h"

#include <chrono>
#include <string_view>

#include "base/folders.h"
#include "base/log.h"
#include "platform/code_page.h"

namespace {

// How long the helper has to end after "quit" before it is ended.
constexpr int kQuitGraceMs = 2000;
// How often the watcher looks whether the helper ended while something it
// started (the web engine's processes) still holds its output open.
constexpr int kWatchPollMs = 500;
// The longest output line the log takes from the helper.
constexpr std::size_t kMaxHelperLine = 2048;

}  // namespace

std::unique_ptr<CMixerPageWindow> CMixerPageWindow::Start(const std::u16string& address) {
  const std::string program = JoinPath(ProgramFolder(), kMixerPageProgramName);
  const std::vector<std::string> argv = {program, platform::Utf16ToUtf8(address)};
  std::unique_ptr<platform::ChildProcess> helper = platform::CurrentProcessRunner()->StartWithInput(argv);
  if (!helper) {
    Log("Mixer page: %s cannot be started\n", program.c_str());
    return nullptr;
  }
  Log("Mixer page: %s started for %s (process %d)\n", program.c_str(), argv[1].c_str(), helper->pid());
  return std::unique_ptr<CMixerPageWindow>(new CMixerPageWindow(std::move(helper)));
}

CMixerPageWindow::CMixerPageWindow(std::unique_ptr<platform::ChildProcess> helper) : m_helper(std::move(helper)) {
  m_watcher = std::thread([this] { Watch(); });
}

CMixerPageWindow::~CMixerPageWindow() {
  m_closing.store(true);
  Send("quit");
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended.wait_for(lock, std::chrono::milliseconds(kQuitGraceMs), [this] { return m_watcherDone; });
  }
  m_helper->Kill();
  m_helper->CancelRead();
  m_watcher.join();
  m_helper.reset();  // collects it, and ends what it left in its process group
}

bool CMixerPageWindow::Send(const std::string& command) {
  if (!Alive()) return false;
  return m_helper->WriteInput(command + "\n");
}

void CMixerPageWindow::Show() {
  if (!Alive()) return;
  Send("show");
  m_shown = true;
  Log("Mixer page: shown\n");
}

void CMixerPageWindow::Hide() {
  if (m_shown) Log("Mixer page: hidden\n");
  m_shown = false;
  Send("hide");
}

void CMixerPageWindow::Move(const FrameRect& rect) {
  Send("place " + std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.Width()) +
       " " + std::to_string(rect.Height()));
}

void CMixerPageWindow::Watch() {
  std::string pending;
  char piece[1024];
  bool exited = false;
  int code = -1;
  for (;;) {
    const std::int64_t got = m_helper->ReadOutput(piece, sizeof piece, kWatchPollMs);
    if (got == platform::kReadTimedOut) {
      if (m_helper->WaitForExit(0, &code)) {
        exited = true;
        break;
      }
      continue;
    }
    if (got <= 0) break;
    pending.append(piece, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, std::min(end, kMaxHelperLine));
      pending.erase(0, end + 1);
      Log("Mixer page: %s\n", line.c_str());
    }
    if (pending.size() > kMaxHelperLine) pending.clear();
  }
  if (!exited && !m_closing.load()) exited = m_helper->WaitForExit(kQuitGraceMs, &code);
  if (!m_closing.load()) {
    m_alive.store(false);
    if (exited) {
      Log("Mixer page: the helper ended (exit code %d); the Mixer tab works as without a mixer page address\n", code);
    } else {
      Log("Mixer page: the helper closed its output; the Mixer tab works as without a mixer page address\n");
    }
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_watcherDone = true;
  m_ended.notify_all();
}

std::unique_ptr<IMixerDialog> MakeMixerPageWindow(const std::u16string& address) {
  return CMixerPageWindow::Start(address);
}
