/*
 * Turns two text files into the lookup tables that the title conversions read, then derives a
 * ready-made key for each character that was given a reading. Loading runs in a fixed order: empty
 * the tables, read the readings, read the syllable, tone letter and tone mark parts, and only then
 * compute the keys, because those are built from everything before them. The readings step hands
 * the key step a list of the indices it filled, so the key step need not walk the whole index
 * range. A line that does not fit is skipped, and only a failed open is reported to the caller.
 */
#include "catalogue/phonetic_tables.h"

#include <limits>

#include "base/stdio_file_ex.h"
#include "catalogue/phonetic_keys.h"
#include "platform/code_page.h"

namespace {

constexpr std::u16string_view kDictLinePrefix = u"dict";
// The code point of a "dict" line starts at its sixth character.
constexpr std::size_t kDictCodePointColumn = 5;
// Pinyin to Zhuyin and tone letter lines need at least this many units to
// name a toned letter (the second column).
constexpr std::size_t kToneLetterColumn = 1;
// Upper bound for the packed texts' 32-bit offsets.
constexpr std::size_t kMaxPackedUnits = std::numeric_limits<std::uint32_t>::max();

bool IsAsciiSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string_view TrimSpace(std::u16string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::u16string_view TrimChar(std::u16string_view s, char16_t c) {
  while (!s.empty() && s.front() == c) s.remove_prefix(1);
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads hex digits from the start of s (after an optional 0x), stopping at
// the first other character. Values beyond Unicode are reported as such.
char32_t ParseHexCodePoint(std::u16string_view s) {
  // The prefix goes only when a hex digit follows it. For dict[0x4e2d] the text handed in is
  // "0x4e2d] = ...", which gives 0x4E2D and stops at the bracket.
  if (s.size() >= 3 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X') && HexDigit(s[2]) >= 0) {
    s.remove_prefix(2);
  }
  constexpr char32_t kBeyond = 0x110000;
  char32_t value = 0;
  for (char16_t c : s) {
    int d = HexDigit(c);
    if (d < 0) break;
    value = value * 16 + static_cast<char32_t>(d);
    // Leaving here keeps the value below 0x110000 before each multiplication, so a long run of
    // digits cannot wrap around into a valid code point. CodePointIndex maps the returned limit to
    // -1.
    if (value >= kBeyond) return kBeyond;
  }
  return value;
}

// Field n of s split at sep; empty when s has fewer fields.
std::u16string_view Field(std::u16string_view s, char16_t sep, std::size_t n) {
  // Each round drops one field and its separator: with "a:b:c" and n = 1 the rest is "b:c", and
  // the return cuts it to "b".
  for (; n > 0; --n) {
    std::size_t at = s.find(sep);
    if (at == std::u16string_view::npos) return {};
    s.remove_prefix(at + 1);
  }
  return s.substr(0, s.find(sep));
}

bool OpenUtf8(CStdioFileEx& file, const std::string& path) {
  // Files without a byte-order mark keep the code page set before Open.
  file.SetCodePage(platform::kCodePageUtf8);
  return file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText);
}

}  // namespace

// --- CPackedTexts ----------------------------------------------------------

void CPackedTexts::Reset(std::size_t count) {
  m_units.clear();
  // The array form of make_unique zero-fills the spans, so each index reads as an empty text until
  // it is assigned.
  m_spans = std::make_unique<Span[]>(count);
  m_count = count;
}

void CPackedTexts::Clear() {
  m_units.clear();
  m_units.shrink_to_fit();
  m_spans.reset();
  m_count = 0;
}

void CPackedTexts::Assign(std::size_t index, std::u16string_view text) {
  if (index >= m_count) return;
  if (text.empty()) {
    m_spans[index] = Span{0, 0};
    return;
  }
  // Past the 32-bit limit the new text is dropped and the index keeps the text it had.
  if (m_units.size() + text.size() > kMaxPackedUnits) return;
  // The span must be taken before the append, while the buffer's size is still the new text's
  // offset. Offsets, unlike pointers, stay valid when the buffer grows and moves.
  m_spans[index] = Span{static_cast<std::uint32_t>(m_units.size()), static_cast<std::uint32_t>(text.size())};
  m_units.append(text);
}

// --- CPhoneticTables -------------------------------------------------------

void CPhoneticTables::Clear() {
  m_readings.Clear();
  m_pinyinZhuyin.clear();
  m_pinyinZhuyin.shrink_to_fit();
  m_letterSlots.fill(0);
  m_zhuyinSyllables.clear();
  m_toneLetters.fill(ToneLetter{});
  m_toneMarks.clear();
  m_chineseKeys.Clear();
  m_zhuyinKeys.Clear();
}

// The three ranges are packed without gaps: U+3400..U+9FCC gives 0..27596, U+FA1E..U+FA29 gives
// 27597..27608, and U+20000..U+2A599 gives 27609..70002. The last index is kCharacterReadingCount
// - 1, so changing a range or an offset means changing the others and the count with it.
int CodePointIndex(char32_t c) {
  if (c >= kCjkFirst && c <= kCjkLast) return static_cast<int>(c - kCjkOffset);
  if (c >= kCompatFirst && c <= kCompatLast) return static_cast<int>(c - kCompatOffset);
  if (c >= kExtBFirst && c <= kExtBLast) return static_cast<int>(c - kExtBOffset);
  return -1;
}

class CPhoneticTablesLoader {
 public:
  // Indices given a reading, in file order (with repeats), so that the keys
  // are worked out only where there is something to work on.
  std::vector<std::uint32_t> m_assigned;

