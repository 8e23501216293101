/*
 * Splits a record list, already sorted by artist or album key, into runs of equal keys and
 * describes each run as one text line; it also takes such a line apart again. GroupName cuts the
 * name out of a record, BuildRecordGroups compares neighbouring names, and FormatGroupLine writes
 * count, name and start position, which ParseGroupLine reads back. Only neighbours are compared,
 * so a list not sorted by the key gives several lines for one name.
 */
#include "catalogue/record_groups.h"

#include <vector>

#include "catalogue/song_record.h"

namespace {

// An album key code keeps the field number in its low four bits and a sub-field number above them:
// 22 means field 6 (22 & 15), sub-field 1 (22 >> 4).
constexpr int kFieldMask = 15;
constexpr int kSubFieldShift = 4;

std::u16string AppendDecimal(std::u16string out, std::size_t value) {
  const std::string digits = std::to_string(value);
  out.append(digits.begin(), digits.end());
  return out;
}

constexpr char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Only a to z are folded, so names that differ in the case of an accented letter stay different
// groups.
bool EqualUpperAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

}  // namespace

int GroupNameField(GroupKind kind, int album_key_code) {
  if (kind == GroupKind::kArtist) return song_record::kArtist;
  return album_key_code < 0 ? -1 : (album_key_code & kFieldMask);
}

std::u16string_view GroupNameOfField(std::u16string_view field, GroupKind kind, int album_key_code) {
  if (kind == GroupKind::kArtist) return song_record::StripSortPrefix(field);
  if (album_key_code < 0) return {};
  if (album_key_code > kFieldMask) return song_record::SubField(field, album_key_code >> kSubFieldShift);
  return field;
}

std::u16string_view GroupName(std::u16string_view record, GroupKind kind, int album_key_code) {
  const int field = GroupNameField(kind, album_key_code);
  if (field < 0) return {};
  return GroupNameOfField(song_record::Field(record, field), kind, album_key_code);
}

std::u16string FormatGroupLine(std::size_t count, std::u16string_view name, std::size_t first) {
  std::u16string line = AppendDecimal(u"(", count);
  line += u")|";
  line.append(name);
  line.push_back(song_record::kSeparator);
  return AppendDecimal(std::move(line), first);
}

void BuildRecordGroups(RecordRefList* list, GroupKind kind, int album_key_code, TextLineList* groups) {
  const std::size_t n = list->size();
  std::vector<std::size_t> starts;
  std::u16string_view previous_key;
  for (std::size_t i = 0; i < n; ++i) {
    const std::u16string_view key = GroupName(list->at(i), kind, album_key_code);
    if (i == 0 || !EqualUpperAscii(key, previous_key)) starts.push_back(i);
    previous_key = key;
  }
  // The lines are made before the title sort below, because that sort may put another record first
  // in the run, perhaps with the name in other letter case.
  for (std::size_t g = 0; g < starts.size(); ++g) {
    const std::size_t first = starts[g];
    // The last run has no successor and ends at n: starts 0 and 3 with n = 5 give counts 3 and 2.
    const std::size_t count = (g + 1 < starts.size() ? starts[g + 1] : n) - first;
    groups->Add(FormatGroupLine(count, GroupName(list->at(first), kind, album_key_code), first));
  }
  for (std::size_t g = 0; g < starts.size(); ++g) {
    const std::size_t first = starts[g];
    const std::size_t count = (g + 1 < starts.size() ? starts[g + 1] : n) - first;
    if (count >= 2) list->SortRange(first, count, song_record::kKeyTitle, true);
  }
}

std::int64_t ParseDecimal(std::u16string_view text, std::int64_t limit) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Testing after each digit keeps value below the limit before the next multiplication; with
    // the default limit, value * 10 + 9 then fits easily in 64 bits.
    if (value >= limit) {
      value = limit;
      break;
    }
  }
  return negative ? -value : value;
}

GroupLine ParseGroupLine(std::u16string_view line) {
  GroupLine out;
  // For "(12)|Some Artist|340" the parse starts at "12)" and stops at the bracket, giving 12. The
  // name below is a view, so the line's text must outlive the result.
  const std::int64_t count = line.size() > 1 ? ParseDecimal(line.substr(1)) : 0;
  const std::int64_t first = ParseDecimal(song_record::Field(line, 2));
  out.count = count > 0 ? static_cast<std::size_t>(count) : 0;
  out.first = first > 0 ? static_cast<std::size_t>(first) : 0;
  out.name = song_record::Field(line, 1);
  return out;
}
