/*
 * Judges word size by the machine string from uname; a failed call counts as not 64-bit.
 */
#include "platform/machine.h"

#include <sys/utsname.h>

#include <string>

namespace platform {

bool Is64BitSystem() {
  utsname u;
  if (uname(&u) != 0) return false;
  const std::string machine = u.machine;
  return machine.find("64") != std::string::npos || machine == "s390x";
}

}  // namespace platform
