// Running an outside program hidden and collecting what it prints.
//
// ConsoleRunner runs one program file with arguments, waits until the program
// has closed its output and ended, and keeps the output as text and as lines.
// RunCommand runs a command line and returns its whole output as text.
//
// Programs always start from an argv array through the process seam
// (platform/process.h): argv[0] is the program file itself and the arguments
// are split by SplitCommandLine below. No command interpreter ever sees the
// text, so characters such as ; | & $ ` < > * are passed to the program as they
// stand and cannot start anything else.
//
// A run has a time limit, the setting "RunTimeLimitSeconds" (default 60, in
// shell/app_settings.h): a program that has not closed its output and ended by
// then (one that hangs, or one that left a child holding the pipe) is ended,
// with everything in its process group, and the run fails. The kiosk never waits longer than that.
// A run that prints more than kMaxConsoleOutput bytes is ended and fails too.
//
// Output is decoded from the system ANSI code page (platform::kAnsiCodePage).
// It is read in pieces of up to 1024 bytes; a piece ends at its first zero byte
// (what follows a zero byte in that piece is dropped). The pieces are decoded
// together once the program is done, so a character split between two pieces
// is decoded whole.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ChildProcess;
}

// The most output one run keeps. A program that prints more is ended and the
// run fails, so a runaway program cannot exhaust the kiosk's memory.
inline constexpr std::size_t kMaxConsoleOutput = 16u << 20;

// Bytes read from a program's output at a time.
inline constexpr std::size_t kConsoleReadPiece = 1024;
inline constexpr std::size_t kCommandReadPiece = 100;

// The run time limit from the settings, in milliseconds. Values below 1 s give
// the default; values above a day are cut to a day.
int RunTimeLimitMs();

class ConsoleRunner {
 public:
  // program_path: the full path of the program file. Nothing runs yet.
  explicit ConsoleRunner(std::u16string program_path);
  ConsoleRunner(const ConsoleRunner&) = delete;
  ConsoleRunner& operator=(const ConsoleRunner&) = delete;

  // Runs the program with the arguments (split by SplitCommandLine), blocking
  // the caller until the program has closed its output and ended, or until the
  // time limit. Logs "command : <program path> <arguments>". Fills output_text()
  // and output_lines(). True when at least one line was collected; false when
  // the program file is missing or cannot be started (no output), when the
  // time limit ended the run (the text read so far is kept, no lines), or when
  // the output passed kMaxConsoleOutput (no text, no lines).
  bool Run(const std::u16string& arguments);

  const std::vector<std::u16string>& output_lines() const { return m_outputLines; }
  const std::u16string& output_text() const { return m_outputText; }
  // The program path, a space and the arguments of the last run.
  const std::u16string& command_line() const { return m_commandLine; }
  const std::u16string& program_path() const { return m_programPath; }
  // True when the last run was ended by the time limit.
  bool timed_out() const { return m_timedOut; }

  // The time limit of later runs; taken from RunTimeLimitMs() at construction.
  void set_time_limit_ms(int ms) { m_timeLimitMs = ms; }

  // From any thread: ends the run under way (its program with everything in
  // its process group) and every later one at its start. A cancelled run
  // returns false with no lines, as one that timed out.
  void Cancel();
  bool cancelled() const;

 private:
  std::u16string m_programPath;
  std::u16string m_commandLine;
  std::u16string m_outputText;
  std::vector<std::u16string> m_outputLines;
  int m_timeLimitMs;
  bool m_timedOut = false;

  mutable std::mutex m_cancelMutex;
  bool m_cancelled = false;                     // guarded by m_cancelMutex
  platform::ChildProcess* m_running = nullptr;  // guarded by m_cancelMutex
};

// Runs a command line and returns everything it printed, decoded from the ANSI
// code page; reads on the calling thread.
//
// The interpreter is the command interpreter the command was written for; it
// is accepted for the callers' sake and not used: the command is split by
// SplitCommandLine and its first word, a program path, is run directly.
// Returns an empty text when the command is empty, the program cannot be
// started, or the run passes the time limit or kMaxConsoleOutput (the program
// is then ended).
std::u16string RunCommand(const std::u16string& interpreter, const std::u16string& command);

// The same run from a ready argv array (argv[0] the program path), for callers
// that build the arguments themselves and must not have them split.
// time_limit_ms < 0 means RunTimeLimitMs().
std::u16string RunCommandArgv(const std::vector<std::string>& argv, int time_limit_ms = -1);

// Splits a command line into arguments:
// - arguments are separated by runs of spaces and tabs;
// - a double quote starts or ends a quoted stretch, in which spaces and tabs
//   belong to the argument; the quotes themselves are dropped, "" alone is an
//   empty argument, and a quote left open runs to the end of the text;
// - no other character has any meaning: backslashes, single quotes, $ ; | & < >
//   and wildcards are kept as they stand.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Splits program output into lines: a line ends at the first LF, or at the
// first CR when no LF follows; the separator is dropped (a CR just before an LF
// stays in the line); text after the last separator is not a line.
std::vector<std::u16string> SplitOutputLines(std::u16string_view text);

// Output bytes as Run turns them into lines: decoded from code_page, then
// split by SplitOutputLines.
std::vector<std::u16string> ConsoleOutputLines(std::string_view bytes, int code_page);
