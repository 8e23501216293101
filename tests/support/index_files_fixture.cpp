/*
 * Builds playlist input for index tests and turns the resulting files and lists back into vectors
 * of lines that can be compared with ==. Record makes one line and WritePlaylist stores a set of
 * them. ReadIndexFile takes raw bytes from FileBytes, checks the mark and the line ends, and
 * decodes the text. Lines and FileSetLines do the same job for lists in memory.
 */
#include "tests/support/index_files_fixture.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/playlist.h"
#include "platform/env.h"

namespace test_support {

std::u16string Record(int number, const std::u16string& title, const std::u16string& artist, const std::u16string& lang,
                      const std::u16string& album, const std::u16string& file) {
  // Pads to at least six digits: 42 becomes 000042, while a longer number keeps its full length.
  std::string digits = std::to_string(number);
  while (digits.size() < 6) digits.insert(digits.begin(), '0');
  std::u16string out(digits.begin(), digits.end());
  return out + u"|" + title + u"|" + artist + u"|" + file + u"|p|" + album + u"|c|1-pop-1999|lang=" + lang;
}

bool WritePlaylist(const std::string& path, const std::vector<std::u16string>& records) {
  return WritePlaylistFile(path, records);
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  platform::CurrentEnv()->ReadFile(path, &bytes);
  return bytes;
}

std::string Le(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    // Low byte first, so U+4E2D becomes 2D 4E.
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::vector<std::u16string> ReadIndexFile(const std::string& path) {
  const std::string bytes = FileBytes(path);
  std::vector<std::u16string> lines;
  EXPECT_GE(bytes.size(), 2u) << path;
  // The EXPECT above records the failure but does not stop the function, and substr(2) data would
  // be missing, so short files leave here with no lines.
  if (bytes.size() < 2) return lines;
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << path;
  std::u16string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    // The unsigned casts stop a byte of 0x80 or more from sign-extending and setting the other
    // half's bits.
    text.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(u"\r\n", start);
    EXPECT_NE(end, std::u16string::npos) << path << ": line without CR LF";
    if (end == std::u16string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // Stepping past the CR LF means a final one adds no empty line, while a blank line in the
    // middle is kept: "a", CR LF, CR LF gives "a" and "".
    start = end + 2;
  }
  return lines;
}

std::vector<std::u16string> Lines(const LineList& list) {
  std::vector<std::u16string> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.at(i));
  return out;
}

std::vector<std::vector<std::u16string>> FileSetLines(const CCatalogueLists& lists) {
  const LineList* const in_order[] = {
      &lists.index,  &lists.indexJumps,       &lists.title,       &lists.titleJumps, &lists.artistGroups,
      &lists.artist, &lists.artistGroupJumps, &lists.albumGroups, &lists.album,      &lists.albumGroupJumps};
  std::vector<std::vector<std::u16string>> all;
  for (const LineList* list : in_order) all.push_back(Lines(*list));
  return all;
}

}  // namespace test_support
