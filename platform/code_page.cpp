// Code page conversion through ICU converters.
//
// ICU converters keep state and are not thread-safe, so each thread keeps its
// own, one per code page, opened on first use and closed when the thread ends.
// Both directions install callbacks of ours: decoding always substitutes
// U+FFFD (some ICU tables would give U+001A), encoding to an 8-bit code page
// writes exactly one replacement byte per character it cannot map.
#include "platform/code_page.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <atomic>
#include <climits>
#include <map>
#include <memory>
#include <vector>

namespace platform {
namespace {

constexpr UChar kReplacementChar = 0xFFFD;
// Windows code page numbers that mean "the ANSI code page" besides kAnsiCodePage.
constexpr int kCpAcp = 0;
constexpr int kCpThreadAcp = 3;
// Longest input converted in one piece (ICU counts in int32_t).
constexpr std::size_t kMaxInput = INT32_MAX / 4;

// Holds the number as it was given, even one that itself means ANSI; Resolve deals with that on
// each read. Relaxed order is enough because no other data is published with it.
std::atomic<int> g_ansi_code_page{kDefaultAnsiCodePage};

bool MeansAnsi(int code_page) { return code_page == kAnsiCodePage || code_page == kCpAcp || code_page == kCpThreadAcp; }

int Resolve(int code_page) {
  if (!MeansAnsi(code_page)) return code_page;
  int ansi = g_ansi_code_page.load(std::memory_order_relaxed);
  return MeansAnsi(ansi) ? kDefaultAnsiCodePage : ansi;
}

// ICU names to try for a Windows code page, best first.
std::vector<std::string> IcuNames(int code_page) {
  switch (code_page) {
    case 1200:
      return {"UTF-16LE"};
    case 1201:
      return {"UTF-16BE"};
    case 12000:
      return {"UTF-32LE"};
    case 12001:
      return {"UTF-32BE"};
    case 65000:
      return {"UTF-7"};
    case kCodePageUtf8:
      return {"UTF-8"};
    case 936:
      return {"windows-936", "GBK"};
    case 950:
      return {"windows-950", "Big5"};
    case 932:
      return {"windows-932", "Shift_JIS"};
    case 949:
      return {"windows-949"};
    case 20127:
      return {"US-ASCII"};
    case 20866:
      return {"KOI8-R"};
    case 21866:
      return {"KOI8-U"};
    case 20932:
      return {"EUC-JP"};
    case 51949:
      return {"EUC-KR"};
    case 54936:
      return {"GB18030"};
    case 50220:
      return {"ISO-2022-JP"};
    case 10000:
      return {"macintosh"};
    default:
      break;
  }
  std::string n = std::to_string(code_page);
  // The Windows numbers run in step with the ISO parts: 28591 gives ISO-8859-1 and 28605 gives
  // ISO-8859-15.
  if (code_page >= 28591 && code_page <= 28605) {
    return {"ISO-8859-" + std::to_string(code_page - 28590)};
  }
  return {"windows-" + n, "cp" + n, "ibm-" + n};
}

// Returns the first converter that opens, or null when none does; the caller owns it. U_SUCCESS
// also accepts ICU's warnings, such as the one for an ambiguous alias.
UConverter* OpenByNames(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(name.c_str(), &err);
    if (U_SUCCESS(err) && cnv != nullptr) return cnv;
    if (cnv != nullptr) ucnv_close(cnv);
  }
  return nullptr;
}

struct ConverterCloser {
  void operator()(UConverter* cnv) const { ucnv_close(cnv); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// The calling thread's converter for a resolved code page. An unknown code page
// falls back to the ANSI code page, and that to 1252.
UConverter* ConverterFor(int code_page) {
  // The map owns the converters, so the returned pointer is borrowed and must stay on this thread.
  thread_local std::map<int, ConverterPtr> cache;
  auto it = cache.find(code_page);
  if (it != cache.end()) return it->second.get();
  UConverter* cnv = OpenByNames(IcuNames(code_page));
  if (cnv == nullptr) {
    int ansi = Resolve(kAnsiCodePage);
    if (ansi != code_page) cnv = OpenByNames(IcuNames(ansi));
  }
  if (cnv == nullptr) cnv = OpenByNames(IcuNames(kDefaultAnsiCodePage));
  // Stored under the number asked for, even when a fallback was opened or the result is null, so
  // failed names are not tried again. The choice then holds for this thread even if the ANSI
  // setting changes later.
  cache[code_page] = ConverterPtr(cnv);
  return cnv;
}

// Picks the encoding path in EncodeCodePage. A single replacement byte would shift all later units
// of UTF-16 or UTF-32 text, so these converters must not go through EncodeWith. UTF-8 gets here
// when an unknown code page falls back to an ANSI setting of 65001.
bool IsUnicodeConverter(UConverter* cnv) {
  switch (ucnv_getType(cnv)) {
    case UCNV_UTF8:
    case UCNV_UTF16_BigEndian:
    case UCNV_UTF16_LittleEndian:
    case UCNV_UTF32_BigEndian:
    case UCNV_UTF32_LittleEndian:
    case UCNV_UTF16:
    case UCNV_UTF32:
    case UCNV_UTF7:
    case UCNV_CESU8:
      return true;
    default:
      return false;
  }
}

// ICU enters with *err already set to the conversion error; clearing it lets the conversion go on
// after U+FFFD is written.
void ToUnicodeSubstitute(const void* /*context*/, UConverterToUnicodeArgs* args, const char* /*bytes*/,
                         int32_t /*length*/, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
  *err = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &kReplacementChar, 1, 0, err);
}

struct EncodeContext {
  char replacement = '#';
  bool substituted = false;
};

void FromUnicodeSubstitute(const void* context, UConverterFromUnicodeArgs* args, const UChar* /*units*/,
                           int32_t /*length*/, UChar32 /*code_point*/, UConverterCallbackReason reason,
                           UErrorCode* err) {
  // Must return before touching context. The converter is cached and keeps the pointer to
  // EncodeWith's local EncodeContext after that call ends, and ICU calls back once more when it
  // closes the converter.
  if (reason > UCNV_IRREGULAR) return;
  auto* ctx = static_cast<EncodeContext*>(const_cast<void*>(context));
  ctx->substituted = true;
  *err = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(args, &ctx->replacement, 1, 0, err);
}

// A quick check that answers "maybe" counts as no, which only costs the slower path. Without a
// normalizer the answer is true, so callers leave the text alone.
bool IsNfc(std::u16string_view text) {
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
  if (U_FAILURE(err)) return true;
  UNormalizationCheckResult result =
      unorm2_quickCheck(nfc, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &err);
  return U_SUCCESS(err) && result == UNORM_YES;
}

std::u16string Nfc(std::u16string_view text) {
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
  if (U_FAILURE(err) || text.size() > kMaxInput) return std::u16string(text);
  if (IsNfc(text)) return std::u16string(text);
  const UChar* src = reinterpret_cast<const UChar*>(text.data());
  int32_t len = static_cast<int32_t>(text.size());
  // Composing can also lengthen text, since some precomposed characters are excluded from NFC and
  // come apart. The 16 spare units cover short cases, the retry below the rest.
  std::u16string out(text.size() + 16, u'\0');
  int32_t n =
      unorm2_normalize(nfc, src, len, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    err = U_ZERO_ERROR;
    // On overflow n is the full length needed. A buffer of exactly n units leaves no room for a
    // terminator, which ICU reports as a warning, not a failure.
    out.assign(static_cast<std::size_t>(n), u'\0');
    n = unorm2_normalize(nfc, src, len, reinterpret_cast<UChar*>(out.data()), n, &err);
  }
  if (U_FAILURE(err)) return std::u16string(text);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Encodes with an 8-bit converter; *substituted tells whether any character
// became the replacement.
std::string EncodeWith(UConverter* cnv, std::u16string_view text, char replacement, bool* substituted) {
  EncodeContext ctx;
  ctx.replacement = replacement;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_setFromUCallBack(cnv, FromUnicodeSubstitute, &ctx, nullptr, nullptr, &err);
  const UChar* src = reinterpret_cast<const UChar*>(text.data());
  int32_t len = static_cast<int32_t>(text.size());
  std::string out(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(cnv)), '\0');
  err = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()), src, len, &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    err = U_ZERO_ERROR;
    // The first pass may have set the flag before it ran out of room; the second pass decides it
    // afresh.
    ctx.substituted = false;
    out.assign(static_cast<std::size_t>(n), '\0');
    n = ucnv_fromUChars(cnv, out.data(), n, src, len, &err);
  }
  if (substituted != nullptr) *substituted = ctx.substituted;
  if (U_FAILURE(err)) return std::string();
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Composes a base character and the combining marks after it into one
// precomposed character where the code page holds that character; otherwise
// the pieces stay separate (and each is mapped or replaced on its own).
std::u16string ComposeForCodePage(UConverter* cnv, std::u16string_view text) {
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
  if (U_FAILURE(err)) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    char32_t c;
    // Takes one whole code point, surrogate pairs included; the loop then adds what follows as
    // long as it can still combine with what stands before it. The letter e and U+0301 form one
    // segment, and a plain letter after them starts the next.
    U16_NEXT(text.data(), end, text.size(), c);
    while (end < text.size()) {
      std::size_t next = end;
      U16_NEXT(text.data(), next, text.size(), c);
      if (unorm2_hasBoundaryBefore(nfc, static_cast<UChar32>(c))) break;
      end = next;
    }
    std::u16string_view segment = text.substr(start, end - start);
    std::u16string composed = Nfc(segment);
    bool substituted = true;
    // A trial run: the bytes are thrown away and only the flag counts. The letter e plus U+0301
    // composes to U+00E9, which 1252 holds, so the composed form is used. The letter o plus U+030B
    // composes to U+0151; where the code page lacks that, the two units stay apart. A segment that
    // does not get shorter skips the trial and is kept.
    if (composed.size() < segment.size()) EncodeWith(cnv, composed, '?', &substituted);
    out.append(substituted ? std::u16string(segment) : composed);
    start = end;
  }
  return out;
}

}  // namespace

