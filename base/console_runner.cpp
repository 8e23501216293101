/*
 * Starts a program from an argument array, collects its output under one deadline and a size cap,
 * then decodes it in one go. ConsoleRunner::Run() reads on a second thread, so that Cancel() or
 * the deadline can end a read that would otherwise block; RunCommandArgv() reads on the caller's
 * thread with a timeout per read. Either way a started program has ended, by itself or killed,
 * before the call returns. In Run(), m_cancelMutex guards the link with Cancel() and a local mutex
 * guards the handover from the reader.
 */
#include "base/console_runner.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/app_settings.h"
#include "base/log.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "platform/process.h"

namespace {

constexpr int kMinTimeLimitSeconds = 1;
constexpr int kMaxTimeLimitSeconds = 24 * 60 * 60;

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// A piece counts up to its first zero byte, as a zero-terminated buffer would.
void AppendPiece(std::string* bytes, const char* piece, std::size_t n) {
  // A piece holding ab, a zero byte and cd adds just ab; with no zero byte, find() gives npos and
  // substr() keeps the whole piece.
  std::string_view view(piece, n);
  std::size_t zero = view.find('\0');
  bytes->append(view.substr(0, zero));
}

std::string JoinForLog(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& a : argv) {
    if (!text.empty()) text += ' ';
    text += a;
  }
  return text;
}

}  // namespace

int RunTimeLimitMs() {
  int seconds = ReadSetting(settings::kRunTimeLimitSeconds);
  // A setting of 0 or less becomes 60 s, so 60000 ms; 100000 s is cut to 86400 s, whose 86,400,000
  // ms still fit a 32-bit int.
  if (seconds < kMinTimeLimitSeconds) seconds = settings::kRunTimeLimitSeconds.default_value;
  if (seconds > kMaxTimeLimitSeconds) seconds = kMaxTimeLimitSeconds;
  return seconds * 1000;
}

ConsoleRunner::ConsoleRunner(std::u16string program_path)
    : m_programPath(std::move(program_path)), m_timeLimitMs(RunTimeLimitMs()) {}

bool ConsoleRunner::Run(const std::u16string& arguments) {
  m_timedOut = false;
  const std::string program = platform::Utf16ToUtf8(m_programPath);
  if (program.empty() || !platform::CurrentEnv()->Exists(program)) return false;

  m_outputText.clear();
  m_outputLines.clear();
  m_commandLine = m_programPath + u" " + arguments;
  Log("command : %s\n", U8(m_commandLine).c_str());

  std::vector<std::string> argv = SplitCommandLine(platform::Utf16ToUtf8(arguments));
  // The path goes in whole after the split, so spaces in it do not break it into several
  // arguments.
  argv.insert(argv.begin(), program);
  // One deadline covers both reading and exit: with a 60 s limit, output that closes after 50 s
  // leaves 10 s for the program to end.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_timeLimitMs);
  if (cancelled()) return false;
  std::unique_ptr<platform::ChildProcess> child = platform::CurrentProcessRunner()->Start(argv);
  if (!child) return false;
  {
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    m_running = child.get();
    // A Cancel between the check above and here ends this run too.
    if (m_cancelled) {
      child->Kill();
      child->CancelRead();
    }
  }

  // The reader drains the pipe so the program never blocks on a full pipe; the
  // done signal tells the waiting caller that the output has closed.
  std::string bytes;
  // Guards bytes, too_much and done until the reader has been joined; after that the caller reads
  // them without it.
  std::mutex mu;
  std::condition_variable done_event;
  bool done = false;
  bool too_much = false;
  std::thread reader([&] {
    char piece[kConsoleReadPiece];
    std::string collected;
    bool overflow = false;
    for (;;) {
      std::int64_t got = child->ReadOutput(piece, sizeof piece, platform::kWaitForever);
      if (got <= 0) break;
      AppendPiece(&collected, piece, static_cast<std::size_t>(got));
      // Exactly 16,777,216 bytes still pass. The check follows each append, so the buffer exceeds
      // the cap by at most one 1024-byte piece.
      if (collected.size() > kMaxConsoleOutput) {
        overflow = true;
        break;
      }
    }
    std::lock_guard<std::mutex> lock(mu);
    bytes = std::move(collected);
    too_much = overflow;
    done = true;
    done_event.notify_all();
  });

  bool closed_in_time;
  {
    std::unique_lock<std::mutex> lock(mu);
    closed_in_time = done_event.wait_until(lock, deadline, [&] { return done; });
  }
  if (!closed_in_time) {
    // Ending the process group closes the pipe unless something outside it
    // still holds the write end; cancelling the read covers that too.
    child->Kill();
    child->CancelRead();
  }
  reader.join();
  // After an overflow there is no wait for a normal exit: the reader no longer drains the pipe, so
  // the program could block on it until the deadline.
  bool ended_in_time = closed_in_time && !too_much && child->WaitForExit(RemainingMs(deadline), nullptr);
  if (!ended_in_time) {
    child->Kill();
    child->WaitForExit(platform::kWaitForever, nullptr);
  }
  bool was_cancelled;
  {
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    // Must be cleared before child is destroyed on return, or a later Cancel() would use a dead
    // pointer.
    m_running = nullptr;
    was_cancelled = m_cancelled;
  }
  if (was_cancelled) {
    Log("command : cancelled : %s\n", U8(m_commandLine).c_str());
    return false;
  }

  if (too_much) {
    Log("command : output above %zu bytes, ended : %s\n", kMaxConsoleOutput, U8(m_commandLine).c_str());
    return false;
  }
  // Decoded before the time limit is checked, so a timed-out run keeps its partial text.
  m_outputText = platform::DecodeCodePage(platform::kAnsiCodePage, bytes, false);
  if (!ended_in_time) {
    m_timedOut = true;
    Log("command : ended after %d ms : %s\n", m_timeLimitMs, U8(m_commandLine).c_str());
    return false;
  }
  m_outputLines = SplitOutputLines(m_outputText);
  // Output without a line end, such as abc, leaves its text but no lines, so the run counts as
  // failed.
  return !m_outputLines.empty();
}

