/*
 * Builds the raw search keyword from the search box and an input method's composition, and takes
 * such a keyword apart for matching. CompositionKeyword joins the two parts with "|".
 * KeywordEndsSearch tests the raw text, and ParseSearchKeyword splits it at the first "|" into
 * typed text, words and phonetic candidates. No state is kept between calls.
 */
#include "catalogue/search_keyword.h"

#include "catalogue/phonetic_keys.h"
#include "catalogue/song_record.h"

namespace {

bool HasBopomofo(std::u16string_view text) {
  for (char16_t c : text) {
    if (IsBopomofoLetter(c)) return true;
  }
  return false;
}

}  // namespace

// Looks at the untrimmed text, so "" and "|" end the search but a lone space does not: it parses
// to nothing and gives an empty result list.
bool KeywordEndsSearch(std::u16string_view keyword) {
  const std::size_t bar = keyword.find(kKeywordSeparator);
  if (bar == std::u16string_view::npos) return keyword.empty();
  return bar == 0 && keyword.size() == 1;
}

std::vector<std::u16string> SplitTerms(std::u16string_view text) {
  std::vector<std::u16string> terms;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != u' ') ++i;
    if (i > start) terms.emplace_back(text.substr(start, i - start));
  }
  return terms;
}

SearchKeyword ParseSearchKeyword(std::u16string_view keyword, bool chinese_input, const CPhoneticTables& tables) {
  SearchKeyword k;
  const std::u16string upper = song_record::UpperAscii(song_record::Trim(keyword));
  // kw and second are views into upper, which has to stay unchanged while they are used.
  const std::u16string_view kw(upper);
  const std::size_t bar = kw.find(kKeywordSeparator);
  k.typed = std::u16string(kw.substr(0, bar));
  k.terms = SplitTerms(k.typed);
  const std::u16string_view second = bar == std::u16string_view::npos ? std::u16string_view() : kw.substr(bar + 1);
  if (!second.empty()) {
    if (chinese_input) {
      k.phonetic = std::u16string(second);
    } else if (k.typed.empty()) {
      // Without terms, "|MY LOVE" matches only as the whole phrase, not word by word.
      k.typed = std::u16string(second);  // the terms stay as they were
    }
  }
  if (k.phonetic.empty()) return k;

  if (chinese_input && HasBopomofo(k.phonetic)) {
    std::vector<BopomofoPiece> pieces;
    SplitBopomofo(tables, k.phonetic, pieces);
    std::u16string_view last_plain;
    for (const BopomofoPiece& piece : pieces) {
      if (piece.zhuyin) {
        k.candidates.emplace_back(piece.text);
      } else {
        last_plain = piece.text;
      }
    }
    // Text before the "|" wins: "XY|ABCㄅㄚ" keeps XY as the typed text and ABC is not used.
    if (!last_plain.empty() && k.terms.empty()) {
      k.typed = std::u16string(last_plain);
      k.terms = SplitTerms(k.typed);
      // With no Zhuyin piece cut out, the search goes by the typed text alone.
      if (k.candidates.empty()) k.phonetic.clear();
    }
  } else {
    const std::u16string_view p(k.phonetic);
    if (p.find(kCandidateSeparator) == std::u16string_view::npos) {
      k.candidates.emplace_back(p);
    } else {
      std::size_t start = 0;
      for (;;) {
        const std::size_t quote = p.find(kCandidateSeparator, start);
        // For ZHONG'GUO quote is 5, so 5 units are taken and start becomes 6; the next find gives
        // npos, which as a count means the rest. A doubled or trailing "'" gives an empty
        // candidate.
        k.candidates.emplace_back(p.substr(start, quote == std::u16string_view::npos ? quote : quote - start));
        if (quote == std::u16string_view::npos) break;
        start = quote + 1;
      }
    }
  }
  return k;
}

std::u16string CompositionSyllables(const CPhoneticTables& tables, std::u16string_view composition) {
  std::u16string out, reading;
  bool last_was_syllable = false;
  for (std::size_t i = 0; i < composition.size(); ++i) {
    ChineseReading(tables, composition.substr(i, 1), reading);
    if (reading.empty()) {
      // A character without a reading is cut from a syllable before it, unless it is itself the
      // "'"; several in a row stay together.
      if (last_was_syllable && composition[i] != kCandidateSeparator) out.push_back(kCandidateSeparator);
      out.push_back(composition[i]);
      last_was_syllable = false;
      continue;
    }
    // The first reading, without its tone digits.
    std::size_t end = reading.find(u',');
    // A reading "LEI4,LEI2" would give end 4 here, then 3 once the tone digit is dropped.
    if (end == std::u16string::npos) end = reading.size();
    while (end > 0 && reading[end - 1] >= u'0' && reading[end - 1] <= u'9') --end;
    if (!out.empty() && out.back() != kCandidateSeparator) out.push_back(kCandidateSeparator);
    out.append(reading, 0, end);
    last_was_syllable = true;
  }
  return out;
}

std::u16string CompositionKeyword(std::u16string_view box_text, std::u16string_view composition,
                                  std::uint32_t input_language, const CPhoneticTables* tables) {
  std::u16string keyword;
  if (input_language == kLangIdChineseTaiwan && box_text.empty()) {
    std::u16string bopomofo;
    SplitTypedAndBopomofo(composition, keyword, bopomofo);
    keyword += kKeywordSeparator;
    keyword += bopomofo;
    return keyword;
  }
  keyword = box_text;
  keyword += kKeywordSeparator;
  // Taiwan input with text in the box takes the other branch, its composition unchanged. With
  // China input, box "ABC" and composition 类 give "ABC|LEI".
  if (tables != nullptr && IsChineseInputLanguage(input_language) && input_language != kLangIdChineseTaiwan) {
    keyword += CompositionSyllables(*tables, composition);
  } else {
    keyword += composition;
  }
  return keyword;
}
