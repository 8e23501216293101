// Jump tables: the lines of a position, '|' and a label that the letter buttons
// of the list panel step through.
//
// Index mode (a whole list of n entries): every step-th position from 0, the
// step growing with n (10 up to 100 entries, 20 up to 500, 50 up to 1000, 100
// up to 5000, 500 up to 10000, 1000 above), labelled with the song number, or
// with the entry's key text when the index key code is not 0.
//
// Initials mode (a list, or a slice of count entries from first): field 1 of
// each entry (a record's title, a group line's name) without its sort prefix,
// first character upper-cased (a-z only); a character below 'A' (digits,
// space, punctuation, an empty title) becomes '0'. A line is written wherever
// the initial changes, with the position counted from first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalogue/line_list.h"

enum class JumpTableMode { kIndex, kInitials };

// Step of an index-mode table over n entries.
std::size_t IndexJumpStep(std::size_t n);

// The initial of a title or group name (field 1 already taken).
char16_t JumpInitial(std::u16string_view field1);

// Appends the jump lines to target. Index mode ignores first and count and
// covers the whole list. count is cut to what the list holds from first.
void BuildJumpTable(const LineList& list, JumpTableMode mode, std::size_t first, std::size_t count, int index_key_code,
                    TextLineList* target);

// "position|label".
std::u16string JumpLine(std::size_t position, std::u16string_view label);
