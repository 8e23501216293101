// The process's standard error stream, for what a program without a screen
// must still tell the person who started it (message boxes without a
// display). Thread-safe; never fails visibly.
#pragma once

#include <string_view>

namespace platform {

// Writes text (UTF-8) as it stands.
void WriteStandardError(std::string_view text);

}  // namespace platform
