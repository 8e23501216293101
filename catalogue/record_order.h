// The song-record ordering: how two records compare under a sort key code
// (field number in the low four bits, info sub-field above them).
//
// The value compared is taken from the field and transformed by field:
//   1 title, 2 artist  when both raw values begin with '<', the numbers after
//                      the '<' decide alone (leading decimal digits, 0 when
//                      none; <2>Zebra before <10>Apple). Otherwise the sort
//                      prefix is dropped and letters a-z are upper-cased.
//   3 file             before the first ';', then before the first '.';
//                      letter case kept (Song.mp3;7 equals Song.wma).
//   5 album            upper-cased (a-z only).
//   6 ctrl             the memo in its parentheses.
//   7 info             the '-'-separated sub-field key_code / 16.
//   8 lang             the whole rest of the record after "lang=", trimmed;
//                      "eng" for a record without "lang=".
//   other fields       unchanged.
// A value that then begins with U+FEFF loses it, and the values compare code
// unit by code unit. Descending order negates every result, the numeric one
// included.
//
// This is NOT a strict weak ordering: the prefix rule and the text rule can
// form cycles (<2>Zebra < <10>Apple < Banana < <2>Zebra). std::sort may step
// outside the range with such a comparison, so sort with std::stable_sort or
// with SortedRecordOrder below, whose results are deterministic and whose
// accesses always stay inside the range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

// < 0 when a sorts before b, 0 when they compare equal, > 0 after.
int CompareRecords(std::u16string_view a, std::u16string_view b, int key_code, bool ascending);

// The comparison as a "less" for std::stable_sort over views (or over
// indices, through a lambda that looks the records up).
struct RecordLess {
  int key_code = 0;
  bool ascending = true;
  bool operator()(std::u16string_view a, std::u16string_view b) const {
    return CompareRecords(a, b, key_code, ascending) < 0;
  }
};

// The part of one record the ordering looks at, found once per record so
// that a sort does not take records apart on every comparison. Views into
// the record: the record must outlive its key.
struct RecordSortKey {
  std::u16string_view text;         // transformed value, case not yet folded
  std::uint64_t head = 0;           // its first four units (folded), for a quick first look
  std::uint64_t prefix_number = 0;  // titles and artists: the number after '<'
  bool has_prefix = false;          // titles and artists: raw value begins with '<'
};

RecordSortKey MakeRecordSortKey(std::u16string_view record, int key_code);
// The same, with the record's field of key_code (song_record::Field of its
// low four bits) already cut out; field_value is not looked at for "lang".
RecordSortKey MakeRecordSortKey(std::u16string_view record, std::u16string_view field_value, int key_code);
int CompareSortKeys(const RecordSortKey& a, const RecordSortKey& b, int key_code, bool ascending);
// The text part of that comparison alone (ascending), which decides whenever
// the two are not both prefixed: a total order of the transformed values, so
// that values can be ranked once and compared by rank.
int CompareSortKeyTexts(const RecordSortKey& a, const RecordSortKey& b, int key_code);

// Positions 0 .. keys.size()-1 in sorted order (stable merge sort).
std::vector<std::size_t> SortedOrder(const std::vector<RecordSortKey>& keys, int key_code, bool ascending);

// Positions into records (any range of things convertible to
// std::u16string_view) in sorted order.
template <typename Range>
std::vector<std::size_t> SortedRecordOrder(const Range& records, int key_code, bool ascending) {
  std::vector<RecordSortKey> keys;
  keys.reserve(static_cast<std::size_t>(std::size(records)));
  for (const auto& record : records) keys.push_back(MakeRecordSortKey(record, key_code));
  return SortedOrder(keys, key_code, ascending);
}
