// A SharedMemoryProvider for tests: blocks on the heap by name, so two opens
// of one name see the same bytes, as two programs mapping one object do. A
// block is as large as its first open asked; a later open that asks for more
// fails. Thread-safe (one mutex).
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/shared_memory.h"

namespace platform {

class FakeSharedMemory : public SharedMemoryProvider {
 public:
  std::unique_ptr<SharedMemory> Open(const std::string& name, std::size_t size, std::string* error) override;
  bool Remove(const std::string& name) override;
  // The next Open fails (with this reason).
  void FailOpens(std::string why) { fail_ = std::move(why); }
  // What another program's ftruncate does to the object: Read and Write of
  // every block of that name see `size` bytes from now on (the bytes of the
  // mappings stay where they are, as a test has no fault to take).
  void Resize(const std::string& name, std::size_t size);

  struct Block {
    std::vector<std::uint8_t> bytes;
    std::size_t live = 0;  // the object's size as Read and Write see it
  };

 private:
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Block>> blocks_;
  std::string fail_;
};

}  // namespace platform
