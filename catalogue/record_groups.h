// Artist and album groups: one group line per run of records with the same
// group key in a list sorted by that key, "(count)|name|first position", e.g.
// (12)|Some Artist|340. Building the groups also orders each group's records
// by title.
//
//   artist  key = the artist without its sort prefix, upper-cased (a-z);
//           name = the artist without its sort prefix.
//   album   key = the album key text (the field of the album key code, or its
//           '-' sub-field when the code is 16 or more), upper-cased; name =
//           that text. No sort prefix is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/line_list.h"

enum class GroupKind { kArtist, kAlbum };

// The group name of a record (before upper-casing).
std::u16string_view GroupName(std::u16string_view record, GroupKind kind, int album_key_code);
// The field GroupName looks at (-1 for none) and the name from that field's
// text: GroupName(record, ...) is GroupNameOfField(Field(record,
// GroupNameField(...)), ...).
int GroupNameField(GroupKind kind, int album_key_code);
std::u16string_view GroupNameOfField(std::u16string_view field, GroupKind kind, int album_key_code);

// Walks list (sorted by the group key), appends one group line per group to
// groups and sorts each group of two or more records by title.
void BuildRecordGroups(RecordRefList* list, GroupKind kind, int album_key_code, TextLineList* groups);

std::u16string FormatGroupLine(std::size_t count, std::u16string_view name, std::size_t first);

// A group line taken apart as the pages read it: the count is the decimal
// number that starts at the second character (after '('), the first position
// is field 2 read as a decimal number, the name is field 1. A missing or
// negative number reads as 0; a number too large for 32 bits saturates.
struct GroupLine {
  std::size_t count = 0;
  std::size_t first = 0;
  std::u16string_view name;
};
GroupLine ParseGroupLine(std::u16string_view line);

// A decimal number as the catalogue reads one from text: optional white space,
// an optional sign, digits up to the first non-digit. No digits give 0; the
// value saturates at +-limit.
std::int64_t ParseDecimal(std::u16string_view text, std::int64_t limit = INT32_MAX);
