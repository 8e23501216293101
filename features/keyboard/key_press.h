// What a key of the in-interface keyboard does (keys 190 to 242; the GUI
// event handler hands them here):
//   1. the edit box the keyboard types into (the view's m_focusedEditId)
//      takes the focus if it lost it, and a pending hide of the keyboard is
//      dropped;
//   2. BackSpace sends a BackSpace press to that box when its text is not
//      empty; Caps turns Caps round and Shift off; Shift turns Shift round
//      (it stays on until pressed again or Caps is pressed); key 204 does
//      nothing; Enter takes the box's text, takes the focus away from it and
//      touches the centre region's origin, so the keyboard hides; Space and
//      every other key type their character (the key's caption for Caps and
//      Shift), with Shift held around the press where the character needs it;
//   3. after BackSpace, Enter, Space or a character, when the box is the
//      search field and the page shown is a catalogue page (mode below 6),
//      the list is searched ("LOCAL", unless a search runs) with the typed
//      character, the space, or for BackSpace and Enter the text as it was.
// Presses reach the box through the view's input, a frame later, as a real
// keyboard's do; the box's own change event then searches with its whole
// text (SearchFieldChanged).
#pragma once

class CSonglistView;

void KeyPressed(CSonglistView& view, int key_id);
