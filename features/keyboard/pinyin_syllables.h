// The pinyin letters of a composition cut into syllables the way a pinyin
// input method shows them while the guest types: "nf" -> "n'f", "nianfei" ->
// "nian'fei", "xianguo" -> "xian'guo". The song search takes the pieces
// between the apostrophes as candidates that must start the readings of
// characters in a row, so a cut that follows the syllables finds the titles a
// guest means.
//
// A piece is a whole syllable, an initial standing for its syllable (b, zh,
// ...; the guest's short form), or at the end, the start of a syllable still
// being typed ("zhon"). The cut with the fewest pieces wins, and of those the
// one whose earlier pieces are longer ("fang'an", not "fan'gan"). Letters
// that fit no syllable (a leading "i", "u" or "v") stand alone. Apostrophes the
// guest typed stay where they are and cut there.
#pragma once

#include <string>
#include <string_view>

// letters: small letters a-z and apostrophes; anything else is copied as it
// is.
std::u16string SplitPinyinSyllables(std::u16string_view letters);
