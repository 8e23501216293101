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

}  // namespace platform