  bool LoadDictZi(CPhoneticTables& t, const std::string& path) {
    CStdioFileEx file;
    if (!OpenUtf8(file, path)) return false;
    // Sizing the table only after a successful open is what tells the two states apart: a failed
    // open leaves the size 0, "not loaded", while an opened file without usable lines counts as
    // loaded with empty readings.
    t.m_readings.Reset(kCharacterReadingCount);
    // The real table holds about 40 000 characters of some 8 units each.
    t.m_readings.Reserve(512 * 1024);
    std::u16string raw;
    while (file.ReadString(raw)) {
      std::u16string_view line = TrimSpace(raw);
      // The length test comes first so that the substr at the code point column below stays inside
      // the line.
      if (line.size() <= kDictCodePointColumn || line.substr(0, kDictLinePrefix.size()) != kDictLinePrefix) {
        continue;
      }
      int index = CodePointIndex(ParseHexCodePoint(line.substr(kDictCodePointColumn)));
      // A line without hex digits at that column parses as 0, lies outside the ranges and is
      // dropped here too.
      if (index < 0) continue;
      std::size_t open = line.find(u'"');
      if (open == std::u16string_view::npos) continue;
      std::size_t close = line.find(u'"', open + 1);
      if (close == std::u16string_view::npos) continue;
      t.m_readings.Assign(static_cast<std::size_t>(index), line.substr(open + 1, close - open - 1));
      m_assigned.push_back(static_cast<std::uint32_t>(index));
    }
    return true;
  }

  // Walks the file once as a state machine whose stages only move forward. The line that opens or
  // closes a part is used up by the change of stage and is never read as an entry.
  static bool LoadCjst(CPhoneticTables& t, const std::string& path) {
    CStdioFileEx file;
    if (!OpenUtf8(file, path)) return false;
    enum Stage { kBeforeSyllables, kSyllables, kBeforeToneLetters, kToneLetters, kToneMarks };
    Stage stage = kBeforeSyllables;
    struct Noted {
      char16_t letter;
      std::size_t first;
    };
    std::vector<Noted> noted;
    // An int, so that -1 differs from every char16_t, including the 0 an empty key gives, and the
    // first entry always starts a run.
    int previous_letter = -1;  // none yet
    std::u16string raw;
    while (file.ReadString(raw)) {
      std::u16string_view line = TrimSpace(raw);
      if (line.empty()) continue;
      switch (stage) {
        case kBeforeSyllables:
          if (line.find(u'{') != std::u16string_view::npos) stage = kSyllables;
          break;
        case kSyllables: {
          if (line.find(u'}') != std::u16string_view::npos) {
            FillLetterSlots(t, noted);
            stage = kBeforeToneLetters;
            break;
          }
          // A full table drops the entry but keeps reading, so the closing brace is still found
          // and the later parts still load.
          if (t.m_pinyinZhuyin.size() >= kMaxPinyinZhuyinEntries) break;
          std::u16string_view key = Field(line, u':', 0);
          // The comma must go before the quotes, since it hides the closing one: 'ㄓㄨㄥ', becomes
          // 'ㄓㄨㄥ' and then ㄓㄨㄥ.
          std::u16string_view value = TrimChar(TrimChar(Field(line, u':', 1), u','), u'\'');
          // An empty key has no letter: it reads as 0, which ends the slots.
          char16_t letter = key.empty() ? 0 : key.front();
          // Only a change of letter is noted, so a run is known by its first entry and ends where
          // the next one starts. Keys must be grouped by letter: a slot holds a single run, and a
          // letter that comes back later replaces its earlier one.
          if (letter != previous_letter) {
            noted.push_back({letter, t.m_pinyinZhuyin.size()});
            previous_letter = letter;
          }
          t.m_pinyinZhuyin.push_back({std::u16string(key), std::u16string(value)});
          if (!t.m_zhuyinSyllables.empty()) t.m_zhuyinSyllables += u' ';
          t.m_zhuyinSyllables += value;
          break;
        }
        case kBeforeToneLetters:
          if (line.find(u'{') != std::u16string_view::npos) stage = kToneLetters;
          break;
        case kToneLetters: {
          if (line.find(u'}') != std::u16string_view::npos) {
            stage = kToneMarks;
            break;
          }
          if (line.size() <= kToneLetterColumn) break;
          char16_t c = line[kToneLetterColumn];
          // This range test guards the subtraction that indexes m_toneLetters below.
          if (c < kToneLetterFirst || c > kToneLetterLast) break;
          ToneLetter entry;
          if (line.size() > kToneLetterValueColumn) {
            // In "ā":"a1", the units at columns 5 and 6 are a and 1. substr returns fewer than two
            // when the line ends early, and the stored length records that.
            std::u16string_view v = line.substr(kToneLetterValueColumn, 2);
            entry.length = static_cast<std::uint8_t>(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) entry.text[i] = v[i];
          }
          t.m_toneLetters[c - kToneLetterFirst] = entry;
          break;
        }
        case kToneMarks: {
          if (line.find(kZhuyinTonesMark) == std::u16string_view::npos) break;
          std::size_t open = line.find(u'\'');
          if (open == std::u16string_view::npos) break;
          std::size_t close = line.find(u'\'', open + 1);
          if (close == std::u16string_view::npos) break;
          std::u16string_view marks = line.substr(open + 1, close - open - 1);
          // Marks that are too long leave the earlier ones in place; otherwise the last matching
          // line wins.
          if (marks.size() <= kMaxToneMarks) t.m_toneMarks.assign(marks);
          break;
        }
      }
    }
    // A file that ends inside the syllables part still gets its slots.
    if (stage == kSyllables) FillLetterSlots(t, noted);
    return true;
  }

