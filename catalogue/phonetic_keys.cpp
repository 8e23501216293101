/*
 * Derives search keys and annotated texts from Chinese, Zhuyin and Korean writing, and matches
 * typed pieces against such keys. The functions for whole texts look up ready-made keys per
 * character in CPhoneticTables; the ones for reading lists compute keys from marked pinyin, with
 * PlainPinyin separating letters from tone and PinyinToZhuyin translating the letters. Bopomofo
 * input is first cut into pieces that begin or form known syllables where possible. Functions with
 * an output string clear it before reading their input, so the input must not be a view into that
 * same string.
 */
#include "catalogue/phonetic_keys.h"

#include <cstdint>

namespace {

constexpr char16_t kHangulFirst = 0xAC00;
constexpr char16_t kHangulLast = 0xD7A3;
// Hangul syllables per initial consonant (21 vowels x 28 finals).
constexpr unsigned kHangulSyllablesPerInitial = 588;
// The initial consonants in syllable order as compatibility letters, doubled
// ones folded onto the single ones.
constexpr char16_t kHangulInitials[19] = {
    0x3131, 0x3131, 0x3134, 0x3137, 0x3137, 0x3139, 0x3141, 0x3142, 0x3142, 0x3145,
    0x3145, 0x3147, 0x3148, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E,
};

constexpr char16_t kUmlautU = 0x00FC;  // ü

bool IsAsciiSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Calls f(reading) for each non-empty reading of a ','-separated list.
template <typename F>
void ForEachReading(std::u16string_view readings, F&& f) {
  while (!readings.empty()) {
    std::size_t comma = readings.find(u',');
    std::u16string_view r = readings.substr(0, comma);
    // f returns false to stop early. Empty readings are skipped, so "a,,b" calls f for a and b
    // only.
    if (!r.empty() && !f(r)) return;
    // The last reading must leave here: npos + 1 wraps to 0, nothing would be removed and the loop
    // would never end.
    if (comma == std::u16string_view::npos) return;
    readings.remove_prefix(comma + 1);
  }
}

// Writes one per-character key for each character of text, the way the pinyin
// and Zhuyin reading texts are laid out: a space between the keys of
// neighbouring characters, none after a character without an index.
template <typename KeyOf>
void JoinCharacterKeys(const CPhoneticTables& tables, std::u16string_view text, std::u16string& out, KeyOf&& key_of) {
  // With keys A, B and C, two indexed characters, an unindexed one and a third indexed one give "A
  // BC": the unindexed character breaks the run and adds nothing itself.
  bool run_start = true;
  for (char16_t c : text) {
    int index = CharacterIndex(tables, c);
    if (index < 0) {
      run_start = true;
      continue;
    }
    if (!run_start) out += u' ';
    run_start = false;
    out += key_of(static_cast<std::size_t>(index));
  }
}

// Tests whether the candidates begin the readings of successive characters in r, where spaces part
// characters and commas part the readings of one character. "ZH", "G", "R" match "ZHONG1 GUO2
// REN2": ZH is found at 0, G at 7 after the space at 6, and R at 12 after the space at 11. The
// match may start at any character, and an empty candidate list matches nothing.
template <typename Candidate>
bool MatchSequenceImpl(std::span<const Candidate> candidates, std::u16string_view r) {
  if (candidates.empty()) return false;
  const std::size_t npos = std::u16string_view::npos;
  auto starts_reading = [&](std::size_t at, std::size_t p) {
    // Testing at == p first also protects r[at - 1]: searches begin at p, so at can be 0 only when
    // p is 0 too.
    return at == p || r[at - 1] == u' ' || r[at - 1] == u',';
  };
  auto next_space = [&](std::size_t from) {
    std::size_t s = r.find(u' ', from);
    return s == npos ? r.size() : s;
  };
  const std::u16string_view first(candidates[0]);
  // The first candidate may begin any reading: try each place it does.
  for (std::size_t m = r.find(first); m != npos; m = m < r.size() ? r.find(first, m + 1) : npos) {
    if (!starts_reading(m, 0)) continue;
    // p is the space after the matched character. Commas do not stop next_space, so the
    // character's other readings are passed over as well and the next candidate has to match a
    // later character.
    std::size_t p = next_space(m);
    bool all = true;
    for (std::size_t i = 1; i < candidates.size() && all; ++i) {
      const std::u16string_view c(candidates[i]);
      // The candidate must begin a reading with at most one space after p: it
      // begins before the second space from p.
      std::size_t limit = next_space(p);
      if (limit < r.size()) limit = next_space(limit + 1);
      // The window reaches c.size() past limit so that a candidate starting right at limit still
      // fits, while the search is kept from running through the rest of a long text.
      std::u16string_view window = r.substr(0, limit + c.size());
      std::size_t at = window.find(c, p);
      while (at != npos && at <= limit && !starts_reading(at, p)) at = window.find(c, at + 1);
      if (at == npos || at > limit) {
        all = false;
        break;
      }
      p = next_space(at);
    }
    if (all) return true;
  }
  return false;
}

}  // namespace

