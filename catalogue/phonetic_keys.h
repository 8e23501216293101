// Phonetic keys of titles: what the song search matches a phonetic keyword
// against, and the annotated titles the list panel shows.
//
//   ChineseReading(中国)  -> "ZHONG1 GUO2"   pinyin with tone digits, upper-cased,
//                                          a character's readings joined by ','
//   ZhuyinReading(中国)   -> "ㄓㄨㄥ ㄍㄨㄛˊ"  Zhuyin of each first reading + tone mark
//   KoreanInitials(사랑 해) -> "ㅅㄹㅎ"
//   AnnotateZhuyin(中国)  -> "中(ㄓㄨㄥ)国(ㄍㄨㄛˊ)"
//   AnnotatePinyin(中国)  -> "中(zhōng)国(guó)"
//
// Characters without a character index (catalogue/phonetic_tables.h) write no
// reading, and the next reading then follows without a space: 中 A 国 gives
// "ZHONG1GUO2". Every function works on UTF-16 units; lone surrogates and other
// odd units are ordinary characters without a reading.
//
// Speed: the search converts every Chinese and Korean title it scans. The
// forms that write into a caller's string reuse its capacity, so a scan that
// keeps one output string allocates nothing per title; the per-character parts
// of the Chinese and Zhuyin readings come ready-made from the tables.
// All functions are pure readers of the tables: safe from any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/phonetic_tables.h"

// The private-use character some fonts and tables use for ḿ; it counts as m
// with tone 2.
inline constexpr char16_t kPrivateUseToneM = 0xE7C7;

// Marker the text form of a Zhuyin piece starts with (tools and logs).
inline constexpr char16_t kZhuyinPieceMarker[] = u"Zhuyin:";

enum class ToneForm {
  kDigit,  // the tone number as decimal digits
  kMark,   // the tone's character in the tone marks table, trimmed of spaces
};

// The reading without tone marks, and its tone: every toned letter becomes its
// plain letter (U+E7C7 becomes m, tone 2); the last toned letter gives the
// tone; a tone of 0 is none. Both outputs are cleared first and stay empty
// when the character readings table is not loaded.
void PlainPinyin(const CPhoneticTables& tables, std::u16string_view reading, ToneForm form, std::u16string& plain,
                 std::u16string& tone);

// The Zhuyin of a plain pinyin syllable: from each position i in turn, the
// first entry of the letter at i whose key equals the rest of the text from i.
// Empty without a match. A position whose character has no letter slot (not
// 'a' to 'a' + 31) has no entries and the walk goes on with the next one. The
// result points into the tables.
std::u16string_view PinyinToZhuyin(const CPhoneticTables& tables, std::u16string_view plain);

// One character's part of ChineseReading: its readings (split at ',', empty
// ones dropped) in digit form, ü as v, joined by ',', ASCII letters upper-cased.
void ChineseKeyOfReadings(const CPhoneticTables& tables, std::u16string_view readings, std::u16string& out);
// One character's part of ZhuyinReading: the first non-empty reading in mark
// form, as Zhuyin, followed by its tone mark.
void ZhuyinKeyOfReadings(const CPhoneticTables& tables, std::u16string_view readings, std::u16string& out);

// The pinyin reading text; empty when the character readings table is not
// loaded.
void ChineseReading(const CPhoneticTables& tables, std::u16string_view text, std::u16string& out);
std::u16string ChineseReading(const CPhoneticTables& tables, std::u16string_view text);

// The Zhuyin reading text; empty when the pinyin to Zhuyin table is not loaded.
void ZhuyinReading(const CPhoneticTables& tables, std::u16string_view text, std::u16string& out);
std::u16string ZhuyinReading(const CPhoneticTables& tables, std::u16string_view text);

// Hangul syllables U+AC00..U+D7A3 become their initial consonant (compatibility
// letters, doubled consonants as single ones); the text is trimmed of white
// space (ASCII) and the spaces after a character above U+007F are dropped up to
// the next character that is not a space. Needs no tables.
void KoreanInitials(std::u16string_view text, std::u16string& out);
std::u16string KoreanInitials(std::u16string_view text);

// U+3105..U+312F and U+31A0..U+31BA.
inline bool IsBopomofoLetter(char16_t c) { return (c >= 0x3105 && c <= 0x312F) || (c >= 0x31A0 && c <= 0x31BA); }

// The Bopomofo letters of input, in order, and everything else, in order.
void SplitTypedAndBopomofo(std::u16string_view input, std::u16string& typed, std::u16string& bopomofo);

struct BopomofoPiece {
  bool zhuyin = false;       // a Zhuyin syllable, else plain text
  std::u16string_view text;  // points into the keyword
  bool operator==(const BopomofoPiece&) const = default;
};

// Cuts the keyword into runs of other characters (plain pieces) and runs of
// Bopomofo letters, each run of letters cut into Zhuyin syllables of the
// tables' syllables text (longest known prefix first). pieces is cleared first;
// its texts point into keyword.
void SplitBopomofo(const CPhoneticTables& tables, std::u16string_view keyword, std::vector<BopomofoPiece>& pieces);
// The text form: Zhuyin pieces with kZhuyinPieceMarker in front.
std::u16string BopomofoPieceText(const BopomofoPiece& piece);

// Whether the candidates are found in the reading one after another: the
// first at the start of any reading (the start of the text, or after a space or
// ','), each further one at the start of a reading of the character that
// follows the previous candidate's character (at most one space between).
// Comparison is exact. No candidates never match.
bool MatchSequence(std::span<const std::u16string_view> candidates, std::u16string_view reading);
bool MatchSequence(std::span<const std::u16string> candidates, std::u16string_view reading);

// The text with "(", the Zhuyin and tone mark of its first reading, and ")"
// after each character with an index; empty when the pinyin to Zhuyin table is
// not loaded.
void AnnotateZhuyin(const CPhoneticTables& tables, std::u16string_view text, std::u16string& out);
std::u16string AnnotateZhuyin(const CPhoneticTables& tables, std::u16string_view text);

// The text with "(", the readings text up to its first ',' (with tone marks),
// and ")" after each character with an index; the text unchanged when the
// character readings table is not loaded.
void AnnotatePinyin(const CPhoneticTables& tables, std::u16string_view text, std::u16string& out);
std::u16string AnnotatePinyin(const CPhoneticTables& tables, std::u16string_view text);
