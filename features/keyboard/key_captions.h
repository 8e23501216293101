// The captions of the in-interface keyboard's keys 190 to 242 for its Caps
// and Shift state: four tables of one entry per key in id order, chosen by
// caps × 2 + shift. Caps turns the letters' case round, Shift chooses every
// key's upper symbol. An entry of 0 leaves the key's caption as it is: the
// keys BackSpace (203), 204, Caps (218), Enter (230), Shift (231) and Space
// (242) keep the captions they were made with.
#pragma once

class CDXUTDialog;

// The character key_id types in that state (its caption), or 0 for a key
// without one (the six above, or an id outside 190 to 242).
char16_t KeyCharacter(int key_id, int caps, int shift);

// Sets every key of the keyboard dialog that has a character to it, as a
// caption of one character.
void RefreshKeyCaptions(CDXUTDialog& keyboard, int caps, int shift);
