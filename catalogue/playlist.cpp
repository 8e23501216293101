#include "catalogue/playlist.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "base/log.h"
#include "base/stdio_file_ex.h"
#include "catalogue/catalogue_limits.h"
#include "catalogue/song_record.h"
#include "platform/env.h"

namespace {

// The white space that song_record::Trim removes.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view TrimLeft(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return text.substr(i);
}

struct SongNumber {
  std::u16string text;  // the formatted field 0
  std::int64_t value = 0;
};

// Optional white space, an optional sign, decimal digits. See playlist.h for
// how long and negative numbers come out.
SongNumber ParseSongNumber(std::u16string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsSpace(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == u'+' || line[i] == u'-')) {
    negative = line[i] == u'-';
    ++i;
  }
  std::size_t first = i;
  while (i < line.size() && IsDigit(line[i])) ++i;
  std::u16string_view digits = line.substr(first, i - first);
  while (!digits.empty() && digits.front() == u'0') digits.remove_prefix(1);

  SongNumber number;
  constexpr std::int64_t kLimit = kMaxSongNumber;
  for (char16_t c : digits) {
    int d = c - u'0';
    if (number.value > (kLimit - d) / 10) {
      number.value = kLimit;
      break;
    }
    number.value = number.value * 10 + d;
  }
  if (digits.empty()) negative = false;  // "-0" and "-" are plain 0
  std::size_t width = kSongNumberDigits - (negative ? 1 : 0);
  if (negative) {
    number.text = u"-";
    number.value = -number.value;
  }
  if (digits.size() < width) number.text.append(width - digits.size(), u'0');
  number.text.append(digits);
  return number;
}

// Gives the record the section's language: overwrite the code after the first
// "lang=", or add fields up to field 7 and a "lang=" field.
void ApplySectionLanguage(std::u16string* rest, std::u16string_view lang) {
  std::size_t at = rest->find(song_record::kLangPrefix);
  if (at != std::u16string::npos) {
    std::size_t code_at = at + song_record::kLangPrefix.size();
    // At the end of the line fewer than three characters may follow: the
    // record is padded to the full code rather than written past its end.
    std::size_t replaced = std::min(kLanguageCodeLength, rest->size() - code_at);
    rest->replace(code_at, replaced, lang);
    return;
  }
  auto bars = std::count(rest->begin(), rest->end(), song_record::kSeparator);
  if (bars < kFieldsBeforeLang) rest->append(kFieldsBeforeLang - bars, song_record::kSeparator);
  rest->push_back(song_record::kSeparator);
  rest->append(song_record::kLangPrefix);
  rest->append(lang);
}

// The units of text as UTF-16LE at *at, which moves past them: the file's
// bytes are sized once and filled in place (a byte at a time would cost more
// than the rest of the save).
void PutUtf16Le(char** at, std::u16string_view text) {
  if (text.empty()) return;  // an empty view may hold no pointer at all
  char* out = *at;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
  } else {
    for (std::size_t i = 0; i < text.size(); ++i) {
      out[2 * i] = static_cast<char>(text[i] & 0xFF);
      out[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
  }
  *at = out + text.size() * sizeof(char16_t);
}

}  // namespace

PlaylistLine ParsePlaylistLine(std::u16string_view raw, std::u16string_view current_lang) {
  PlaylistLine result;
  ParsePlaylistLineInto(raw, current_lang, &result);
  return result;
}

void ParsePlaylistLineInto(std::u16string_view raw, std::u16string_view current_lang, PlaylistLine* result) {
  result->kind = PlaylistLineKind::kSkip;
  result->song_number = 0;
  result->text.clear();
  std::u16string_view line = TrimLeft(raw);
  if (!line.empty() && line.front() == u';') {
    result->kind = PlaylistLineKind::kComment;
    return;
  }
  if (!line.empty() && line.front() == u'#') {
    std::u16string_view code = song_record::Trim(line.substr(1));
    if (code.size() == kLanguageCodeLength) {
      result->kind = PlaylistLineKind::kSection;
      result->text.assign(code);
      return;
    }
  }
  std::size_t bar = line.find(song_record::kSeparator);
  if (line.size() < 4 || bar == std::u16string_view::npos) return;
  SongNumber number = ParseSongNumber(line);
  result->kind = PlaylistLineKind::kRecord;
  result->song_number = number.value;
  result->text.assign(number.text);
  result->text.append(line.substr(bar));
  // The number holds neither '|' nor "lang=": the language goes into the
  // fields after it as it would into the rest alone.
  if (!current_lang.empty()) ApplySectionLanguage(&result->text, current_lang);
}

