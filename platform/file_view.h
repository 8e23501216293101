// The bytes of a whole file, for reading only, held as long as the view
// lives. Where the system can, the file is mapped rather than copied, so a
// large file costs neither a copy nor fresh memory; a file changed in place
// while mapped may show its new bytes, so views are for files that only this
// program writes (and replaces by renaming), read while nothing writes them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class FileView {
 public:
  FileView() = default;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  virtual ~FileView() = default;

  // The file's bytes; their start is aligned for any scalar type.
  std::string_view bytes() const { return bytes_; }

 protected:
  std::string_view bytes_;
};

// A view of bytes held in memory (a file read whole).
class HeldFileView final : public FileView {
 public:
  explicit HeldFileView(std::string bytes) : held_(std::move(bytes)) { bytes_ = held_; }

 private:
  std::string held_;
};

}  // namespace platform
