// The developer's trace. Every message goes to "cuepad.log" in the data folder,
// to the debugger output (platform/debug_output.h) and, when a log viewer
// listens on 127.0.0.1 port 2000, over a local TCP connection.
//
//   Log("Connect (%s, %d)\n", U8(address).c_str(), port);
//
// Formats follow printf, in UTF-8: text held as UTF-16 is passed through U8().
// The compiler checks each format against its arguments.
//
// The file is opened on the first message, emptied, and kept open for the
// life of the process, so each run starts a new log; the previous run's log
// is kept as "cuepad.log.1". Each line is
// "YYYY/MM/DD hh:mm:ss-mmm<TAB>text", the text cut to 1023 UTF-16 units (never
// inside a character) and written in UTF-8 as it stands; the caller's "\n"
// ends the line, and a cut text keeps it. The listener gets the whole text,
// with line ends made CR LF and white space at the end removed, cut to 4095
// units, as UTF-16LE followed by one zero unit, in one send.
//
// A message equal to the one before is not written again: the run is counted
// and the count written when another message comes ("(the message above
// repeated N times)", also every 10 000 repeats). The file has a size cap,
// LogSetFileCap (the setting "LogMaxKB", 10 MB by default): the line that
// would pass it starts a new file, with a note first, and the full one becomes
// "cuepad.log.1". Both keep a flood of one message from filling the disk.
//
// Run as a systemd service (platform/journal.h), every line also goes to the
// journal. The file is the one the crash trail (platform/crash_trail.h) writes
// a fatal signal's backtrace to.
//
// Logging never fails visibly: a file that cannot be opened is tried again at
// the next message; a listener that is missing, gone or stalled is dropped.
// Thread-safe: one lock over the whole of Log, so lines of different threads
// never interleave. The file is opened through platform::CurrentEnv(); a test
// that installs another Env gets a fresh log there (and must let the log go,
// LogResetForTests(), before an Env it installed is destroyed:
// tests/support/client_env.h does that). Do not call Log from code that Log
// itself uses (folders, platform).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char kLogFileName[] = "cuepad.log";
// The log before the current one: of the run before, or of this run up to the cap.
inline constexpr char kLogPreviousFileName[] = "cuepad.log.1";
inline constexpr char kLogListenerHost[] = "127.0.0.1";
inline constexpr std::uint16_t kLogListenerPort = 2000;
// UTF-16 units of one message in the file and the debugger output.
inline constexpr std::size_t kLogLineUnits = 1023;
// UTF-16 units of one message sent to the listener (without the zero unit).
inline constexpr std::size_t kLogSendUnits = 4095;
// The file's cap until LogSetFileCap says otherwise, and the least it takes.
inline constexpr std::int64_t kLogDefaultCapBytes = 10 << 20;
inline constexpr std::int64_t kLogMinCapBytes = 4096;
// Room kept under the cap for the note that the file stops.
inline constexpr std::int64_t kLogCapNoteRoom = 160;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// UTF-16 text as UTF-8, for a "%s" of Log.
std::string U8(std::u16string_view text);

// Connects the log socket to a listener on 127.0.0.1 (start-up). A listener
// that is not there is no error: messages then go to the file and the debugger
// output only. The port is the listener's, 2000 unless a test says otherwise.
void LogConnectListener(std::uint16_t port = kLogListenerPort);

// Sets the file's cap in bytes (start-up, from the setting "LogMaxKB");
// at least kLogMinCapBytes.
void LogSetFileCap(std::int64_t bytes);

// Closes the log socket (end of the application). The file stays open, so
// messages logged afterwards are still kept.
void LogShutdown();

// Closes the file and the socket: the next message begins an empty file, as
// in a new process (tests).
void LogResetForTests();
