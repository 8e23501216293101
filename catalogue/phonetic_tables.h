// The phonetic tables: pinyin readings of the Chinese characters, the pinyin to
// Zhuyin (Bopomofo) syllable table, the toned pinyin letters and the Zhuyin tone
// marks. They are loaded once from two UTF-8 data files in the data folder and
// read by the conversions of catalogue/phonetic_keys.h.
//
//   "dict-zi.js"  one line per character:  dict[0x4e2d] = "zhōng,zhòng"; ...
//       A trimmed line starting with "dict" carries the code point in hex from
//       its sixth character (an "0x" prefix is allowed) and the readings between
//       its first two double quotes. Code points outside the three mapped
//       ranges below are skipped; a later line for the same code point wins.
//   "cjst.js"  three parts, lines trimmed and empty lines skipped:
//       1. the lines after the first line holding "{" up to the next line
//          holding "}": "key:value" (value trimmed of ',' and then of '\'' at
//          both ends, never of spaces), grouped by the key's first letter;
//       2. the lines between the next "{" and "}" lines: the second character
//          (U+00E0..U+01DC) is a toned letter, the two characters from the sixth
//          its plain letter and tone digit ('"ā":"a1",');
//       3. every further line holding "__zhuyinTones": the tone marks by tone
//          number, between its first two single quotes, at most 7 characters.
//
// A file that cannot be opened leaves its tables empty, and every conversion
// that needs them gives its "not loaded" result. Lines that do not fit the
// layout are skipped; nothing read from a file can index outside a table.
//
// The object is filled by LoadPhoneticTables and then only read; reading from
// several threads at once is safe. The main frame owns the process's copy.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kDictZiFileName[] = "dict-zi.js";
inline constexpr char kCjstFileName[] = "cjst.js";

// Entries of the character readings table once "dict-zi.js" is loaded.
inline constexpr std::size_t kCharacterReadingCount = 70003;

// Code point ranges of the character readings table and what is subtracted
// from a code point to give its index.
inline constexpr char32_t kCjkFirst = 0x3400, kCjkLast = 0x9FCC;
inline constexpr char32_t kCjkOffset = 0x3400;
inline constexpr char32_t kCompatFirst = 0xFA1E, kCompatLast = 0xFA29;
inline constexpr char32_t kCompatOffset = 0x8E51;
inline constexpr char32_t kExtBFirst = 0x20000, kExtBLast = 0x2A599;
inline constexpr char32_t kExtBOffset = 0x19427;

// Slots of the per-letter index of the pinyin to Zhuyin table: slot l - 'a'
// holds the first entry of the keys beginning with l in its low 16 bits and
// their number in its high 16 bits.
inline constexpr std::size_t kLetterSlotCount = 32;
inline constexpr std::uint32_t kLetterSlotFieldMask = 0xFFFF;
inline constexpr unsigned kLetterSlotCountShift = 16;
// The packed slots address at most this many entries; lines beyond are dropped.
inline constexpr std::size_t kMaxPinyinZhuyinEntries = 0xFFFF;

// Toned letters covered by the tone letters table.
inline constexpr char16_t kToneLetterFirst = 0x00E0;
inline constexpr char16_t kToneLetterLast = 0x01DC;
inline constexpr std::size_t kToneLetterSlots = kToneLetterLast - kToneLetterFirst + 1;
// Position of the plain letter and tone digit in a tone letter line.
inline constexpr std::size_t kToneLetterValueColumn = 5;

inline constexpr std::size_t kMaxToneMarks = 7;
inline constexpr char16_t kZhuyinTonesMark[] = u"__zhuyinTones";

// Texts addressed by index, kept in one buffer: one allocation for the lot
// instead of one per entry. A text assigned again replaces the old one (whose
// units stay in the buffer unused).
class CPackedTexts {
 public:
  void Reset(std::size_t count);  // count empty texts
  void Clear();
  void Assign(std::size_t index, std::u16string_view text);  // index < Size()
  // The text at index; empty at or beyond Size().
  std::u16string_view Get(std::size_t index) const {
    if (index >= m_count) return {};
    const Span& s = m_spans[index];
    return std::u16string_view(m_units.data() + s.offset, s.length);
  }
  std::size_t Size() const { return m_count; }
  void Reserve(std::size_t units) { m_units.reserve(units); }

