// The system debugger output. On this platform it is the standard error
// stream, and only when the environment asks for it (CUEPAD_DEBUG_OUTPUT=1);
// otherwise texts are dropped. Thread-safe; never fails visibly.
#pragma once

#include <string_view>

namespace platform {

inline constexpr char kDebugOutputVar[] = "CUEPAD_DEBUG_OUTPUT";

// True when CUEPAD_DEBUG_OUTPUT is "1" in the current Env.
bool DebugOutputEnabled();

// Writes text as it stands (UTF-8) to the debugger output when enabled.
void OutputDebugText(std::string_view text);

}  // namespace platform
