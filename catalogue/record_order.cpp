#include "catalogue/record_order.h"

#include <algorithm>

#include "catalogue/song_record.h"

namespace {

constexpr int kFieldCount = 16;  // low four bits of a key code
constexpr char16_t kPrefixOpen = u'<';
constexpr char16_t kByteOrderMark = 0xFEFF;
// Prefix numbers saturate here, far above any real one, so that a long digit
// run can neither overflow nor wrap into a small number.
constexpr std::uint64_t kMaxPrefixNumber = 1000000000000000000ull;
constexpr std::size_t kHeadUnits = 4;  // UTF-16 units packed into RecordSortKey::head

std::uint64_t LeadingNumber(std::u16string_view text) {
  std::uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
    if (value >= kMaxPrefixNumber) return kMaxPrefixNumber;
  }
  return value;
}

constexpr char16_t UpperAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

int CompareOrdinal(std::u16string_view a, std::u16string_view b, bool fold_case) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char16_t ca = a[i];
    char16_t cb = b[i];
    if (ca == cb) continue;
    if (fold_case) {
      ca = UpperAscii(ca);
      cb = UpperAscii(cb);
      if (ca == cb) continue;
    }
    return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool FoldsCase(int field) {
  return field == song_record::kTitle || field == song_record::kArtist || field == song_record::kAlbum;
}

}  // namespace

RecordSortKey MakeRecordSortKey(std::u16string_view record, int key_code) {
  const int field = key_code % kFieldCount;  // negative codes name no field
  return MakeRecordSortKey(
      record, field == song_record::kLang ? std::u16string_view() : song_record::Field(record, field), key_code);
}

RecordSortKey MakeRecordSortKey(std::u16string_view record, std::u16string_view field_value, int key_code) {
  using namespace song_record;
  RecordSortKey key;
  const int field = key_code % kFieldCount;  // negative codes name no field
  const int sub = key_code / kFieldCount;
  std::u16string_view value = field == kLang ? std::u16string_view() : field_value;
  switch (field) {
    case kTitle:
    case kArtist:
      key.has_prefix = !value.empty() && value.front() == kPrefixOpen;
      if (key.has_prefix) key.prefix_number = LeadingNumber(value.substr(1));
      value = StripSortPrefix(value);
      break;
    case kFile:
      value = FileKeyOf(value);
      break;
    case kCtrl:
      value = MemoOf(value);
      break;
    case kInfo:
      value = SubField(value, sub);
      break;
    case kLang:
      value = LanguageRest(record);
      break;
    default:
      break;
  }
  if (!value.empty() && value.front() == kByteOrderMark) value.remove_prefix(1);
  key.text = value;
  // The first units packed high to low, missing ones as 0: heads that differ
  // order their texts as the full comparison would; equal heads decide nothing.
  const bool fold = FoldsCase(field);
  for (std::size_t i = 0; i < kHeadUnits; ++i) {
    const char16_t c = i < value.size() ? (fold ? UpperAscii(value[i]) : value[i]) : char16_t{0};
    key.head = (key.head << 16) | c;
  }
  return key;
}

int CompareSortKeys(const RecordSortKey& a, const RecordSortKey& b, int key_code, bool ascending) {
  const int field = key_code % kFieldCount;
  int result;
  if (a.has_prefix && b.has_prefix) {
    result = a.prefix_number == b.prefix_number ? 0 : (a.prefix_number < b.prefix_number ? -1 : 1);
  } else if (a.head != b.head) {
    result = a.head < b.head ? -1 : 1;
  } else {
    result = CompareOrdinal(a.text, b.text, FoldsCase(field));
  }
  return ascending ? result : -result;
}

int CompareSortKeyTexts(const RecordSortKey& a, const RecordSortKey& b, int key_code) {
  if (a.head != b.head) return a.head < b.head ? -1 : 1;
  return CompareOrdinal(a.text, b.text, FoldsCase(key_code % kFieldCount));
}

int CompareRecords(std::u16string_view a, std::u16string_view b, int key_code, bool ascending) {
  return CompareSortKeys(MakeRecordSortKey(a, key_code), MakeRecordSortKey(b, key_code), key_code, ascending);
}

std::vector<std::size_t> SortedOrder(const std::vector<RecordSortKey>& keys, int key_code, bool ascending) {
  // The keys themselves are sorted, not positions into them, so that the merge
  // passes read memory in order.
  struct Entry {
    RecordSortKey key;
    std::size_t position;
  };
  std::vector<Entry> entries;
  entries.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) entries.push_back({keys[i], i});
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
    return CompareSortKeys(x.key, y.key, key_code, ascending) < 0;
  });
  std::vector<std::size_t> order;
  order.reserve(entries.size());
  for (const Entry& e : entries) order.push_back(e.position);
  return order;
}
