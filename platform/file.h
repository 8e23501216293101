// A handle on one open file, for code that reads or writes a file in pieces
// (the text file reader, the log). Whole-file reads and writes go through Env.
//
// A File is used by one thread at a time. Every call reports failure through its
// return value and leaves the handle usable; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

enum class SeekOrigin { kBegin, kCurrent, kEnd };

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File() = default;  // closes the file

  // Reads up to n bytes into buf. Returns the number read: 0 at the end of the
  // file, -1 on an error.
  virtual std::int64_t Read(void* buf, std::size_t n) = 0;

  // Writes all of data. Returns false when not every byte was written. The
  // posix File gathers small writes in a buffer that reaches the disk at
  // Flush, Seek, Read or close, so an error of a buffered write shows at the
  // next of those (at close it is lost: call Flush to learn of it).
  virtual bool Write(std::string_view data) = 0;

  // Moves the position. Returns the new position from the start, or -1.
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;

  // The current position from the start, or -1.
  virtual std::int64_t Tell() = 0;

  // Pushes written bytes to the operating system. Returns false on an error.
  virtual bool Flush() = 0;
};

// How Env::OpenFile opens a file.
enum class OpenMode {
  kRead,       // existing file, read only
  kWrite,      // create or truncate, write only
  kReadWrite,  // existing file, read and write, position 0
  kAppend,     // create when missing, write at the end
};

}  // namespace platform
