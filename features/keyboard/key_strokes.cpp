/*
 * Finds the key and Shift state behind a character by trying small letters, capitals, digits,
 * shifted digits and then the table of the other keys, and builds the events of one press from the
 * result. The virtual key codes of letters and digits are the ASCII codes of the capitals and
 * digits, so those need no table.
 */
#include "features/keyboard/key_strokes.h"

#include <string_view>

namespace {

// The keys of the US layout beside the letters and digits, by their
// unshifted and shifted characters.
struct SymbolKey {
  int key;
  char16_t plain, shifted;
};
constexpr SymbolKey kSymbolKeys[] = {
    {0xC0, u'`', u'~'}, {0xBD, u'-', u'_'},  {0xBB, u'=', u'+'}, {0xDB, u'[', u'{'},
    {0xDD, u']', u'}'}, {0xDC, u'\\', u'|'}, {0xBA, u';', u':'}, {0xDE, u'\'', u'"'},
    {0xBC, u',', u'<'}, {0xBE, u'.', u'>'},  {0xBF, u'/', u'?'}, {gfx::VK_SPACE, u' ', 0},
};
// The shifted characters of the digit keys 0 to 9.
constexpr std::u16string_view kShiftedDigits = u")!@#$%^&*(";

}  // namespace

bool KeyOfCharacter(char16_t c, int* key, bool* shift) {
  if (c >= u'a' && c <= u'z') {
    *key = 'A' + (c - u'a');
    *shift = false;
    return true;
  }
  if (c >= u'A' && c <= u'Z') {
    *key = c;
    *shift = true;
    return true;
  }
  if (c >= u'0' && c <= u'9') {
    *key = c;
    *shift = false;
    return true;
  }
  // The position is the digit: '%' stands at 5, so it gives key '5' with Shift.
  if (std::size_t at = kShiftedDigits.find(c); at != std::u16string_view::npos) {
    *key = '0' + static_cast<int>(at);
    *shift = true;
    return true;
  }
  for (const SymbolKey& k : kSymbolKeys) {
    // Space has 0 for its shifted character; without the test for 0 a null character would match
    // it and come out as Shift and Space.
    if (c == k.plain || (k.shifted != 0 && c == k.shifted)) {
      *key = k.key;
      *shift = c != k.plain;
      return true;
    }
  }
  return false;
}

std::vector<gfx::InputEvent> CharacterStrokes(char16_t c) {
  int key = 0;
  bool shift = false;
  if (!KeyOfCharacter(c, &key, &shift)) return {};
  const unsigned mods = shift ? gfx::kModShift : 0;
  std::vector<gfx::InputEvent> out;
  if (shift) out.push_back(gfx::KeyEvent(gfx::VK_SHIFT, true, gfx::kModShift));
  out.push_back(gfx::KeyEvent(key, true, mods));
  out.push_back(gfx::TextEvent(std::u16string(1, c)));
  out.push_back(gfx::KeyEvent(key, false, mods));
  // Carries no modifier, as Shift is up once it is released.
  if (shift) out.push_back(gfx::KeyEvent(gfx::VK_SHIFT, false, 0));
  return out;
}

std::vector<gfx::InputEvent> KeyStrokes(int key) { return {gfx::KeyEvent(key, true), gfx::KeyEvent(key, false)}; }
