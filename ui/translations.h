// The translation table of the three interface languages. Captions are
// written in the code as English keys and looked up at the moment they are
// set (captions.h sets them on the screen).
//
// The interface language is application-wide: 0 English (at start), 1
// Simplified Chinese, 2 Traditional Chinese. Window thread only.
#pragma once

#include <span>
#include <string>
#include <string_view>

inline constexpr int kLanguageEnglish = 0;
inline constexpr int kLanguageSimplifiedChinese = 1;
inline constexpr int kLanguageTraditionalChinese = 2;
inline constexpr int kLanguageCount = 3;

// One row of the translation table: the English key and its two Chinese
// texts. An empty text stands for "no translation" (the key is shown).
struct TranslationRow {
  std::u16string_view key;
  std::u16string_view simplified;
  std::u16string_view traditional;
};

// The built-in table, 70 rows, in lookup order.
std::span<const TranslationRow> TranslationTable();
// The wait window's texts, looked up after the table above.
std::span<const TranslationRow> WaitWindowTable();

// The text of key in the given language: the first row whose key equals key
// ignoring the case of a to z; the key itself when no row matches, when the
// row's text is empty, or for English and unknown languages. An empty key
// gives an empty text. Each call returns its own copy.
std::u16string TranslateFor(std::u16string_view key, int language);
// The same in the current interface language.
std::u16string Translate(std::u16string_view key);
// True when key has a text of its own in the current language (Translate
// gives something other than the key).
bool HasTranslation(std::u16string_view key);

// The current interface language, and setting it without touching the screen
// (out-of-range indices are ignored).
int InterfaceLanguage();
void SetInterfaceLanguageIndex(int language);
bool IsChineseLanguage(int language);

// The font face of a language: "Arial", "Noto Sans CJK SC Regular",
// "Noto Sans CJK TC Regular"; Arial for unknown indices.
std::u16string_view LanguageFace(int language);
std::u16string_view InterfaceFace();

// The settings popup's title: "Control" and "Setting" translated and joined
// directly when "Control" has a translation (Chinese), else "Control" + " " +
// the translation of "Setting" ("Control Setting").
std::u16string SettingsPopupTitle();

// "%s (0)" of a translated label: the pitch and tempo labels at rest.
std::u16string LabelWithZero(std::u16string_view key);