int AnsiCodePage() { return Resolve(kAnsiCodePage); }

void SetAnsiCodePage(int code_page) { g_ansi_code_page.store(code_page, std::memory_order_relaxed); }

std::u16string Utf8ToUtf16(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > kMaxInput) return std::u16string();
  // One unit per byte is enough: sequences of 1, 2 or 3 bytes give one unit, and 4 bytes give two.
  // The retry below is a backstop.
  std::u16string out(utf8.size(), u'\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = 0;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &n, utf8.data(),
                       static_cast<int32_t>(utf8.size()), kReplacementChar, nullptr, &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    err = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(n), u'\0');
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), n, &n, utf8.data(), static_cast<int32_t>(utf8.size()),
                         kReplacementChar, nullptr, &err);
  }
  if (U_FAILURE(err)) return std::u16string();
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  if (utf16.empty() || utf16.size() > kMaxInput) return std::string();
  // Three bytes per unit is the most needed: a surrogate pair takes 4 bytes for 2 units, and a
  // lone surrogate becomes U+FFFD, which takes 3. With input held to kMaxInput the size still fits
  // int32_t.
  std::string out(utf16.size() * 3, '\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = 0;
  const UChar* src = reinterpret_cast<const UChar*>(utf16.data());
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &n, src, static_cast<int32_t>(utf16.size()),
                     kReplacementChar, nullptr, &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    err = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(n), '\0');
    u_strToUTF8WithSub(out.data(), n, &n, src, static_cast<int32_t>(utf16.size()), kReplacementChar, nullptr, &err);
  }
  if (U_FAILURE(err)) return std::string();
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::u16string DecodeCodePage(int code_page, std::string_view bytes, bool precompose) {
  if (bytes.empty() || bytes.size() > kMaxInput) return std::u16string();
  int cp = Resolve(code_page);
  std::u16string out;
  if (cp == kCodePageUtf8) {
    out = Utf8ToUtf16(bytes);
  } else {
    UConverter* cnv = ConverterFor(cp);
    if (cnv == nullptr) return std::u16string();
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setToUCallBack(cnv, ToUnicodeSubstitute, nullptr, nullptr, nullptr, &err);
    err = U_ZERO_ERROR;
    // Every converter gives at most two UTF-16 units per byte.
    out.assign(bytes.size() * 2 + 2, u'\0');
    // ucnv_toUChars resets the converter first and treats the input as complete, so no state
    // carries over from an earlier call, and a character cut off at the end becomes U+FFFD.
    int32_t n = ucnv_toUChars(cnv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), bytes.data(),
                              static_cast<int32_t>(bytes.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      err = U_ZERO_ERROR;
      out.assign(static_cast<std::size_t>(n) + 1, u'\0');
      n = ucnv_toUChars(cnv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), bytes.data(),
                        static_cast<int32_t>(bytes.size()), &err);
    }
    if (U_FAILURE(err)) return std::u16string();
    out.resize(static_cast<std::size_t>(n));
  }
  return precompose ? Nfc(out) : out;
}

