// Reading the index files back: the whole-file reader for record and group
// files, the line reader for jump tables, and the small lookups the language
// switch and the favourites store use.
//
// Files may come from a player's archive, so nothing here trusts a number it
// reads: a count sizes a list ahead of reading only up to what its file can
// hold (one line per UTF-16 unit of a record file, one per byte of a line
// file), and every list ends at its file's last line, however large a counts
// line claims it is.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/line_list.h"

// Splits UTF-16 text into lines: a line ends at CR LF, at LF, or at a CR not
// followed by LF; the terminator is not part of the line. A leading U+FEFF is
// skipped. Text after the last line end is a last line of its own (a file
// whose last line has no line end keeps it). Calls line(text) for each.
void SplitWholeFileLines(std::u16string_view text, const std::function<void(std::u16string_view)>& line);

// The number of entries a list may be given ahead of reading a file of
// file_bytes bytes: wanted, but no more than the file could hold.
std::size_t BoundedRecordListSize(std::int64_t wanted, std::int64_t file_bytes);
std::size_t BoundedLineListSize(std::int64_t wanted, std::int64_t file_bytes);

// Whole-file reader into a list of lines: the list is sized to size (bounded
// by the file) before reading, line i replaces entry i while i is below the
// list's size, further lines are appended, and the list ends at the last line. False when the file cannot be read (the
// list is then left empty).
bool ReadWholeFile(const std::string& path, TextLineList* list, std::int64_t size);

// The same into a record list whose records live in store: a line whose text
// is already in the store refers to it, a new one is added. list's store is
// set to store.
bool ReadWholeFile(const std::string& path, const std::shared_ptr<RecordStore>& store, RecordRefList* list,
                   std::int64_t size);

// Record files read one after another into lists of one store, as
// ReadWholeFile above reads each: the lookup of lines in the store is made
// once for them all, a line is matched against a record by its first units
// and then compared whole. Each file is read whole, and its lines found and
// matched on several threads (work_threads.h). The first file read into an
// empty store becomes the store's text.
class RecordFileReader {
 public:
  explicit RecordFileReader(std::shared_ptr<RecordStore> store);
  ~RecordFileReader();
  RecordFileReader(const RecordFileReader&) = delete;
  RecordFileReader& operator=(const RecordFileReader&) = delete;

  // ReadWholeFile(path, store, list, size).
  bool Read(const std::string& path, RecordRefList* list, std::int64_t size);

 private:
  class Lines;
  class Matcher;
  bool ReadAdopting(const std::string& path, RecordRefList* list, std::int64_t size);
  bool ReadMatching(const std::string& path, RecordRefList* list, std::int64_t size);
  std::shared_ptr<RecordStore> store_;
  std::unique_ptr<Matcher> matcher_;
};

// Line reader (CStdioFileEx, any encoding): sizing and placing as above.
bool ReadLines(const std::string& path, TextLineList* list, std::int64_t size);

// Reads any text file with CStdioFileEx, trims every line and appends the
// non-empty ones.
void ReadTrimmedLines(const std::string& path, std::vector<std::u16string>* list);

// The first line of a counts file whose first three characters, after trimming,
// equal prefix without regard to case (a-z); empty when none or unreadable.
std::u16string FindLanguageCounts(const std::string& counts_path, std::u16string_view prefix);

// The first trimmed, non-empty line of an index file whose fields 1, 2 and 3
// joined with '+' equal key; empty when none or unreadable.
std::u16string FindRecordInIndexFile(const std::string& path, std::u16string_view key);
