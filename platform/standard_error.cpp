/*
 * Writes the text to standard error, carrying on after partial writes and interrupting signals and
 * giving up silently on other errors.
 */
#include "platform/standard_error.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

void WriteStandardError(std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace platform
