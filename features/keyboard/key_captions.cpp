#include "features/keyboard/key_captions.h"

// GCC 12 reports a string assignment of one or two characters, inlined from
// the standard library, as an overlapping copy (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <array>
#include <string_view>

#include "ui/control_ids.h"
#include "ui/toolkit/button.h"
#include "ui/toolkit/dialog.h"

namespace {

constexpr int kKeyCount = IDC_KEY_LAST - IDC_KEY_FIRST + 1;  // 53
using KeyTable = std::array<char16_t, kKeyCount>;

// One table from the characters of its four rows; the keys between them
// (BackSpace, 204, Caps, Enter, Shift, Space) get 0.
constexpr KeyTable MakeTable(std::u16string_view row0, std::u16string_view row1, std::u16string_view row2,
                             std::u16string_view row3) {
  KeyTable t{};
  int i = 0;
  for (char16_t c : row0) t[i++] = c;  // 190 to 202
  i += 2;                              // 203 BackSpace, 204
  for (char16_t c : row1) t[i++] = c;  // 205 to 217
  i += 1;                              // 218 Caps
  for (char16_t c : row2) t[i++] = c;  // 219 to 229
  i += 2;                              // 230 Enter, 231 Shift
  for (char16_t c : row3) t[i++] = c;  // 232 to 241; 242 Space stays 0
  return t;
}

// caps 0 shift 0, caps 0 shift 1, caps 1 shift 0, caps 1 shift 1.
constexpr std::array<KeyTable, 4> kTables = {
    MakeTable(u"`1234567890-=", u"qwertyuiop[]\\", u"asdfghjkl;'", u"zxcvbnm,./"),
    MakeTable(u"~!@#$%^&*()_+", u"QWERTYUIOP{}|", u"ASDFGHJKL:\"", u"ZXCVBNM<>?"),
    MakeTable(u"`1234567890-=", u"QWERTYUIOP[]\\", u"ASDFGHJKL;'", u"ZXCVBNM,./"),
    MakeTable(u"~!@#$%^&*()_+", u"qwertyuiop{}|", u"asdfghjkl:\"", u"zxcvbnm<>?"),
};

static_assert(kTables[0][IDC_KEY_BACKSPACE - IDC_KEY_FIRST] == 0 && kTables[0][IDC_KEY_CAPS - IDC_KEY_FIRST] == 0 &&
              kTables[0][IDC_KEY_ENTER - IDC_KEY_FIRST] == 0 && kTables[0][IDC_KEY_SHIFT - IDC_KEY_FIRST] == 0 &&
              kTables[0][IDC_KEY_SPACE - IDC_KEY_FIRST] == 0 && kTables[0][IDC_KEY_SPACE - IDC_KEY_FIRST - 1] == u'/');

}  // namespace

char16_t KeyCharacter(int key_id, int caps, int shift) {
  if (key_id < IDC_KEY_FIRST || key_id > IDC_KEY_LAST) return 0;
  const int table = (caps != 0 ? 2 : 0) + (shift != 0 ? 1 : 0);
  return kTables[static_cast<std::size_t>(table)][static_cast<std::size_t>(key_id - IDC_KEY_FIRST)];
}

void RefreshKeyCaptions(CDXUTDialog& keyboard, int caps, int shift) {
  for (int id = IDC_KEY_FIRST; id <= IDC_KEY_LAST; ++id) {
    const char16_t c = KeyCharacter(id, caps, shift);
    if (c == 0) continue;
    const char16_t caption[] = {c, 0};
    if (CDXUTButton* key = keyboard.GetButton(id)) key->SetText(caption);
  }
}
