#include "base/log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "base/folders.h"
#include "platform/code_page.h"
#include "platform/crash_trail.h"
#include "platform/debug_output.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/journal.h"
#include "platform/tcp_client.h"

namespace {

// Short, so a start-up without a listener never waits, and a listener that
// stops reading holds the logging thread back once before it is dropped.
constexpr int kListenerConnectTimeoutMs = 250;
constexpr int kListenerSendTimeoutMs = 500;

// A run of equal messages is written once, then counted; every this many
// repeats the count is written, so a run that never ends still shows.
constexpr std::uint64_t kRepeatNoteEvery = 10000;

struct LogState {
  std::mutex mutex;
  platform::Env* file_env = nullptr;  // the Env that opened the file
  std::unique_ptr<platform::File> file;
  platform::BlockingTcpClient socket;
  std::int64_t cap_bytes = kLogDefaultCapBytes;
  std::int64_t file_bytes = 0;           // written to the open file
  platform::Env* journal_env = nullptr;  // the Env journal was decided for
  bool journal = false;                  // lines also go to the journal (a systemd service)
  std::string last;                      // the last message written to the file
  std::uint64_t repeats = 0;             // equal messages since, not written
};

LogState& State() {
  static LogState* state = new LogState;  // never destroyed: logging works until exit
  return *state;
}

std::string Format(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof(small), format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof(small)) return std::string(small, static_cast<size_t>(n));
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(n));
  return text;
}

// The longest start of utf8 that is at most max_units UTF-16 units long and
// ends on a character boundary. A four-byte sequence is two units; stray
// continuation bytes count as nothing, so they never start a cut.
std::string_view CutToUtf16Units(std::string_view utf8, size_t max_units) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xC0) == 0x80) continue;
    size_t width = c >= 0xF0 ? 2 : 1;
    if (units + width > max_units) return utf8.substr(0, i);
    units += width;
  }
  return utf8;
}

bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The listener's form of a message: CR removed, LF made CR LF, white space at
// the end removed, cut to kLogSendUnits, UTF-16LE and one zero unit.
std::string ListenerBytes(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') lines += '\r';
    lines += c;
  }
  while (!lines.empty() && IsTrailingSpace(lines.back())) lines.pop_back();
  std::u16string wide = platform::Utf8ToUtf16(CutToUtf16Units(lines, kLogSendUnits));
  if (wide.size() > kLogSendUnits) wide.resize(kLogSendUnits);  // U+FFFD for stray bytes
  if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();
  std::string bytes;
  bytes.reserve(2 * wide.size() + 2);
  for (char16_t unit : wide) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  bytes.append(2, '\0');
  return bytes;
}

void ForgetFileLocked(LogState& state) {
  state.file.reset();
  state.file_bytes = 0;
  state.last.clear();
  state.repeats = 0;
}

// Opens a new cuepad.log in the data folder; the one there before, of an
// earlier run or the part of this run that filled the cap, becomes
// cuepad.log.1 (an older cuepad.log.1 goes).
void OpenFileLocked(LogState& state, platform::Env* env) {
  const std::string path = DataFolder(kLogFileName);
  if (env->Exists(path)) env->Rename(path, DataFolder(kLogPreviousFileName));
  state.file = env->OpenFile(path, platform::OpenMode::kWrite);
  state.file_env = env;
  state.file_bytes = 0;
  if (!state.file) return;
  // The crash trail writes to the file the log writes to; only a real one.
  if (env == platform::DefaultEnv()) platform::CrashTrailUseFile(path);
}

