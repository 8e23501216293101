// The catalogue line the link keeps for a song it receives over the link,
// assembled from the song's list records straight from their bytes in the
// packet (one string per song, no text per field):
//   part 1:  "index|title|artist|lang||album"  (lang up to its first zero unit)
//   part 2 appends "|ctrl|info", and "|lang=" + the line's field 3 when that
//   field has 3 units; ctrl is the control text when it begins with '[',
//   otherwise "[](" control ")".
#pragma once

#include <string>

#include "link/packet_messages.h"

// *line becomes the part-1 line of record.
void MakePart1Line(const Part1RecordBytes& record, std::u16string* line);
// Appends the part-2 fields of record to *line.
void AppendPart2Fields(const Part2RecordBytes& record, std::u16string* line);