// The flag is not cleared again, so the runner stays cancelled. Holding the lock across both calls
// keeps Run() from destroying the child in between.
void ConsoleRunner::Cancel() {
  std::lock_guard<std::mutex> lock(m_cancelMutex);
  m_cancelled = true;
  if (m_running != nullptr) {
    m_running->Kill();
    m_running->CancelRead();
  }
}

bool ConsoleRunner::cancelled() const {
  std::lock_guard<std::mutex> lock(m_cancelMutex);
  return m_cancelled;
}

std::u16string RunCommand(const std::u16string& interpreter, const std::u16string& command) {
  (void)interpreter;  // never used: the command is not handed to an interpreter
  return RunCommandArgv(SplitCommandLine(platform::Utf16ToUtf8(command)));
}

std::u16string RunCommandArgv(const std::vector<std::string>& argv, int time_limit_ms) {
  if (argv.empty() || argv[0].empty()) return {};
  // A limit of 0 is a real limit: the program starts, is found out of time before the first read,
  // and is killed.
  if (time_limit_ms < 0) time_limit_ms = RunTimeLimitMs();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(time_limit_ms);
  std::unique_ptr<platform::ChildProcess> child = platform::CurrentProcessRunner()->Start(argv);
  if (!child) return {};

  std::string bytes;
  char piece[kCommandReadPiece];
  bool in_time = true;
  for (;;) {
    int left = RemainingMs(deadline);
    std::int64_t got = left > 0 ? child->ReadOutput(piece, sizeof piece, left) : platform::kReadTimedOut;
    if (got == platform::kReadTimedOut) {
      in_time = false;
      break;
    }
    if (got <= 0) break;
    AppendPiece(&bytes, piece, static_cast<std::size_t>(got));
    if (bytes.size() > kMaxConsoleOutput) {
      child->Kill();
      child->WaitForExit(platform::kWaitForever, nullptr);
      Log("command : output above %zu bytes, ended : %s\n", kMaxConsoleOutput, JoinForLog(argv).c_str());
      return {};
    }
  }
  if (in_time) in_time = child->WaitForExit(RemainingMs(deadline), nullptr);
  if (!in_time) {
    child->Kill();
    child->WaitForExit(platform::kWaitForever, nullptr);
    Log("command : ended after %d ms : %s\n", time_limit_ms, JoinForLog(argv).c_str());
    return {};
  }
  return platform::DecodeCodePage(platform::kAnsiCodePage, bytes, false);
}

// The text a "b c"d "" gives three arguments: a, then b cd, then an empty one. A quote switches
// the quoted state without ending the argument, so d joins b c; in_argument is what keeps the
// empty one from being lost.
std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> args;
  std::string current;
  bool in_argument = false;
  bool quoted = false;
  for (char c : command_line) {
    if (c == '"') {
      quoted = !quoted;
      in_argument = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_argument) args.push_back(std::move(current));
      current.clear();
      in_argument = false;
    } else {
      current.push_back(c);
      in_argument = true;
    }
  }
  if (in_argument) args.push_back(std::move(current));
  return args;
}

// The text a CR LF b CR c gives a with its CR, then b; c has no line end and is dropped. As long
// as an LF is left, a CR does not split the line.
std::vector<std::u16string> SplitOutputLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  // Once no LF is left, none will be: remembering it keeps a long run of
  // CR-ended progress lines linear.
  bool lf_left = true;
  for (;;) {
    std::size_t end = lf_left ? text.find(u'\n') : std::u16string_view::npos;
    if (end == std::u16string_view::npos) {
      lf_left = false;
      end = text.find(u'\r');
    }
    if (end == std::u16string_view::npos) break;
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::u16string> ConsoleOutputLines(std::string_view bytes, int code_page) {
  return SplitOutputLines(platform::DecodeCodePage(code_page, bytes, false));
}
