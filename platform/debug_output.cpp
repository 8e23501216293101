#include "platform/debug_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/env.h"

namespace platform {

bool DebugOutputEnabled() { return CurrentEnv()->GetEnvVar(kDebugOutputVar) == "1"; }

void OutputDebugText(std::string_view text) {
  if (!DebugOutputEnabled()) return;
  // One unbuffered write per text so texts of several threads stay whole.
  while (!text.empty()) {
    ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace platform
