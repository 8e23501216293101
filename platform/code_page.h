// Conversion between UTF-16 text and 8-bit code pages, through ICU.
//
// Code page numbers are the Windows ones the stored files and settings use:
// 1252, 936, 950, 949, 932, 65001 (UTF-8), and so on. kAnsiCodePage (-1) means
// the system ANSI code page, which on this platform is the setting "CodePage"
// (default 1252) and is told to this module with SetAnsiCodePage at start-up.
//
// All functions are thread-safe and never fail visibly: bytes that cannot be
// decoded become U+FFFD, characters that cannot be encoded become the
// replacement byte.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr int kAnsiCodePage = -1;
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kDefaultAnsiCodePage = 1252;

// The code page that kAnsiCodePage stands for.
int AnsiCodePage();
void SetAnsiCodePage(int code_page);

// Decodes bytes in code_page. With precompose, the result is put in NFC
// (composed) form, as the ANSI reader does; UTF-8 input is never recomposed by
// callers that follow the reader's rules.
std::u16string DecodeCodePage(int code_page, std::string_view bytes, bool precompose);

// Encodes text in code_page. For code pages other than UTF-8 every character
// without a representation becomes `replacement`. Lone surrogates become the
// replacement too (UTF-8: U+FFFD).
std::string EncodeCodePage(int code_page, std::u16string_view text, char replacement = '#');

// UTF-8 helpers for tools, logs and tests.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace platform
