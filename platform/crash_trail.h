// The trail a crash leaves: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) the line "Crash: <signal name>" and a backtrace are written
// to the log file and to the standard error stream, then the signal is raised
// again with its default action, so the process still ends as a crash (its
// exit status, a core file where the system keeps one).
//
// Everything the handler does is async-signal-safe: the file is a descriptor
// opened beforehand (CrashTrailUseFile), the texts go out with write(2), the
// backtrace with backtrace_symbols_fd, whose library is loaded by a first
// backtrace() at install time, and the handler runs on a stack of its own so
// a stack overflow is reported too.
#pragma once

#include <string>

namespace platform {

// Installs the handlers (once per process; later calls do nothing). False
// when the system refused one of them.
bool InstallCrashTrail();

// The file the handlers write to from now on (appended to; opened here). The
// log calls it whenever it opens a new file. Does nothing before
// InstallCrashTrail. Thread-safe.
void CrashTrailUseFile(const std::string& path);

// The name of a fatal signal ("SIGSEGV"), "signal" for another.
const char* CrashSignalName(int signal);

}  // namespace platform
