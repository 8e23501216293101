// The ISO 639 code tables that give language codes their display names in the
// language picker. Two tables may lie in the data folder; neither is created by
// the client. When neither is there, callers show the codes themselves.
//
//   "ISO 639 3-letter codes.txt"  fixed columns: a line (trimmed) longer than 15
//       characters whose first word (up to the first space) contains the code
//       names the language from index 15 to the end of the line.
//   "ISO 639-2 codes.txt"  comma-separated values in double quotes: field 1 is
//       the code, field 0 the name, cut before its first ';'. A comma inside a
//       double-quoted field belongs to the field ("English, Old (ca. 450-1100)").
//
// The format follows the file name: a name containing " 3-letter" is read in
// the fixed-column format, any other as comma-separated. Both are 8-bit text
// (the ANSI code page, or UTF-8 after its byte-order mark).
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kFixedColumnTableName = "ISO 639 3-letter codes.txt";
inline constexpr std::string_view kCsvTableName = "ISO 639-2 codes.txt";
// What in a table's file name selects the fixed-column format.
inline constexpr std::string_view kFixedColumnNameMark = " 3-letter";
// Index of the first character of the name in a fixed-column line.
inline constexpr std::size_t kFixedColumnNameStart = 15;

// The display name of code from the table at table_path: the code itself when
// the table cannot be opened or has no line for it. The first matching line
// wins.
std::u16string LanguageName(const std::string& table_path, std::u16string_view code);

// The fixed-column table in data_folder when that file exists, otherwise the
// path of the comma-separated one (which need not exist).
std::string LanguageTablePath(const std::string& data_folder);

// The same in the client's data folder (shell/folders.h).
std::string LanguageTablePath();
