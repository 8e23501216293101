/*
 * Counts the records of each language into lines of code, separator and number, and takes such
 * lines apart again. MappedLanguageCodes comes first and yields one code per record, in record
 * order; MakeLanguageListFromCodes merges those into the list. The codes are views, so the records
 * must outlive them. The remaining functions stand alone: the list's file name, a file's checksum,
 * and the test for names that may be joined to a folder.
 */
#include "catalogue/language_list.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/work_threads.h"
#include "catalogue/song_record.h"
#include "platform/env.h"

void MakeLanguageListFromCodes(std::span<const std::u16string_view> record_codes, TextLineList* out) {
  // Runs of equal codes merged into the line of the code's first run: the
  // same as counting every code at its first appearance.
  std::vector<std::u16string_view> codes;
  std::vector<std::size_t> counts;
  std::u16string_view last;
  std::size_t last_index = 0;
  for (const std::u16string_view code : record_codes) {
    // The search runs only where the code changes. For eng, eng, chi, eng it runs at the first,
    // third and fourth record and gives "eng|3", then "chi|1".
    if (codes.empty() || code != last) {
      last_index = codes.size();
      for (std::size_t c = 0; c < codes.size(); ++c) {
        if (codes[c] == code) {
          last_index = c;
          break;
        }
      }
      if (last_index == codes.size()) {
        codes.push_back(code);
        counts.push_back(0);
      }
      last = code;
    }
    ++counts[last_index];
  }
  for (std::size_t c = 0; c < codes.size(); ++c) {
    std::u16string line(codes[c]);
    line.push_back(song_record::kSeparator);
    const std::string digits = std::to_string(counts[c]);
    line.append(digits.begin(), digits.end());
    out->Add(line);
  }
}

std::vector<std::u16string_view> MappedLanguageCodes(const LineList& records) {
  std::vector<std::u16string_view> codes(records.size());
  constexpr std::size_t kPerPiece = 4096;
  // The piece count is rounded up: 5000 records make two pieces, the second covering 4096 to 4999.
  // Each piece writes only its own slots of codes, which has its full size beforehand, so the
  // threads need no lock.
  ParallelFor((records.size() + kPerPiece - 1) / kPerPiece, [&](std::size_t piece) {
    const std::size_t end = std::min(records.size(), (piece + 1) * kPerPiece);
    for (std::size_t i = piece * kPerPiece; i < end; ++i) {
      const std::u16string_view code = song_record::KeyText(records.at(i), song_record::kKeyLanguage);
      codes[i] = code == u"zho" ? std::u16string_view(u"chi") : code == u"fre" ? std::u16string_view(u"fra") : code;
    }
  });
  return codes;
}

std::u16string_view LanguageLineCode(std::u16string_view line) { return song_record::Field(line, 0); }

long long LanguageLineSongs(std::u16string_view line) {
  const std::u16string_view field = song_record::Field(line, 1);
  // Twelve digits at most keep n far from overflowing; a longer field counts as no number.
  if (field.empty() || field.size() > 12) return -1;
  long long n = 0;
  for (char16_t c : field) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c - u'0');
  }
  return n;
}

std::string LanguageListFileName(std::uint32_t crc, long long song_total) {
  char name[64];
  std::snprintf(name, sizeof name, "lang_%x_%lld.txt", static_cast<unsigned>(crc), song_total);
  return name;
}

std::uint32_t ZipCrc32OfFile(const std::string& path) {
  std::unique_ptr<platform::File> file = platform::CurrentEnv()->OpenFile(path, platform::OpenMode::kRead);
  if (!file) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<unsigned char> block(1 << 16);
  for (;;) {
    const std::int64_t n = file->Read(block.data(), block.size());
    // An error midway gives 0, not the checksum of the part read so far. An empty file gives 0 as
    // well.
    if (n < 0) return 0;
    if (n == 0) break;
    crc = crc32(crc, block.data(), static_cast<uInt>(n));
  }
  return static_cast<std::uint32_t>(crc);
}

namespace {

template <typename Char>
bool PlainName(std::basic_string_view<Char> text) {
  if (text.empty()) return false;
  // One or two characters, all of them dots, are "." and ".."; a name such as ".a" passes.
  if (text.size() <= 2 && text.find_first_not_of(Char('.')) == std::basic_string_view<Char>::npos) return false;
  // Where char is signed, the bytes of a non-ASCII UTF-8 name are negative; without the cast they
  // would be refused as control characters.
  for (Char c : text) {
    if (c == Char('/') || c == Char('\\') || static_cast<std::make_unsigned_t<Char>>(c) < 0x20u) return false;
  }
  return true;
}

}  // namespace

bool IsPlainFileName(std::u16string_view text) { return PlainName(text); }
bool IsPlainFileName(std::string_view text) { return PlainName(text); }
