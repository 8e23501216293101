// Phonetic typing on the in-interface keyboard. With a Chinese input language
// the keys the guest taps into the search box reach no system input method,
// so the keyboard is its own: the letters form a composition that the box
// draws as an input method's (underlined at the caret) and that the frame's
// search as you type searches with, as box text "|" composition, while it is
// being typed.
//
//   Chinese (PRC) 0x0804, Chinese (Singapore) 0x1004: pinyin. The small
//     letters a-z compose, shown cut into syllables ("nianfei" shows
//     "nian'fei", "nf" shows "n'f"); the apostrophe key cuts by hand.
//   Chinese (Taiwan) 0x0404: Zhuyin. The keys show the standard Zhuyin
//     layout (key_captions.h) and its Bopomofo letters compose; the tone keys
//     do nothing (the readings search takes no tones).
//
// While a composition is up: BackSpace takes its last letter (the one before
// the last ends it, and the list is searched with the box's text again);
// Enter ends it and hides the keyboard, keeping the list it found; a tap on a
// result row ends it with the search; Space and every other character key do
// nothing, as there are no candidates to choose. Caps and Shift type Latin
// letters into the box as ever, as an input method's Caps and Shift do (they
// do nothing to a composition that is up). Only the search box composes: the
// singer's name, the lock code and the player's address take the keys as
// typed.
//
// Window thread only.
#pragma once

#include <cstdint>
#include <string>

class CSonglistView;

enum class PhoneticInput { kNone, kPinyin, kZhuyin };

// The keyboard's phonetic input for the input language and the edit box it
// types into.
PhoneticInput PhoneticInputFor(std::uint32_t input_language, int target_edit_id);

// The key's part in the view's composition, after the key press's first step
// (the box has the focus). True when the composition took the key: nothing
// else is done with it.
bool ComposeKey(CSonglistView& view, int key_id);

// Ends the view's composition (Enter): the keyword that searches the list as
// the composition did, or box_text when there was none.
std::u16string EndKeyComposition(CSonglistView& view, const std::u16string& box_text);
