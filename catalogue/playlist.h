// The playlist file: the player's catalogue as text, one song per line, and
// the client's own copy of it, "serverlist.txt" in the data folder.
//
// Reading turns each line into a song record (song_record.h) or skips it;
// section lines "#xxx" give the records after them a language. Writing puts
// the two header comment lines first and one record per line after them, as
// UTF-16LE with a byte-order mark and CR LF line ends.
//
// Song numbers. The number at the start of a line is optional white space, an
// optional sign and decimal digits; a line without leading digits gives 0. The
// record stores it as six zero-padded digits; a number with more digits keeps
// all of them. So that no digit run can overflow:
//   - the digits are copied as text (leading zeros dropped, then padded to six),
//     never through a fixed-width integer, so "0000012" gives 000012 and a run
//     of thirty digits stays thirty digits;
//   - the numeric value (for the highest song number) saturates at
//     kMaxSongNumber;
//   - a negative number is formatted the way a "%06d" format would write it:
//     "-" and the digits, zero-padded to six characters in all ("-12" gives
//     -00012); its numeric value is negative and so never raises the highest
//     song number. "-0" gives 000000.
//
// Inside a language section a record whose "lang=" has fewer than three
// characters after it at the end of the line is padded: the characters that
// are there are replaced by the section's code, so the record carries the
// full code and nothing is written past the line.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class PlaylistLineKind { kComment, kSection, kSkip, kRecord };

struct PlaylistLine {
  PlaylistLineKind kind = PlaylistLineKind::kSkip;
  // kSection: the three-character language code. kRecord: the song record.
  std::u16string text;
  // kRecord: the song number (saturated, see above); 0 otherwise.
  std::int64_t song_number = 0;
};

// The highest song number reported for a catalogue is never below this.
inline constexpr std::int64_t kMinHighestSongNumber = 99999;
inline constexpr std::int64_t kMaxSongNumber = INT64_MAX;
// Digits of the zero-padded song number field.
inline constexpr std::size_t kSongNumberDigits = 6;
// Fields 1 to 7 exist before the "lang=" field that a section adds.
inline constexpr int kFieldsBeforeLang = 7;
// Characters of a language code after "lang=" and after '#'.
inline constexpr std::size_t kLanguageCodeLength = 3;

// The name of the client's copy of the playlist in the data folder.
inline constexpr std::string_view kServerListFileName = "serverlist.txt";
// The name under which the player serves its playlist.
inline constexpr std::string_view kPlayerPlaylistFileName = "zemtplaylist.txt";
// The two header lines written before the records (without line ends).
inline constexpr std::u16string_view kPlaylistHeaderLine =
    u";header : playlist, format(|) : index,title,artist,file,path,album,ctrl,info";
inline constexpr std::u16string_view kPlaylistHeaderLine2 = u";";

// Classifies one line (without its line end) and, for a record, builds it.
// current_lang is the code of the last section line seen, empty before any.
PlaylistLine ParsePlaylistLine(std::u16string_view line, std::u16string_view current_lang);
// The same into *out, whose text keeps its room from line to line.
void ParsePlaylistLineInto(std::u16string_view line, std::u16string_view current_lang, PlaylistLine* out);

struct PlaylistContents {
  std::vector<std::u16string> records;  // in file order
  std::int64_t highest_song_number = kMinHighestSongNumber;
};

// Reads a playlist file through CStdioFileEx (UTF-16LE, UTF-8 or ANSI by its
// byte-order mark). Fills *out, which is cleared first. Returns false when the
// file cannot be opened; *out is then the empty catalogue (no records, highest
// song number kMinHighestSongNumber).
bool ReadPlaylistFile(const std::string& path, PlaylistContents* out);

// The same, each record handed to record(text) in file order (the view is
// valid during the call only), the highest song number into *highest.
bool ReadPlaylistRecords(const std::string& path, const std::function<void(std::u16string_view)>& record,
                         std::int64_t* highest);

// Writes the header lines and the records to path as UTF-16LE with a
// byte-order mark and CR LF after every line. The file is replaced in one step
// (temporary file, then rename): on failure the old file is left as it was.
// Returns false on failure.
bool WritePlaylistFile(const std::string& path, std::span<const std::u16string> records);
// The same file from records that are not needed afterwards: each is freed
// once its bytes are made, so the records and the file's bytes are not both
// held whole; *records is left empty.
bool WritePlaylistFileReleasing(const std::string& path, std::vector<std::u16string>* records);
// The same, and when path cannot be written (a folder in its place, a full
// disk) the same bytes go to each of `fallbacks` in turn, so that records
// already freed are not lost. Returns the file that holds them: path, one of
// the fallbacks, or empty when none could be written.
std::string WritePlaylistFileReleasing(const std::string& path, std::vector<std::u16string>* records,
                                       const std::vector<std::string>& fallbacks);
