// The catalogue's part-1 or part-2 records as they go on the wire, encoded
// once when the catalogue is loaded: one buffer holding every record's bytes
// one after another, and where each ends. A list reply is then its head and
// one run of these bytes, so answering a request costs a copy, not an
// encoding of every record it carries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace playersim {

class EncodedRecords {
 public:
  // Appends one record's wire bytes.
  void Add(std::string_view record_bytes);
  void Clear();

  std::size_t size() const { return ends_.size(); }
  // Bytes of record i.
  std::size_t RecordSize(std::size_t i) const { return ends_[i] - Begin(i); }
  // The bytes of records [first, end), end <= size().
  std::string_view Range(std::size_t first, std::size_t end) const;

 private:
  std::size_t Begin(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }

  std::string bytes_;
  std::vector<std::size_t> ends_;
};

}  // namespace playersim