// Writes one stamped line to the open file, within the cap: the line that
// would pass it goes to a new file, the full one kept as cuepad.log.1.
void WriteStampedLocked(LogState& state, const platform::LocalTime& t, std::string_view text) {
  char stamp[64];
  int n = std::snprintf(stamp, sizeof(stamp), "%04u/%02u/%02u %02u:%02u:%02u-%03u\t", t.year, t.month, t.day, t.hour,
                        t.minute, t.second, t.milliseconds);
  const std::string stamp_text(stamp, n > 0 ? static_cast<size_t>(n) : 0);
  std::string line = stamp_text;
  line.append(text);
  if (state.file_bytes > 0 &&
      state.file_bytes + static_cast<std::int64_t>(line.size()) + kLogCapNoteRoom > state.cap_bytes) {
    char note[160];
    std::snprintf(note, sizeof note, "cuepad.log reached its cap of %lld bytes: the lines before are in %s\n",
                  static_cast<long long>(state.cap_bytes), kLogPreviousFileName);
    platform::Env* env = state.file_env;
    state.file.reset();
    OpenFileLocked(state, env);
    if (!state.file) return;
    const std::string note_line = stamp_text + note;
    state.file->Write(note_line);
    state.file_bytes += static_cast<std::int64_t>(note_line.size());
  }
  // A single line longer than the whole cap is cut to it.
  const std::int64_t room = state.cap_bytes - state.file_bytes;
  if (static_cast<std::int64_t>(line.size()) > room) line.resize(static_cast<size_t>(std::max<std::int64_t>(room, 0)));
  state.file->Write(line);
  state.file->Flush();
  state.file_bytes += static_cast<std::int64_t>(line.size());
}

// Writes one message to the file and the debugger output. Called locked.
void WriteLineLocked(LogState& state, std::string_view text) {
  std::string_view cut = CutToUtf16Units(text, kLogLineUnits);
  // A cut message keeps its line end, so the next one starts a line of its own.
  std::string cut_line;
  if (cut.size() < text.size() && text.back() == '\n') {
    cut_line.assign(CutToUtf16Units(text, kLogLineUnits - 1));
    cut_line += '\n';
    cut = cut_line;
  }
  platform::Env* env = platform::CurrentEnv();
  platform::LocalTime t = env->GetLocalTime();
  // A test that installs another Env gets a fresh log there.
  if (state.file && state.file_env != env) ForgetFileLocked(state);
  if (!state.file) OpenFileLocked(state, env);
  if (state.journal_env != env) {
    state.journal_env = env;
    state.journal = platform::JournalWanted(env);
  }
  if (state.file) {
    // A flood of one message costs a count, not a line each.
    if (!state.last.empty() && cut == state.last) {
      if (++state.repeats % kRepeatNoteEvery == 0) {
        WriteStampedLocked(state, t, "(the message above repeated " + std::to_string(state.repeats) + " times)\n");
      }
      return;
    }
    if (state.repeats % kRepeatNoteEvery != 0) {
      WriteStampedLocked(state, t, "(the message above repeated " + std::to_string(state.repeats) + " times)\n");
    }
    state.repeats = 0;
    state.last.assign(cut);
    WriteStampedLocked(state, t, cut);
  }
  platform::OutputDebugText(cut);
  if (state.journal) platform::JournalWrite(cut);
}

}  // namespace

void LogV(const char* format, va_list args) {
  std::string text = Format(format, args);
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  WriteLineLocked(state, text);
  if (state.socket.connected()) {
    // A listener that went away or stopped reading is dropped, so it cannot
    // hold back every later message.
    if (!state.socket.Send(ListenerBytes(text))) state.socket.Close();
  }
}

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(format, args);
  va_end(args);
}

std::string U8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

void LogConnectListener(std::uint16_t port) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.socket.Connect(kLogListenerHost, port, kListenerConnectTimeoutMs, kListenerSendTimeoutMs);
}

void LogShutdown() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.socket.Close();
}

void LogSetFileCap(std::int64_t bytes) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.cap_bytes = std::max<std::int64_t>(bytes, kLogMinCapBytes);
}

void LogResetForTests() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ForgetFileLocked(state);
  state.journal_env = nullptr;
  state.cap_bytes = kLogDefaultCapBytes;
  state.socket.Close();
}