bool ReadPlaylistRecords(const std::string& path, const std::function<void(std::u16string_view)>& record,
                         std::int64_t* highest) {
  *highest = kMinHighestSongNumber;
  CStdioFileEx file;
  if (!file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return false;
  const int max_units = LimitSetting(settings::kRecordLineMaxUnits);
  file.SkipLinesLongerThan(static_cast<std::size_t>(max_units));
  std::u16string line;
  std::u16string lang;
  PlaylistLine parsed;
  while (file.ReadString(line)) {
    ParsePlaylistLineInto(line, lang, &parsed);
    switch (parsed.kind) {
      case PlaylistLineKind::kSection:
        lang = parsed.text;
        break;
      case PlaylistLineKind::kRecord:
        *highest = std::max(*highest, parsed.song_number);
        record(parsed.text);
        break;
      case PlaylistLineKind::kComment:
      case PlaylistLineKind::kSkip:
        break;
    }
  }
  if (file.long_lines_skipped() != 0) {
    Log("Playlist %s: %zu lines longer than %d units skipped\n", path.c_str(), file.long_lines_skipped(), max_units);
  }
  return true;
}

bool ReadPlaylistFile(const std::string& path, PlaylistContents* out) {
  out->records.clear();
  return ReadPlaylistRecords(
      path, [out](std::u16string_view text) { out->records.emplace_back(text); }, &out->highest_song_number);
}

namespace {

// release: each record is freed once its bytes are made.
template <typename Records>
std::string WritePlaylistRecords(const std::string& path, Records& records, bool release,
                                 const std::vector<std::string>& fallbacks = {}) {
  static constexpr std::u16string_view kLineEnd = u"\r\n";
  std::size_t units = 1 + kPlaylistHeaderLine.size() + kPlaylistHeaderLine2.size() + 4;
  for (const std::u16string& record : records) units += record.size() + 2;
  std::string bytes(units * 2, '\0');
  char* at = bytes.data();
  bytes[0] = '\xFF';
  bytes[1] = '\xFE';
  at += 2;
  PutUtf16Le(&at, kPlaylistHeaderLine);
  PutUtf16Le(&at, kLineEnd);
  PutUtf16Le(&at, kPlaylistHeaderLine2);
  PutUtf16Le(&at, kLineEnd);
  for (auto& record : records) {
    PutUtf16Le(&at, record);
    PutUtf16Le(&at, kLineEnd);
    if constexpr (!std::is_const_v<std::remove_reference_t<decltype(record)>>) {
      if (release) std::u16string().swap(record);
    }
  }
  if (platform::CurrentEnv()->WriteFileAtomic(path, bytes)) return path;
  for (const std::string& fallback : fallbacks) {
    if (platform::CurrentEnv()->WriteFileAtomic(fallback, bytes)) return fallback;
  }
  return {};
}

}  // namespace

bool WritePlaylistFile(const std::string& path, std::span<const std::u16string> records) {
  return !WritePlaylistRecords(path, records, false).empty();
}

bool WritePlaylistFileReleasing(const std::string& path, std::vector<std::u16string>* records) {
  return !WritePlaylistFileReleasing(path, records, {}).empty();
}

std::string WritePlaylistFileReleasing(const std::string& path, std::vector<std::u16string>* records,
                                       const std::vector<std::string>& fallbacks) {
  std::string written = WritePlaylistRecords(path, *records, true, fallbacks);
  std::vector<std::u16string>().swap(*records);
  return written;
}
