// Hints to the system about large buffers the program is about to fill.
#pragma once

#include <cstddef>

namespace platform {

// A buffer of `bytes` that will be written whole right away (a large file
// read into it): asks for large pages where the system gives them and has
// its pages made present in one step, rather than one fault per page.
// Nothing changes in what the buffer holds; any failure is ignored.
void PrepareBufferForFilling(void* buffer, std::size_t bytes);

}  // namespace platform
