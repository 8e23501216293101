// Makes the two ISO 639 code tables that language_tables.h reads, from the
// JSON files of Debian's iso-codes package (iso_639-2.json, iso_639-3.json),
// so a technician can put them into the data folder.
//
// Of the JSON it reads only what those files hold: one top-level object whose
// array holds objects with the string members alpha_3, bibliographic and name.
// Other members and entries that are not objects are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class LanguageTableFormat {
  kFixedColumns,  // "ISO 639 3-letter codes.txt": code padded to column 15, name
  kCsv,           // "ISO 639-2 codes.txt": "name","code"
};

struct IsoLanguage {
  std::u16string code;           // alpha_3 (the terminology code where there are two)
  std::u16string bibliographic;  // the bibliographic code when it differs, else empty
  std::u16string name;
};

// Parses an iso-codes JSON file. Entries without alpha_3 or name are left out.
// Returns false when the text is not JSON or holds no array of objects at all.
bool ParseIsoCodesJson(std::string_view json, std::vector<IsoLanguage>* out);

// The table text, one line per language and CR LF line ends, as UTF-16.
// Fixed columns: the first word is the code, or "bibliographic/code" when there
// are two, padded with spaces so the name starts at index 15. CSV: one line
// "name","code" per code (two lines when there are two codes).
std::u16string FormatLanguageTable(const std::vector<IsoLanguage>& languages, LanguageTableFormat format);

// Writes the table in the ANSI code page (characters it lacks become '#'),
// replacing path in one step. Returns false on failure.
bool WriteLanguageTable(const std::string& path, const std::vector<IsoLanguage>& languages, LanguageTableFormat format);
