// The song record: one UTF-16 line whose fields are separated by '|':
// index|title|artist|file|path|album|ctrl|info|lang=xxx[|phonetic]
// Records are taken apart by field position wherever a field is needed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace song_record {

enum Field : int {
  kIndex = 0,
  kTitle = 1,
  kArtist = 2,
  kFile = 3,
  kPath = 4,
  kAlbum = 5,
  kCtrl = 6,
  kInfo = 7,
  kLang = 8,
  kPhonetic = 9,
};

// Sort key codes in use: field in the low four bits, info sub-field above.
enum KeyCode : int {
  kKeyNumber = 0,
  kKeyTitle = 1,
  kKeyArtist = 2,
  kKeyFile = 3,
  kKeyAlbum = 5,
  kKeyMemo = 6,
  kKeyTrack = 7,
  kKeyLanguage = 8,
  kKeyGenre = 23,
  kKeyYear = 39,
};

inline constexpr char16_t kSeparator = u'|';
inline constexpr std::u16string_view kLangPrefix = u"lang=";
inline constexpr std::u16string_view kDefaultLanguage = u"eng";

// The n-th '|'-separated field; empty when absent. A view into record.
std::u16string_view Field(std::u16string_view record, int n);

// The `sub`-th '-'-separated piece of text; empty when absent.
std::u16string_view SubField(std::u16string_view text, int sub);

// Key text of a record for a key code (file before ';' and '.', the memo in
// ctrl's parentheses, info sub-fields, else the whole field).
std::u16string_view KeyText(std::u16string_view record, int key_code);

// The memo of a ctrl field: after the first '(' up to the next '(' or the end,
// cut before its first ')'; empty when there is none.
std::u16string_view MemoOf(std::u16string_view ctrl);

// The file key: up to the first ';', then up to the first '.'.
std::u16string_view FileKeyOf(std::u16string_view file);

// The title or artist without its sort prefix "<n>": the text after the first
// '>' trimmed of white space, when the value begins with '<' and holds a '>'.
std::u16string_view StripSortPrefix(std::u16string_view value);

// Language code: the three characters after the first "lang=", trimmed; "eng"
// when there is none. With map_aliases, "zho" gives "chi" and "fre" "fra".
std::u16string LanguageCode(std::u16string_view record, bool map_aliases);

// The whole rest of the record after the first "lang=" (trimmed), or "eng".
std::u16string_view LanguageRest(std::u16string_view record);

// ASCII-only upper-casing (a-z), as every comparison of the catalogue uses.
std::u16string UpperAscii(std::u16string_view text);

// White space trimming as the catalogue uses it (space, tab, CR, LF, VT, FF).
std::u16string_view Trim(std::u16string_view text);

// The pieces of text between the separators, in order; n separators give n + 1
// pieces (empty ones included).
std::vector<std::u16string> SplitFields(std::u16string_view text, char16_t separator);

}  // namespace song_record
