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

 private:
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<std::vector<std::uint8_t>>> blocks_;
  std::string fail_;
};

}  // namespace platform
