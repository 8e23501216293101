// The user's private runtime folder: where the single-instance lock file and
// the local message socket of the client live.
//
// It is $XDG_RUNTIME_DIR when that is set (the session's own folder, already
// private to the user); else a folder "cuepad-<uid>" under the system's
// temporary folder, created with mode 0700 and accepted only when it is a real
// folder (not a link) owned by this user and closed to everyone else, so that
// another user cannot plant a lock or a socket there. Read through
// platform::CurrentEnv(); thread-safe; nothing throws.
#pragma once

#include <string>

namespace platform {

inline constexpr char kRuntimeDirVar[] = "XDG_RUNTIME_DIR";

// The folder without a trailing '/', or empty when no private folder can be had.
std::string UserRuntimeFolder();

// The user's private folder under the temporary folder ($TMPDIR, else /tmp):
// "cuepad-<uid>", created with mode 0700 and accepted only when it is a real
// folder owned by this user and closed to everyone else. Without a trailing
// '/'; empty when no such folder can be had.
std::string PrivateTempFolder();

}  // namespace platform
