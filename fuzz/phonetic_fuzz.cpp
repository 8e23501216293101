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
#include "platform/env.h"
#include "platform/env_fake.h"

namespace {

constexpr const char* kDictPath = "/dict-zi.js";
constexpr const char* kCjstPath = "/cjst.js";

// A few characters and syllables, enough for pieces and readings of every kind.
constexpr char kDict[] =
    "dict[0x4e2d] = \"zh\xC5\x8Dng,zh\xC3\xB2ng\";\n"   // 中
    "dict[0x56fd] = \"gu\xC3\xB3\";\n"                  // 国
    "dict[0x4eba] = \"r\xC3\xA9n\";\n"                  // 人
    "dict[0x5973] = \"n\xC7\x9A\";\n";                  // 女
constexpr char kCjst[] =
    "var p = {\n"
    "guo:'\xE3\x84\x8D\xE3\x84\xA8\xE3\x84\x9B',\n"
    "n\xC3\xBC:'\xE3\x84\x8B\xE3\x84\xA9',\n"
    "ren:'\xE3\x84\x96\xE3\x84\xA3',\n"
    "weng:'\xE3\x84\xA8\xE3\x84\xA5',\n"
    "zhong:'\xE3\x84\x93\xE3\x84\xA8\xE3\x84\xA5',\n"
    "};\n"
    "var t = {\n"
    "\"\xC3\xB2\":\"o4\",\n\"\xC3\xB3\":\"o2\",\n\"\xC3\xA9\":\"e2\",\n"
    "\"\xC5\x8D\":\"o1\",\n\"\xC7\x9A\":\"\xC3\xBC" "3\",\n"
    "};\n"
    "var __zhuyinTones = '  \xCB\x8A\xCB\x87\xCB\x8B\xCB\x99';\n";

platform::FakeEnv* Env() {
  static platform::FakeEnv* env = [] {
    auto* e = new platform::FakeEnv();
    platform::SetCurrentEnv(e);
    return e;
  }();
  return env;
}

const CPhoneticTables& FixedTables() {
  static const CPhoneticTables* tables = [] {
    auto* t = new CPhoneticTables();
    Env()->SetFile(kDictPath, kDict);
    Env()->SetFile(kCjstPath, kCjst);
    if (!LoadPhoneticTables(*t, kDictPath, kCjstPath)) __builtin_trap();
    return t;
  }();
  return *tables;
}

std::u16string Units(const std::uint8_t* data, std::size_t size) {
  std::u16string s;
  s.reserve(size / 2);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    s += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  return s;
}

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
  const std::u16string text = Units(data + 1, size - 1);

  if (mode == kLoad) {
    // The input as both table files, split at the first NUL byte.
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t cut = bytes.find('\0');
    std::string_view dict = bytes.substr(0, cut);
    std::string_view cjst = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
    Env()->SetFile("/fuzz-dict.js", dict);
    Env()->SetFile("/fuzz-cjst.js", cjst);
    CPhoneticTables t;
    LoadPhoneticTables(t, "/fuzz-dict.js", "/fuzz-cjst.js");
    Conversions(t, u"\u4E2D\u56FD A \u4E00\u9FCC\uFA1E\uFA29\u3400");
    Conversions(t, text);
    std::vector<BopomofoPiece> pieces;
    SplitBopomofo(t, text, pieces);
    CheckPieces(text, pieces);
    return 0;
  }

  const CPhoneticTables& t = FixedTables();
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
