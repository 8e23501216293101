/*
 * Simulates shared memory with heap blocks that the provider's name map and the opened handles own
 * jointly. Open finds or creates a block and wraps it in a handle; Resize changes only the live
 * size, which Read and Write check before they copy.
 */
#include "platform/shared_memory_fake.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

class FakeBlock : public SharedMemory {
 public:
  FakeBlock(std::shared_ptr<FakeSharedMemory::Block> block, std::size_t size, bool created)
      : block_(std::move(block)), size_(size), created_(created) {}
  // The vector is never resized after creation, so this pointer stays valid while the handle
  // lives, even after Resize or Remove.
  std::uint8_t* data() override { return block_->bytes.data(); }
  std::size_t size() const override { return size_; }
  bool created() const override { return created_; }
  bool Read(std::size_t offset, void* into, std::size_t length) override {
    // With 64 bytes shrunk to 16 live, reading 16 at offset 8 fails because 24 exceeds 16.
    if (offset + length > block_->live) return false;
    std::memcpy(into, block_->bytes.data() + offset, length);
    return true;
  }
  bool Write(std::size_t offset, const void* from, std::size_t length) override {
    if (offset + length > block_->live) return false;
    std::memcpy(block_->bytes.data() + offset, from, length);
    return true;
  }

 private:
  std::shared_ptr<FakeSharedMemory::Block> block_;
  std::size_t size_;
  bool created_;
};

}  // namespace

std::unique_ptr<SharedMemory> FakeSharedMemory::Open(const std::string& name, std::size_t size, std::string* error) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!fail_.empty()) {
    if (error) *error = fail_;
    // Cleared on use, so one request fails one Open only.
    fail_.clear();
    return nullptr;
  }
  // A new name gets a null pointer here, which is how creation is recognised.
  auto& block = blocks_[name];
  const bool created = block == nullptr;
  if (created) {
    block = std::make_shared<Block>();
    block->bytes.resize(size, 0);
    block->live = size;
  } else if (block->bytes.size() < size) {
    if (error) *error = "the block is smaller than asked";
    return nullptr;
  }
  // As the posix Open grows an object that another program shrank.
  block->live = std::max(block->live, size);
  return std::make_unique<FakeBlock>(block, size, created);
}

void FakeSharedMemory::Resize(const std::string& name, std::size_t size) {
  std::lock_guard<std::mutex> lock(mu_);
  auto found = blocks_.find(name);
  // Capped at the allocated bytes so that copies stay inside the vector: 100 on a 64-byte block
  // gives 64.
  if (found != blocks_.end()) found->second->live = std::min(size, found->second->bytes.size());
}

bool FakeSharedMemory::Remove(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  // Drops just the map's reference. Open handles keep the old bytes, while a later Open of the
  // name starts a new zeroed block.
  return blocks_.erase(name) > 0;
}

}  // namespace platform
