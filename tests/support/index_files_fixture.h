// Helpers for tests of the index files: playlists from records, files read
// back as lines, lists as vectors.
#pragma once

#include <string>
#include <vector>

#include "catalogue/catalogue_lists.h"
#include "catalogue/line_list.h"

namespace test_support {

// A record with the given fields: "number|title|artist|file|path|album|ctrl|info|lang=code".
std::u16string Record(int number, const std::u16string& title, const std::u16string& artist = u"A",
                      const std::u16string& lang = u"eng", const std::u16string& album = u"Al",
                      const std::u16string& file = u"f.mp3");

// Writes a UTF-16 playlist of records to path (the client's writer).
bool WritePlaylist(const std::string& path, const std::vector<std::u16string>& records);

// The lines of a UTF-16LE file as the builder writes it; fails the test (and
// returns what could be read) when the file lacks the mark or a CR LF.
std::vector<std::u16string> ReadIndexFile(const std::string& path);

// Raw bytes of a file; empty when missing.
std::string FileBytes(const std::string& path);

std::vector<std::u16string> Lines(const LineList& list);

// The lines of the ten lists a file set holds (every list but main), in the
// order of a counts line.
std::vector<std::vector<std::u16string>> FileSetLines(const CCatalogueLists& lists);

// UTF-16LE bytes of text.
std::string Le(std::u16string_view text);

}  // namespace test_support
