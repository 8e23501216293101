/*
 * Packs records of varying length into one buffer, with end offsets for slicing runs back out.
 */
#include "tools/cuepad-playersim/encoded_records.h"

namespace playersim {

void EncodedRecords::Add(std::string_view record_bytes) {
  bytes_.append(record_bytes);
  ends_.push_back(bytes_.size());
}

void EncodedRecords::Clear() {
  bytes_.clear();
  ends_.clear();
}

std::string_view EncodedRecords::Range(std::size_t first, std::size_t end) const {
  // With end at 0, ends_[end - 1] would index out of bounds.
  if (first >= end) return {};
  return std::string_view(bytes_).substr(Begin(first), ends_[end - 1] - Begin(first));
}

}  // namespace playersim
