/*
 * Finds the last line that names the archive and takes it apart by spaces: the third piece gives
 * the list name, the last one the CRC. Both entry points, from lines in memory and from a file,
 * end in ParseSortableZipLine, which treats an empty line as not found.
 */
#include "catalogue/build_description.h"

#include "base/stdio_file_ex.h"
#include "catalogue/catalogue_limits.h"
#include "catalogue/language_list.h"
#include "catalogue/song_record.h"

namespace {

constexpr std::u16string_view kSortableLineMark = u"sortable.zip";

// Accepts one to eight hex digits after an optional 0x, since more would not fit 32 bits: 0x1A
// gives 26. On failure *out keeps its value.
bool ParseHex(std::u16string_view text, std::uint32_t* out) {
  if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 8) return false;
  std::uint32_t v = 0;
  for (char16_t c : text) {
    int d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      return false;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  *out = v;
  return true;
}

}  // namespace

bool BuildDescription::usable() const { return found && crc_valid && IsPlainFileName(language_list_name); }

BuildDescription ParseBuildDescription(const std::vector<std::u16string>& lines) {
  std::u16string_view line;
  for (const std::u16string& l : lines) {
    if (l.find(kSortableLineMark) != std::u16string::npos) line = l;
  }
  return ParseSortableZipLine(line);
}

BuildDescription ParseSortableZipLine(std::u16string_view found_line) {
  BuildDescription out;
  if (found_line.empty()) return out;
  out.found = true;
  std::u16string line(song_record::Trim(found_line));
  for (char16_t& c : line) {
    if (c == u'\t') c = u' ';
  }
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t sp = line.find(u' ', start);
    // Each space ends a piece, so two in a row leave an empty piece that still counts towards the
    // third.
    pieces.push_back(line.substr(start, sp == std::u16string::npos ? std::u16string::npos : sp - start));
    if (sp == std::u16string::npos) break;
    start = sp + 1;
  }
  if (pieces.size() > 2) {
    std::u16string name = pieces[2];
    const std::size_t at = name.find(u"language");
    // Only the first occurrence is shortened: language.txt becomes lang.txt.
    if (at != std::u16string::npos) name.replace(at, 8, u"lang");
    out.language_list_name = name;
  }
  const std::size_t last = line.rfind(u' ');
  const std::u16string crc_text = last == std::u16string::npos ? line : line.substr(last + 1);
  out.crc_valid = ParseHex(crc_text, &out.crc);
  return out;
}

BuildDescription ReadBuildDescription(const std::string& path) {
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return {};
  file.SkipLinesLongerThan(kBuildLineMaxUnits);
  std::u16string last;
  std::u16string line;
  while (file.ReadString(line)) {
    // Swapping keeps the line found without copying it; a later match replaces it.
    if (line.find(kSortableLineMark) != std::u16string::npos) last.swap(line);
  }
  return ParseSortableZipLine(last);
}