std::string EncodeCodePage(int code_page, std::u16string_view text, char replacement) {
  if (text.empty() || text.size() > kMaxInput) return std::string();
  int cp = Resolve(code_page);
  if (cp == kCodePageUtf8) return Utf16ToUtf8(text);
  UConverter* cnv = ConverterFor(cp);
  if (cnv == nullptr) return std::string();
  if (IsUnicodeConverter(cnv)) {
    // UTF-16 and the like: only lone surrogates fail, and ICU writes U+FFFD.
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
    // Given as Unicode text, so the converter writes it in its own form: bytes FF FD in UTF-16BE,
    // FD FF in UTF-16LE.
    ucnv_setSubstString(cnv, &kReplacementChar, 1, &err);
    err = U_ZERO_ERROR;
    const UChar* src = reinterpret_cast<const UChar*>(text.data());
    int32_t len = static_cast<int32_t>(text.size());
    std::string out(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(cnv)), '\0');
    int32_t n = ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()), src, len, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      err = U_ZERO_ERROR;
      out.assign(static_cast<std::size_t>(n), '\0');
      n = ucnv_fromUChars(cnv, out.data(), n, src, len, &err);
    }
    if (U_FAILURE(err)) return std::string();
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  // Text already composed needs no segment work. Other text is composed only where the code page
  // holds the result, because normalizing all of it could turn a letter and a mark that map singly
  // into one replacement byte.
  if (IsNfc(text)) return EncodeWith(cnv, text, replacement, nullptr);
  std::u16string composed = ComposeForCodePage(cnv, text);
  return EncodeWith(cnv, composed, replacement, nullptr);
}

}  // namespace platform
