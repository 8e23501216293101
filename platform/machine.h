// What kind of machine the system runs on.
#pragma once

namespace platform {

// True when the running kernel is a 64-bit one (uname's machine: x86_64,
// aarch64, ppc64le, riscv64, s390x, ...), whatever this program was built
// for; false when it cannot be told.
bool Is64BitSystem();

}  // namespace platform
