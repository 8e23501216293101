// The search keyword taken apart: what the song search matches against each
// entry of the list.
//
//   keyword   typed part [ "|" phonetic part ]
//   "MY LOVE"           typed text MY LOVE, terms MY and LOVE
//   "|ㄓㄨㄥ"  (Chinese)  phonetic keyword ㄓㄨㄥ, one Zhuyin candidate
//   "|ZHONG'GUO"        phonetic candidates ZHONG and GUO (Chinese input), or
//                       the typed text ZHONG'GUO (any other input language)
//   "|ABCㄅㄚ" (Chinese) typed text ABC and the Zhuyin candidate ㄅㄚ
//
// The whole keyword is trimmed of white space and upper-cased (a-z) first, so
// the typed text may keep spaces before a "|" and the phonetic part after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/phonetic_tables.h"

// The keyboard layout's language as the IME support reports it (a Windows
// language id such as 0x0404): Chinese when its primary language, the low 10
// bits, is LANG_CHINESE.
inline constexpr std::uint32_t kPrimaryLanguageMask = 0x3FF;
inline constexpr std::uint32_t kLangChinese = 0x04;
inline constexpr std::uint32_t kLangIdChineseTaiwan = 0x0404;
inline constexpr std::uint32_t kLangIdChineseChina = 0x0804;
inline constexpr std::uint32_t kLangIdEnglishUs = 0x0409;

inline bool IsChineseInputLanguage(std::uint32_t language_id) {
  return (language_id & kPrimaryLanguageMask) == kLangChinese;
}

inline constexpr char16_t kKeywordSeparator = u'|';
inline constexpr char16_t kCandidateSeparator = u'\'';

struct SearchKeyword {
  std::u16string typed;                    // T; empty: no typed match
  std::vector<std::u16string> terms;       // T's words (runs of spaces separate)
  std::u16string phonetic;                 // P; empty: no phonetic match
  std::vector<std::u16string> candidates;  // what P is matched with, in order
};

// True when both parts of the raw keyword (split at its first "|", before any
// trimming) are empty: the keyword ends the search instead of running one.
bool KeywordEndsSearch(std::u16string_view keyword);

// Takes the keyword apart. chinese_input: the input language is a Chinese
// one. The tables cut Bopomofo into Zhuyin syllables.
SearchKeyword ParseSearchKeyword(std::u16string_view keyword, bool chinese_input, const CPhoneticTables& tables);

// The keyword of an input method's composition in the search box: the box's
// text, "|", the composition; with the Chinese (Taiwan) input language and an
// empty box, the composition's other characters, "|", its Bopomofo letters.
//
// A system pinyin input method (IBus's libpinyin, fcitx5's pinyin) shows its
// best candidate's characters in the composition rather than the letters
// typed ("lei" shows 类). With another Chinese input language and tables
// given, each character that has a reading stands for its syllable: its first
// reading without the tone (类 -> LEI), cut from its neighbours by "'", so the
// composition searches the readings as the letters would (泪 is found too).
std::u16string CompositionKeyword(std::u16string_view box_text, std::u16string_view composition,
                                  std::uint32_t input_language, const CPhoneticTables* tables = nullptr);

// The composition with each character that has a reading replaced by its
// first reading's syllable (upper-case letters, no tone), pieces cut by "'":
// 类f -> LEI'f, 中国 -> ZHONG'GUO. Other characters stay.
std::u16string CompositionSyllables(const CPhoneticTables& tables, std::u16string_view composition);

// Text split at spaces; runs of spaces separate and no term is empty.
std::vector<std::u16string> SplitTerms(std::u16string_view text);