// Separates a marked reading into bare letters and at most one tone character. If the table gives
// "o1" for the marked o in zhōng, plain becomes "zhong" and tone becomes "1" in digit form, or the
// mark stored at index 1 in mark form. Both outputs stay empty while the readings are not loaded.
void PlainPinyin(const CPhoneticTables& tables, std::u16string_view reading, ToneForm form, std::u16string& plain,
                 std::u16string& tone) {
  plain.clear();
  tone.clear();
  if (!tables.ReadingsLoaded()) return;
  unsigned number = 0;
  for (char16_t c : reading) {
    if (c == kPrivateUseToneM) {
      plain += u'm';
      number = 2;
    } else if (const ToneLetter* t = tables.FindToneLetter(c)) {
      plain += t->text[0];
      // A table entry without a second character counts as tone 0. The last tone letter in the
      // reading decides the number.
      char16_t d = t->length > 1 ? t->text[1] : u'0';
      number = (d >= u'0' && d <= u'9') ? static_cast<unsigned>(d - u'0') : 0;
    } else {
      plain += c;
    }
  }
  // Tone 0 means no tone, and neither form writes anything for it.
  if (number == 0) return;
  if (form == ToneForm::kDigit) {
    tone += static_cast<char16_t>(u'0' + number);
    return;
  }
  const std::u16string& marks = tables.ToneMarks();
  // The marks are indexed by tone number; a blank at that index stands for a tone written without
  // a mark.
  if (number < marks.size() && !IsAsciiSpace(marks[number])) tone += marks[number];
}

// Tries the whole text first and then ever shorter endings, and an entry must equal the ending
// completely. Leading characters that no entry accounts for are thereby dropped, and the longest
// matching ending wins. The result is empty when none matches.
std::u16string_view PinyinToZhuyin(const CPhoneticTables& tables, std::u16string_view plain) {
  const auto& entries = tables.PinyinZhuyin();
  const auto& slots = tables.LetterSlots();
  for (std::size_t i = 0; i < plain.size(); ++i) {
    char16_t c = plain[i];
    // Characters without a letter slot, such as ü, cannot start an entry, so the search moves on
    // to the next position.
    if (c < u'a' || static_cast<std::size_t>(c - u'a') >= kLetterSlotCount) continue;
    std::uint32_t slot = slots[c - u'a'];
    // A slot packs the index of the letter's first entry into its low bits and the number of
    // entries above them, so only entries filed under that letter are compared.
    std::size_t first = slot & kLetterSlotFieldMask;
    std::size_t end = first + (slot >> kLetterSlotCountShift);
    // Keeps the loop inside the list if a slot's count reaches beyond the loaded entries.
    if (end > entries.size()) end = entries.size();
    std::u16string_view rest = plain.substr(i);
    for (std::size_t e = first; e < end; ++e) {
      if (entries[e].pinyin == rest) return entries[e].zhuyin;
    }
  }
  return {};
}

// Builds the upper-case key with tone digits for every reading, so "zhōng,zhòng" becomes
// "ZHONG1,ZHONG4" when the table gives o1 and o4 for the marked letters.
void ChineseKeyOfReadings(const CPhoneticTables& tables, std::u16string_view readings, std::u16string& out) {
  out.clear();
  std::u16string plain, tone;
  ForEachReading(readings, [&](std::u16string_view r) {
    PlainPinyin(tables, r, ToneForm::kDigit, plain, tone);
    if (!out.empty()) out += u',';
    // AsciiUpper leaves ü unchanged, so it is turned into V here, which keeps it apart from a
    // plain U.
    for (char16_t c : plain) out += c == kUmlautU ? u'V' : AsciiUpper(c);
    out += tone;
    return true;
  });
}

void ZhuyinKeyOfReadings(const CPhoneticTables& tables, std::u16string_view readings, std::u16string& out) {
  out.clear();
  ForEachReading(readings, [&](std::u16string_view r) {
    std::u16string plain, mark;
    PlainPinyin(tables, r, ToneForm::kMark, plain, mark);
    out.assign(PinyinToZhuyin(tables, plain));
    out += mark;
    return false;  // the first reading only
  });
}

void ChineseReading(const CPhoneticTables& tables, std::u16string_view text, std::u16string& out) {
  out.clear();
  if (!tables.ReadingsLoaded()) return;
  JoinCharacterKeys(tables, text, out, [&](std::size_t i) { return tables.ChineseKey(i); });
}

std::u16string ChineseReading(const CPhoneticTables& tables, std::u16string_view text) {
  std::u16string out;
  ChineseReading(tables, text, out);
  return out;
}

void ZhuyinReading(const CPhoneticTables& tables, std::u16string_view text, std::u16string& out) {
  out.clear();
  if (!tables.ZhuyinLoaded()) return;
  JoinCharacterKeys(tables, text, out, [&](std::size_t i) { return tables.ZhuyinKey(i); });
}

std::u16string ZhuyinReading(const CPhoneticTables& tables, std::u16string_view text) {
  std::u16string out;
  ZhuyinReading(tables, text, out);
  return out;
}

