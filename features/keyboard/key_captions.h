// The captions of the in-interface keyboard's keys 190 to 242 for its Caps
// and Shift state: four tables of one entry per key in id order, chosen by
// caps × 2 + shift. Caps turns the letters' case round, Shift chooses every
// key's upper symbol. An entry of 0 leaves the key's caption as it is: the
// keys BackSpace (203), 204, Caps (218), Enter (230), Shift (231) and Space
// (242) keep the captions they were made with.
//
// With the Zhuyin layout (the Chinese (Taiwan) input language, typing into
// the search box) the keys without Caps and Shift show the standard Zhuyin
// keyboard's symbols instead: ㄅ on 1, ㄆ on q, ㄇ on a, ㄈ on z, ..., the
// tone marks ˇ ˋ ˊ ˙ on 3, 4, 6, 7; ` = [ ] \ and ' keep their characters.
// Caps or Shift show the Latin tables, as a Zhuyin input method types Latin
// letters with them.
#pragma once

class CDXUTDialog;

enum class KeyLayout { kLatin, kZhuyin };

// The character key_id types in that state (its caption), or 0 for a key
// without one (the six above, or an id outside 190 to 242).
char16_t KeyCharacter(int key_id, int caps, int shift, KeyLayout layout = KeyLayout::kLatin);

// Sets every key of the keyboard dialog that has a character to it, as a
// caption of one character.
void RefreshKeyCaptions(CDXUTDialog& keyboard, int caps, int shift, KeyLayout layout = KeyLayout::kLatin);
