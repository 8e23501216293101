/*
 * Holds a new file's bytes in one heap buffer and writes them through the File it owns in a single
 * Write when Finish is called.
 */
#include "platform/file_fill.h"

#include <new>
#include <string_view>

#include "platform/file.h"

namespace platform {

std::unique_ptr<HeldFileFill> HeldFileFill::Make(std::unique_ptr<File> file, std::size_t size) {
  if (!file) return nullptr;
  std::unique_ptr<char[]> buffer;
  if (size > 0) {
    buffer.reset(new (std::nothrow) char[size]);
    if (!buffer) return nullptr;
  }
  return std::unique_ptr<HeldFileFill>(new HeldFileFill(std::move(file), std::move(buffer), size));
}

HeldFileFill::HeldFileFill(std::unique_ptr<File> file, std::unique_ptr<char[]> buffer, std::size_t size)
    : file_(std::move(file)), buffer_(std::move(buffer)) {
  data_ = buffer_.get();
  size_ = size;
}

HeldFileFill::~HeldFileFill() = default;

bool HeldFileFill::Finish(std::size_t used) {
  if (!file_ || used > size_) return false;
  // With used 0 nothing is written and the flush alone decides. Flushing before the close brings
  // out a buffered write's error, which closing would lose.
  const bool ok = (used == 0 || file_->Write(std::string_view(data_, used))) && file_->Flush();
  file_.reset();
  buffer_.reset();
  data_ = nullptr;
  return ok;
}

}  // namespace platform