  template <typename Noted>
  static void FillLetterSlots(CPhoneticTables& t, const std::vector<Noted>& noted) {
    const std::size_t total = t.m_pinyinZhuyin.size();
    for (std::size_t k = 0; k < noted.size(); ++k) {
      char16_t letter = noted[k].letter;
      // Stops at the first letter outside the slots, so runs noted after it get no slot either.
      if (letter < u'a' || static_cast<std::size_t>(letter - u'a') >= kLetterSlotCount) break;
      std::size_t first = noted[k].first;
      std::size_t end = k + 1 < noted.size() ? noted[k + 1].first : total;
      // A run from entry 10 up to 25 is stored as 10 | 15 << 16, or 0x000F000A. Both halves fit
      // because the table is capped at kMaxPinyinZhuyinEntries.
      t.m_letterSlots[letter - u'a'] =
          static_cast<std::uint32_t>(first) | (static_cast<std::uint32_t>(end - first) << kLetterSlotCountShift);
    }
  }

  // The per-character parts of the Chinese and Zhuyin readings, made with the
  // conversions themselves so that they cannot differ from them.
  void PrecomputeCharacterKeys(CPhoneticTables& t) {
    // The count is 0 when the readings did not load, which leaves both key tables empty as well.
    const std::size_t count = t.m_readings.Size();
    t.m_chineseKeys.Reset(count);
    t.m_zhuyinKeys.Reset(count);
    if (m_assigned.empty()) return;
    t.m_chineseKeys.Reserve(512 * 1024);
    const bool zhuyin = t.ZhuyinLoaded();
    if (zhuyin) t.m_zhuyinKeys.Reserve(256 * 1024);
    std::u16string key;
    for (std::uint32_t i : m_assigned) {
      // Reads the final text of the index, so one listed twice gets the same key both times, made
      // from its last reading.
      std::u16string_view readings = t.m_readings.Get(i);
      ChineseKeyOfReadings(t, readings, key);
      t.m_chineseKeys.Assign(i, key);
      if (zhuyin) {
        ZhuyinKeyOfReadings(t, readings, key);
        t.m_zhuyinKeys.Assign(i, key);
      }
    }
  }
};

bool LoadPhoneticTables(CPhoneticTables& tables, const std::string& dict_zi_path, const std::string& cjst_path) {
  tables.Clear();
  CPhoneticTablesLoader loader;
  bool dict = loader.LoadDictZi(tables, dict_zi_path);
  // Both loads run before their results are combined, so a missing first file does not keep the
  // second from loading.
  bool cjst = CPhoneticTablesLoader::LoadCjst(tables, cjst_path);
  loader.PrecomputeCharacterKeys(tables);
  return dict && cjst;
}
