// Arbitrary keywords and readings through the phonetic keys: SplitBopomofo
// must give back every unit of the keyword in pieces of the right kind, and
// MatchSequence must never read outside the reading, with candidates cut from
// Bopomofo pieces or at apostrophes. A third mode loads the input itself as the
// two table files and runs every conversion over it.
//
// Input: byte 0 selects the mode (a table load is slow, so it gets one value
// in 32); the rest is UTF-16LE text. In the split and apostrophe modes a
// U+0000 unit separates the keyword from the reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/phonetic_keys.h"
#include "catalogue/phonetic_tables.h"
#include "fuzz/support/fuzz_support.h"

namespace {

void CheckPieces(std::u16string_view keyword, const std::vector<BopomofoPiece>& pieces) {
  std::u16string joined;
  for (const BopomofoPiece& p : pieces) {
    if (p.text.empty()) __builtin_trap();
    for (char16_t c : p.text) {
      if (IsBopomofoLetter(c) != p.zhuyin) __builtin_trap();
    }
    joined += p.text;
  }
  if (joined != keyword) __builtin_trap();
}

void Conversions(const CPhoneticTables& t, std::u16string_view text) {
  std::u16string out, typed, bopomofo;
  ChineseReading(t, text, out);
  ZhuyinReading(t, text, out);
  AnnotateZhuyin(t, text, out);
  AnnotatePinyin(t, text, out);
  KoreanInitials(text, out);
  SplitTypedAndBopomofo(text, typed, bopomofo);
  if (typed.size() + bopomofo.size() != text.size()) __builtin_trap();
  std::u16string plain, tone;
  PlainPinyin(t, text, ToneForm::kDigit, plain, tone);
  PlainPinyin(t, text, ToneForm::kMark, plain, tone);
  PinyinToZhuyin(t, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  enum Mode { kSplit, kApostrophes, kLoad };
  const Mode mode = (data[0] & 31) == 31 ? kLoad : (data[0] & 1) ? kApostrophes : kSplit;
  const std::u16string text = fuzz_support::Utf16LeUnits(data + 1, size - 1);

  if (mode == kLoad) {
    // The input as both table files, split at the first NUL byte.
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t cut = bytes.find('\0');
    std::string_view dict = bytes.substr(0, cut);
    std::string_view cjst = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
    fuzz_support::Env()->SetFile("/fuzz-dict.js", dict);
    fuzz_support::Env()->SetFile("/fuzz-cjst.js", cjst);
    CPhoneticTables t;
    LoadPhoneticTables(t, "/fuzz-dict.js", "/fuzz-cjst.js");
    Conversions(t, u"\u4E2D\u56FD A \u4E00\u9FCC\uFA1E\uFA29\u3400");
    Conversions(t, text);
    std::vector<BopomofoPiece> pieces;
    SplitBopomofo(t, text, pieces);
    CheckPieces(text, pieces);
    return 0;
  }

  const CPhoneticTables& t = fuzz_support::SmallPhoneticTables();
  std::size_t cut = text.find(u'\0');
  std::u16string_view keyword = std::u16string_view(text).substr(0, cut);
  std::u16string_view reading =
      cut == std::u16string::npos ? std::u16string_view() : std::u16string_view(text).substr(cut + 1);

  std::vector<std::u16string_view> candidates;
  if (mode == kSplit) {
    std::vector<BopomofoPiece> pieces;
    SplitBopomofo(t, keyword, pieces);
    CheckPieces(keyword, pieces);
    for (const BopomofoPiece& p : pieces) {
      if (p.zhuyin) candidates.push_back(p.text);
    }
  } else {
    // Pieces between apostrophes, empty ones included.
    std::u16string_view rest = keyword;
    for (;;) {
      std::size_t q = rest.find(u'\'');
      candidates.push_back(rest.substr(0, q));
      if (q == std::u16string_view::npos) break;
      rest.remove_prefix(q + 1);
    }
  }
  MatchSequence(std::span<const std::u16string_view>(candidates), reading);
  // And against the readings the tables give for the reading text itself.
  std::u16string converted;
  ZhuyinReading(t, reading, converted);
  MatchSequence(std::span<const std::u16string_view>(candidates), converted);
  ChineseReading(t, reading, converted);
  MatchSequence(std::span<const std::u16string_view>(candidates), converted);
  Conversions(t, keyword);
  return 0;
}
