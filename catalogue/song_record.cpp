/*
 * Takes song records and their fields apart. Most functions return views into the caller's text,
 * so that text must outlive the result; only UpperAscii, LanguageCode and SplitFields make strings
 * of their own. KeyText turns a sort key code into text: the low four bits pick the field, and
 * FileKeyOf, MemoOf or SubField narrow it where needed. A missing piece gives an empty view, a
 * missing language the constant "eng".
 */
#include "catalogue/song_record.h"

namespace song_record {

namespace {

constexpr int kFieldMask = 15;  // low four bits of a key code
constexpr int kSubFieldShift = 4;
constexpr std::size_t kLanguageCodeUnits = 3;

constexpr bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// The piece number n of text cut at every `sep`; empty when absent.
std::u16string_view Piece(std::u16string_view text, char16_t sep, int n) {
  if (n < 0) return {};
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t next = text.find(sep, start);
    if (next == std::u16string_view::npos) return {};
    // After a trailing separator start equals text.size(); find and substr accept that, so piece 1
    // of "a|" is empty and nothing is thrown.
    start = next + 1;
  }
  const std::size_t end = text.find(sep, start);
  return text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
}

}  // namespace

std::u16string_view Field(std::u16string_view record, int n) { return Piece(record, kSeparator, n); }

std::u16string_view SubField(std::u16string_view text, int sub) { return Piece(text, u'-', sub); }

std::u16string_view MemoOf(std::u16string_view ctrl) {
  const std::size_t open = ctrl.find(u'(');
  if (open == std::u16string_view::npos) return {};
  std::u16string_view rest = ctrl.substr(open + 1);
  const std::size_t next_open = rest.find(u'(');
  // Cutting at the second '(' comes before the search for ')', so "(a(b)" has no memo: only "a" is
  // left to search.
  if (next_open != std::u16string_view::npos) rest = rest.substr(0, next_open);
  const std::size_t close = rest.find(u')');
  if (close == std::u16string_view::npos) return {};
  return rest.substr(0, close);
}

std::u16string_view FileKeyOf(std::u16string_view file) {
  std::size_t cut = file.find(u';');
  if (cut != std::u16string_view::npos) file = file.substr(0, cut);
  // The first '.' counts, not the last: "12.v2.mp3;x" gives "12".
  cut = file.find(u'.');
  if (cut != std::u16string_view::npos) file = file.substr(0, cut);
  return file;
}

std::u16string_view KeyText(std::u16string_view record, int key_code) {
  // A negative key code names no field.
  if (key_code < 0) return {};
  const int field = key_code & kFieldMask;
  switch (field) {
    case kFile:
      return FileKeyOf(Field(record, kFile));
    case kCtrl:
      return MemoOf(Field(record, kCtrl));
    case kInfo:
      // Key code 23 is 16 + 7, so field 7 and sub-field 1; 39 is 32 + 7, sub-field 2; plain 7 is
      // sub-field 0.
      return SubField(Field(record, kInfo), key_code >> kSubFieldShift);
    case kLang: {
      // The language field's key is the code itself, not "lang=xxx".
      const std::size_t at = record.find(kLangPrefix);
      // The prefix is looked for in the whole record rather than in field 8, so records with fewer
      // fields work too. A "lang=" with nothing after it gives an empty code, not the default.
      if (at == std::u16string_view::npos) return kDefaultLanguage;
      return Trim(record.substr(at + kLangPrefix.size(), kLanguageCodeUnits));
    }
    default:
      return Field(record, field);
  }
}

std::u16string_view StripSortPrefix(std::u16string_view value) {
  if (value.empty() || value.front() != u'<') return value;
  const std::size_t close = value.find(u'>');
  if (close == std::u16string_view::npos) return value;
  return Trim(value.substr(close + 1));
}

std::u16string LanguageCode(std::u16string_view record, bool map_aliases) {
  const std::u16string_view code = KeyText(record, kKeyLanguage);
  if (map_aliases) {
    if (code == u"zho") return u"chi";
    if (code == u"fre") return u"fra";
  }
  return std::u16string(code);
}

std::u16string_view LanguageRest(std::u16string_view record) {
  const std::size_t at = record.find(kLangPrefix);
  if (at == std::u16string_view::npos) return kDefaultLanguage;
  return Trim(record.substr(at + kLangPrefix.size()));
}

std::u16string UpperAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
  }
  return out;
}

std::u16string_view Trim(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::vector<std::u16string> SplitFields(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    // The piece is added before the end test, so the last piece is kept and an empty text gives
    // one empty piece.
    out.emplace_back(text.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start));
    if (at == std::u16string_view::npos) return out;
    start = at + 1;
  }
}

}  // namespace song_record