 private:
  struct Span {
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::u16string m_units;
  std::unique_ptr<Span[]> m_spans;  // zero-filled in one step
  std::size_t m_count = 0;
};

struct PinyinZhuyinEntry {
  std::u16string pinyin;  // the key, before ':'
  std::u16string zhuyin;  // the value, after ':'
};

// A toned letter's plain letter and tone digit; length 0 when the letter has
// no entry. A short line in the file may leave only the letter.
struct ToneLetter {
  char16_t text[2] = {0, 0};
  std::uint8_t length = 0;
};

class CPhoneticTables {
 public:
  // Empties every table ("not loaded").
  void Clear();

  // Character readings: kCharacterReadingCount entries once loaded, else 0.
  std::size_t ReadingCount() const { return m_readings.Size(); }
  bool ReadingsLoaded() const { return ReadingCount() != 0; }
  std::u16string_view Readings(std::size_t index) const { return m_readings.Get(index); }

  // Pinyin to Zhuyin entries in file order; empty means not loaded.
  const std::vector<PinyinZhuyinEntry>& PinyinZhuyin() const { return m_pinyinZhuyin; }
  bool ZhuyinLoaded() const { return !m_pinyinZhuyin.empty(); }
  const std::array<std::uint32_t, kLetterSlotCount>& LetterSlots() const { return m_letterSlots; }

  // Every Zhuyin value of the table, separated by spaces.
  const std::u16string& ZhuyinSyllables() const { return m_zhuyinSyllables; }

  // The entry of a toned letter, or nullptr when c has none.
  const ToneLetter* FindToneLetter(char16_t c) const {
    if (c < kToneLetterFirst || c > kToneLetterLast) return nullptr;
    const ToneLetter& t = m_toneLetters[c - kToneLetterFirst];
    return t.length ? &t : nullptr;
  }

  const std::u16string& ToneMarks() const { return m_toneMarks; }

  // Per character index, worked out at load from the tables above with the
  // same rules as the conversions (catalogue/phonetic_keys.h), so that a title
  // is converted without splitting readings again: the character's part of
  // ChineseReading and of ZhuyinReading.
  std::u16string_view ChineseKey(std::size_t index) const { return m_chineseKeys.Get(index); }
  std::u16string_view ZhuyinKey(std::size_t index) const { return m_zhuyinKeys.Get(index); }

 private:
  friend class CPhoneticTablesLoader;  // phonetic_tables.cpp

  CPackedTexts m_readings;
  std::vector<PinyinZhuyinEntry> m_pinyinZhuyin;
  std::array<std::uint32_t, kLetterSlotCount> m_letterSlots{};
  std::u16string m_zhuyinSyllables;
  std::array<ToneLetter, kToneLetterSlots> m_toneLetters{};
  std::u16string m_toneMarks;
  CPackedTexts m_chineseKeys;
  CPackedTexts m_zhuyinKeys;
};

// Empties tables and loads them from the two files (UTF-8; a byte-order mark
// is allowed). Returns true when both files could be opened. A file that
// cannot be opened leaves its tables empty. The usual paths are
// DataFolder(kDictZiFileName) and DataFolder(kCjstFileName).
bool LoadPhoneticTables(CPhoneticTables& tables, const std::string& dict_zi_path, const std::string& cjst_path);

// The index of a UTF-16 unit in the character readings table, or -1: units in
// U+3400..U+9FCC and U+FA1E..U+FA29 have one while it lies below the number of
// loaded entries. (Characters beyond U+FFFF are two units and have none.)
inline int CharacterIndex(const CPhoneticTables& tables, char16_t c) {
  std::size_t index;
  if (c >= kCjkFirst && c <= kCjkLast) {
    index = c - kCjkOffset;
  } else if (c >= kCompatFirst && c <= kCompatLast) {
    index = c - kCompatOffset;
  } else {
    return -1;
  }
  return index < tables.ReadingCount() ? static_cast<int>(index) : -1;
}

// The index of a code point in the character readings table as the loader maps
// it, or -1 for code points outside the three ranges.
int CodePointIndex(char32_t code_point);
