/*
 * Hands out heap blocks by name in place of real shared memory. The map and each open FakeBlock
 * share ownership of the bytes, so they outlive Remove while a block is held, and the next Open of
 * that name starts a new zeroed one.
 */
#include "platform/shared_memory_fake.h"

namespace platform {
namespace {

class FakeBlock : public SharedMemory {
 public:
  FakeBlock(std::shared_ptr<std::vector<std::uint8_t>> bytes, std::size_t size, bool created)
      : bytes_(std::move(bytes)), size_(size), created_(created) {}
  std::uint8_t* data() override { return bytes_->data(); }
  std::size_t size() const override { return size_; }
  bool created() const override { return created_; }

 private:
  std::shared_ptr<std::vector<std::uint8_t>> bytes_;
  std::size_t size_;
  bool created_;
};

}  // namespace

std::unique_ptr<SharedMemory> FakeSharedMemory::Open(const std::string& name, std::size_t size, std::string* error) {
  std::lock_guard<std::mutex> lock(mu_);
  // The planned failure is used up by one Open and comes before the lookup, so it creates no
  // block.
  if (!fail_.empty()) {
    if (error) *error = fail_;
    fail_.clear();
    return nullptr;
  }
  auto& block = blocks_[name];
  const bool created = block == nullptr;
  if (created) block = std::make_shared<std::vector<std::uint8_t>>();
  if (created) {
    block->resize(size, 0);
  } else if (block->size() < size) {
    if (error) *error = "the block is smaller than asked";
    return nullptr;
  }
  // The size reported is the one asked for: opening a 64-byte block with 16 gives size() 16.
  return std::make_unique<FakeBlock>(block, size, created);
}

bool FakeSharedMemory::Remove(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  return blocks_.erase(name) > 0;
}

}  // namespace platform
