// Looking for and ending other programs: is a program running, end the
// on-screen keyboard companion, end the program behind a window.
//
// A process's module name here is its program file's name: the name of
// /proc/<pid>/exe, else the kernel's short name, and also the file name of its
// first argument (so a program started through a loader or a script is found by
// its own name). Names are compared without regard to ASCII case; a ".exe" at
// the end of the asked name is also tried without it, as Linux programs carry
// no such ending. Only processes of this process's real user are looked at
// or ended: another user's copy of a program (another session on the same
// machine) is left alone.
//
// Everything goes through platform::CurrentProcessRunner() and
// platform::CurrentWindowFinder().
#pragma once

#include <string>

// The companion program's module name on this platform (its file has no
// ".exe").
inline constexpr char kOskToggleModuleName[] = "OskToggle";

// True when some process of this user has the module name; logs "ProcessName = %s" with
// the name found.
bool IsProgramRunning(const std::string& module_name);

// Ends the first process of this user named kOskToggleModuleName. True when
// one was found and ended.
bool TerminateOskToggle();

// Ends the program that owns a top-level window of the class window_class.
// Logs "Kill ProcessId %x, %x" with the process id and 1 when it may be ended
// (0 when not: gone, or another user's). False when no such window is found,
// its owner is unknown, or it may not be ended.
bool TerminateWindowProcess(const std::string& window_class);