// Reduces each Hangul syllable to its initial consonant and copies other characters, after
// trimming both ends. For 한국 the offsets from the first syllable are 10588 and 365; divided by 588
// they give the initials 18 and 0, hence ㅎㄱ.
void KoreanInitials(std::u16string_view text, std::u16string& out) {
  out.clear();
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  char16_t last_non_space = 0;
  for (char16_t c : text) {
    if (c >= kHangulFirst && c <= kHangulLast) {
      // The range check above keeps the index within the table: the last syllable has offset
      // 11171, which gives 18.
      c = kHangulInitials[(c - kHangulFirst) / kHangulSyllablesPerInitial];
    }
    if (c == u' ') {
      // Spaces after a non-ASCII character are dropped and those after ASCII are kept, so "한 국"
      // gives ㅎㄱ while "a b" keeps its space. last_non_space is not changed by spaces, so a whole
      // run of them is treated alike.
      if (last_non_space > 0x7F) continue;
    } else {
      last_non_space = c;
    }
    out += c;
  }
}

std::u16string KoreanInitials(std::u16string_view text) {
  std::u16string out;
  KoreanInitials(text, out);
  return out;
}

void SplitTypedAndBopomofo(std::u16string_view input, std::u16string& typed, std::u16string& bopomofo) {
  typed.clear();
  bopomofo.clear();
  for (char16_t c : input) (IsBopomofoLetter(c) ? bopomofo : typed) += c;
}

// Cuts the keyword into alternating runs of Bopomofo and other characters, then divides a Bopomofo
// run that is not known as a whole. Each step takes a prefix grown letter by letter while it is
// known: if A, AB and C are known but ABC is not, the pieces are AB and C. Joined in order, the
// pieces give the keyword again.
void SplitBopomofo(const CPhoneticTables& tables, std::u16string_view keyword, std::vector<BopomofoPiece>& pieces) {
  pieces.clear();
  const std::u16string_view syllables = tables.ZhuyinSyllables();
  // A plain substring test, so an unfinished syllable counts as known as soon as its letters occur
  // together in the syllable text.
  auto known = [&](std::u16string_view s) { return syllables.find(s) != std::u16string_view::npos; };
  std::size_t i = 0;
  while (i < keyword.size()) {
    const bool letters = IsBopomofoLetter(keyword[i]);
    std::size_t j = i + 1;
    while (j < keyword.size() && IsBopomofoLetter(keyword[j]) == letters) ++j;
    std::u16string_view run = keyword.substr(i, j - i);
    i = j;
    if (!letters) {
      pieces.push_back({false, run});
      continue;
    }
    while (run.size() > 1 && !known(run)) {
      std::size_t length = 0;
      while (length < run.size() && known(run.substr(0, length + 1))) ++length;
      // When even the first letter is unknown the loop could not advance, so what remains becomes
      // one piece.
      if (length == 0) break;
      pieces.push_back({true, run.substr(0, length)});
      // The whole run was not known, so length is smaller than run.size() and the remainder is
      // never empty.
      run.remove_prefix(length);
      if (known(run)) break;
    }
    pieces.push_back({true, run});
  }
}

std::u16string BopomofoPieceText(const BopomofoPiece& piece) {
  std::u16string s;
  // The marker tells a Zhuyin piece from typed text once both are plain strings.
  if (piece.zhuyin) s = kZhuyinPieceMarker;
  s += piece.text;
  return s;
}

bool MatchSequence(std::span<const std::u16string_view> candidates, std::u16string_view reading) {
  return MatchSequenceImpl(candidates, reading);
}

bool MatchSequence(std::span<const std::u16string> candidates, std::u16string_view reading) {
  return MatchSequenceImpl(candidates, reading);
}

void AnnotateZhuyin(const CPhoneticTables& tables, std::u16string_view text, std::u16string& out) {
  out.clear();
  // Without Zhuyin data the result is empty, not the bare text; AnnotatePinyin in the same
  // situation returns the text unchanged.
  if (!tables.ZhuyinLoaded()) return;
  for (char16_t c : text) {
    out += c;
    int index = CharacterIndex(tables, c);
    if (index < 0) continue;
    out += u'(';
    out += tables.ZhuyinKey(static_cast<std::size_t>(index));
    out += u')';
  }
}

std::u16string AnnotateZhuyin(const CPhoneticTables& tables, std::u16string_view text) {
  std::u16string out;
  AnnotateZhuyin(tables, text, out);
  return out;
}

void AnnotatePinyin(const CPhoneticTables& tables, std::u16string_view text, std::u16string& out) {
  out.clear();
  if (!tables.ReadingsLoaded()) {
    out.assign(text);
    return;
  }
  for (char16_t c : text) {
    out += c;
    int index = CharacterIndex(tables, c);
    if (index < 0) continue;
    std::u16string_view readings = tables.Readings(static_cast<std::size_t>(index));
    out += u'(';
    // Only the first reading is shown. With a single reading find returns npos, and substr then
    // takes all of it.
    out += readings.substr(0, readings.find(u','));
    out += u')';
  }
}

std::u16string AnnotatePinyin(const CPhoneticTables& tables, std::u16string_view text) {
  std::u16string out;
  AnnotatePinyin(tables, text, out);
  return out;
}
