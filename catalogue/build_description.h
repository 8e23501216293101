// "build.txt": the player's description of its prebuilt index archive. The
// last line naming sortable.zip gives the language list name and the CRC-32
// of the archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BuildDescription {
  bool found = false;  // a sortable.zip line was there
  std::u16string language_list_name;
  std::uint32_t crc = 0;
  bool crc_valid = false;
};

// From the file's lines.
BuildDescription ParseBuildDescription(const std::vector<std::u16string>& lines);

// From the file; not found when it cannot be read.
BuildDescription ReadBuildDescription(const std::string& path);
