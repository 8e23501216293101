// Program output bytes through the console runner's decoding and line split.
// The first byte picks the code page; the rest is the output.
//
// Checks that every line is a stretch of the decoded text that is followed by
// its separator, with no LF inside, and that nothing after the last separator
// becomes a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/console_runner.h"
#include "platform/code_page.h"

namespace {

constexpr int kCodePages[] = {1252, platform::kCodePageUtf8, 936, 950, 949, 932};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  int code_page = kCodePages[data[0] % (sizeof kCodePages / sizeof kCodePages[0])];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  std::u16string text = platform::DecodeCodePage(code_page, bytes, false);
  std::vector<std::u16string> lines = ConsoleOutputLines(bytes, code_page);
  Check(lines == SplitOutputLines(text));

  std::size_t pos = 0;
  for (const std::u16string& line : lines) {
    Check(line.find(u'\n') == std::u16string::npos);
    Check(text.compare(pos, line.size(), line) == 0);
    pos += line.size();
    Check(pos < text.size());
    char16_t separator = text[pos];
    Check(separator == u'\n' || separator == u'\r');
    // A CR ends a line only where no LF is left.
    if (separator == u'\r') Check(text.find(u'\n', pos) == std::u16string::npos);
    ++pos;
  }
  // What is left holds no separator.
  std::u16string_view rest = std::u16string_view(text).substr(pos);
  Check(rest.find(u'\n') == std::u16string_view::npos && rest.find(u'\r') == std::u16string_view::npos);
  return 0;
}
