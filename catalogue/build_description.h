// "build.txt": the player's description of its prebuilt index archive. The
// last line naming sortable.zip gives the language list name and the CRC-32
// of the archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BuildDescription {
  bool found = false;  // a sortable.zip line was there
  std::u16string language_list_name;
  std::uint32_t crc = 0;
  bool crc_valid = false;
  // The fast path can be taken: a CRC, and a language list name that is a
  // plain file name (never a path out of the temp folder).
  bool usable() const;
};

// From the file's lines.
BuildDescription ParseBuildDescription(const std::vector<std::u16string>& lines);
// From the one line that counts (the last one naming sortable.zip).
BuildDescription ParseSortableZipLine(std::u16string_view line);

// From the file, read line by line: only the last sortable.zip line is kept,
// and lines longer than kBuildLineMaxUnits are passed over, so a file of any
// size costs one short line of memory. Not found when it cannot be read.
BuildDescription ReadBuildDescription(const std::string& path);
