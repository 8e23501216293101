// The language list of a catalogue: one line per language, the code, '|' and
// the number of records ("eng|2"), in order of first appearance, every code
// once. Codes are the three characters after "lang=" (trimmed; "eng" without
// one) with "zho" counted as "chi" and "fre" as "fra".
//
// A full build saves the list as "lang_%x_%d.txt" (the zip CRC-32 of the
// player's playlist file in lower-case hex, the player's song total); the
// player names the same file in build.txt so that a client can skip sorting.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/line_list.h"

// Appends the language list of records (in their order) to out, from each
// record's code, mapped (MappedLanguageCodes).
void MakeLanguageListFromCodes(std::span<const std::u16string_view> codes, TextLineList* out);

// Each record's mapped code, as a view into the record (or a constant),
// found on several threads.
std::vector<std::u16string_view> MappedLanguageCodes(const LineList& records);

// The code of a language list line (its field 0).
std::u16string_view LanguageLineCode(std::u16string_view line);
// The songs a language list line counts (its field 1, decimal); -1 when the
// field is not a number.
long long LanguageLineSongs(std::u16string_view line);

// "lang_%x_%d.txt".
std::string LanguageListFileName(std::uint32_t crc, long long song_total);

// The zip CRC-32 of a file's bytes; 0 when it cannot be read.
std::uint32_t ZipCrc32OfFile(const std::string& path);

// Whether text may stand as a file name, or as the start of one, inside a
// folder: not empty, no '/', '\' or control character, not "." or "..". Names
// that come from a playlist or a player's archive are checked with it before
// they are joined to the temp folder.
bool IsPlainFileName(std::u16string_view text);
bool IsPlainFileName(std::string_view text);
