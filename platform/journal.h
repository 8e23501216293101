// The systemd journal, for a client run as a systemd service: the log's lines
// also reach `journalctl --user -u ...`.
//
// A service whose standard error is connected to the journal has
// JOURNAL_STREAM ("<device>:<inode>") naming that stream; the lines are then
// written to standard error, which journald reads line by line. A service
// whose standard error goes elsewhere (it still has $INVOCATION_ID) sends
// them with sd_journal_print where the program is built with libsystemd.
// Outside systemd nothing goes to the journal. Thread-safe; never fails
// visibly.
#pragma once

#include <string_view>

namespace platform {

class Env;

inline constexpr char kJournalStreamVar[] = "JOURNAL_STREAM";
inline constexpr char kInvocationIdVar[] = "INVOCATION_ID";

// Whether the process runs under systemd with a journal to write to, as the
// variables of env say.
bool JournalWanted(Env* env);

// Writes one text (a line, "\n" at its end or not) to the journal.
void JournalWrite(std::string_view text);

}  // namespace platform
