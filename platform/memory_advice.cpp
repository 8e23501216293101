/*
 * Rounds the buffer inward to whole pages and passes them to madvise as hints, ignoring its
 * results.
 */
#include "platform/memory_advice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

void PrepareBufferForFilling(void* buffer, std::size_t bytes) {
  // Only whole pages inside the buffer are advised.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(buffer);
  // With 4096-byte pages, 10000 bytes at address 5000 give first 8192 and end 12288, so one page
  // is advised.
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + bytes) / page * page;
  if (end <= first) return;
  void* at = reinterpret_cast<void*>(first);
  const std::size_t length = end - first;
#ifdef MADV_HUGEPAGE
  ::madvise(at, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  ::madvise(at, length, MADV_POPULATE_WRITE);
#endif
}

}  // namespace platform
