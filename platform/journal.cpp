/*
 * Picks how log text reaches the journal from the environment, then writes texts that way.
 * JournalWanted stores its choice in an atomic that JournalWrite reads on each call, so texts
 * written before the first JournalWanted are dropped.
 */
#include "platform/journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/debug_output.h"
#include "platform/env.h"

#ifdef CUEPAD_HAVE_SYSTEMD
#include <syslog.h>
#include <systemd/sd-journal.h>
#endif

namespace platform {

namespace {

enum class JournalWay { kNone, kStandardError, kJournalApi };

std::atomic<JournalWay> g_way{JournalWay::kNone};

// True when JOURNAL_STREAM ("<device>:<inode>") names this process's standard
// error.
bool StandardErrorIsJournal(const std::string& stream) {
  const std::size_t colon = stream.find(':');
  if (colon == std::string::npos) return false;
  struct stat st {};
  if (::fstat(STDERR_FILENO, &st) != 0) return false;
  // Compared as decimal text: "8:12345" matches device 8 and inode 12345. A variable inherited
  // from a parent no longer matches once standard error has been redirected elsewhere.
  return stream.substr(0, colon) == std::to_string(st.st_dev) && stream.substr(colon + 1) == std::to_string(st.st_ino);
}

void WriteStandardErrorText(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

bool JournalWanted(Env* env) {
  JournalWay way = JournalWay::kNone;
  const std::string stream = env->GetEnvVar(kJournalStreamVar);
  if (!stream.empty() && StandardErrorIsJournal(stream)) {
    // The debugger output writes to standard error already.
    way = DebugOutputEnabled() ? JournalWay::kNone : JournalWay::kStandardError;
    // Returns without trying the journal API: with the debugger output on, its lines already reach
    // the journal through standard error and would appear twice.
    g_way.store(way);
    return way != JournalWay::kNone;
  }
#ifdef CUEPAD_HAVE_SYSTEMD
  if (!env->GetEnvVar(kInvocationIdVar).empty()) way = JournalWay::kJournalApi;
#endif
  g_way.store(way);
  return way != JournalWay::kNone;
}

void JournalWrite(std::string_view text) {
  switch (g_way.load()) {
    case JournalWay::kStandardError: {
      std::string line(text);
      if (line.empty() || line.back() != '\n') line += '\n';
      WriteStandardErrorText(line);  // one write: lines of threads stay whole
      break;
    }
    case JournalWay::kJournalApi:
#ifdef CUEPAD_HAVE_SYSTEMD
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
      // The precision bounds the read, since a string_view need not end in a null.
      sd_journal_print(LOG_INFO, "%.*s", static_cast<int>(text.size()), text.data());
#endif
      break;
    case JournalWay::kNone:
      break;
  }
}

}  // namespace platform
