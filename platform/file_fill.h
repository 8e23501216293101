// A new file of a set size whose bytes are filled in place, as memory, and
// become the file at Finish. Where the system can, that memory is the file
// itself (its space reserved on the disk first, then mapped), so a large file
// costs neither a copy nor memory of the program's own; elsewhere it is a
// buffer written out at Finish.
#pragma once

#include <cstddef>
#include <memory>

namespace platform {

class File;

class FileFill {
 public:
  FileFill() = default;
  FileFill(const FileFill&) = delete;
  FileFill& operator=(const FileFill&) = delete;
  // Without Finish the file is left as it stands (the caller removes it).
  virtual ~FileFill() = default;

  // size() bytes to fill; nullptr when size() is 0.
  char* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Ends the file at its first used bytes (at most size()) and closes it.
  // False when the file could not be completed. Call once.
  virtual bool Finish(std::size_t used) = 0;

 protected:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// A buffer in memory, written through file at Finish.
class HeldFileFill final : public FileFill {
 public:
  // nullptr when the memory cannot be had.
  static std::unique_ptr<HeldFileFill> Make(std::unique_ptr<File> file, std::size_t size);
  ~HeldFileFill() override;
  bool Finish(std::size_t used) override;

 private:
  HeldFileFill(std::unique_ptr<File> file, std::unique_ptr<char[]> buffer, std::size_t size);
  std::unique_ptr<File> file_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace platform
