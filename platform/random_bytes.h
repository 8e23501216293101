// Unpredictable bytes from the kernel's CSPRNG (getrandom), for secrets that
// a guest must not guess, such as the room code of the phone remote.
#pragma once

#include <cstddef>

namespace platform {

// Fills size bytes at out. False, with out left undefined, when the kernel
// could not give them (never blocks once the pool is initialised).
bool RandomBytes(void* out, std::size_t size);

}  // namespace platform
