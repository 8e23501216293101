// Named shared memory: a block that another program on this computer maps
// under the same name (a POSIX shared memory object, mapped whole).
//
// What it promises:
//   - Open creates the object, or opens it when it exists, and maps `size`
//     bytes of it for reading and writing. A created object has mode 0600 and
//     is zero-filled; an existing object that belongs to another user is not
//     used, one of ours is made 0600 and grown to `size` if it is smaller.
//   - The mapping lives as long as the SharedMemory object; the object itself
//     stays (the other program may hold it) until Remove.
//   - The other program may shrink the object under the mapping; a touch of
//     data() past its new end then kills the process (SIGBUS). A reader that
//     must survive that reads with Read and writes with Write: they copy
//     through the object itself, fail when it no longer holds the bytes, and
//     never fault nor grow the object.
//   - No method throws; failures are nullptr / false with the reason in *error.
//
// The posix provider (DefaultSharedMemory) and the fake (shared_memory_fake.h)
// are safe from several threads. The memory itself has no lock: the other
// program writes it at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SharedMemory {
 public:
  SharedMemory() = default;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;
  virtual ~SharedMemory() = default;  // unmaps

  virtual std::uint8_t* data() = 0;
  // The size mapped (what Open asked for).
  virtual std::size_t size() const = 0;
  // Copies `length` bytes at `offset` of the object into `into`. False when
  // the object holds fewer than offset + length bytes now; `into` is then
  // undefined.
  virtual bool Read(std::size_t offset, void* into, std::size_t length) = 0;
  // Copies `length` bytes from `from` to `offset` of the object. False, and
  // nothing written, when the object holds fewer than offset + length bytes.
  virtual bool Write(std::size_t offset, const void* from, std::size_t length) = 0;
  // True when this open made the object.
  virtual bool created() const = 0;
};

class SharedMemoryProvider {
 public:
  SharedMemoryProvider() = default;
  SharedMemoryProvider(const SharedMemoryProvider&) = delete;
  SharedMemoryProvider& operator=(const SharedMemoryProvider&) = delete;
  virtual ~SharedMemoryProvider() = default;

  // name is "/" and one path component ("/Songpick-{...}").
  virtual std::unique_ptr<SharedMemory> Open(const std::string& name, std::size_t size, std::string* error) = 0;
  // Removes the name; mappings already made stay valid. False when it did not exist.
  virtual bool Remove(const std::string& name) = 0;
};

// The process-wide posix provider. Never destroyed.
SharedMemoryProvider* DefaultSharedMemory();

}  // namespace platform
