// Making sortable.zip: the index files a player builds once for all its
// rooms, and its line in build.txt. (Unpacking is unzip_folder.h, reading
// build.txt build_description.h.) Files go through platform::Env.
//
// build.txt: the client takes the last line holding "sortable.zip", trimmed,
// tabs made spaces, split at single spaces: piece 2 is the language list name
// with "language" in place of "lang", the last piece the archive's CRC-32 in
// hexadecimal (optional 0x, either case). A player writes
//   sortable.zip SIZE language_1a2b_1200.txt 0xCRC
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes archive (deflated) from the named files of folder. False on failure.
bool ZipFiles(const std::string& folder, const std::vector<std::string>& names, const std::string& archive);

// The line a player writes (without line end).
std::string FormatSortableZipLine(std::int64_t size, const std::string& language_list_name, std::uint32_t crc);
