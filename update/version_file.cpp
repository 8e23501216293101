/*
 * Both readers share ReadVersionLine, which opens the file, trims each line and stops at the first
 * one the given match function accepts; only the match rule differs between stick and player.
 */
#include "update/version_file.h"

#include "base/stdio_file_ex.h"
#include "catalogue/song_record.h"

namespace {

std::u16string AfterFirstColon(std::u16string_view line) {
  const std::size_t colon = line.find(u':');
  return std::u16string(song_record::Trim(line.substr(colon + 1)));
}

template <typename Match>
std::u16string ReadVersionLine(const std::string& path, Match match) {
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead)) return {};
  std::u16string line;
  while (file.ReadString(line)) {
    std::u16string found;
    // The first match ends the reading even when its version text is empty.
    if (match(song_record::Trim(line), &found)) return found;
  }
  return {};
}

}  // namespace

std::u16string ReadStickVersionFile(const std::string& path) {
  return ReadVersionLine(path, [](std::u16string_view line, std::u16string* version) {
    if (line.find(u"Cuepad :") == std::u16string_view::npos) return false;
    *version = AfterFirstColon(line);
    return true;
  });
}

std::u16string ReadPlayerVersionFile(const std::string& path) {
  return ReadVersionLine(path, [](std::u16string_view trimmed, std::u16string* version) {
    if (trimmed.empty() || trimmed[0] == u';') return false;
    std::u16string line(trimmed);
    for (char16_t& c : line) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    if (line.find(u"cuepad :") == std::u16string::npos && line.find(u"cuepad:") == std::u16string::npos) return false;
    *version = AfterFirstColon(line);
    return true;
  });
}
