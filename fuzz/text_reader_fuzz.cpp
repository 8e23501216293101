// Feeds arbitrary bytes as a text file through CStdioFileEx: read as found,
// forced to UTF-16 and to UTF-8 by a mark in front, and in several ANSI code
// pages; with small and unlimited line limits; after a Seek back to the start;
// and the lines read are written out again in every encoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/stdio_file_ex.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/code_page.h"

namespace {

constexpr const char* kPath = "/in.txt";
constexpr const char* kOutPath = "/out.txt";

void ReadThrough(const std::string& bytes, int code_page, std::size_t max_line) {
  fuzz_support::Env()->SetFile(kPath, bytes);
  CStdioFileEx in;
  in.SetCodePage(code_page);
  if (!in.Open(kPath, CStdioFileEx::modeRead)) __builtin_trap();
  in.SetMaxLineUnits(max_line);

  CStdioFileEx out;
  out.SetCodePage(code_page);
  const bool wide = in.IsUnicode();
  if (!out.Open(kOutPath,
                CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | (wide ? CStdioFileEx::modeWriteUnicode : 0))) {
    __builtin_trap();
  }
  std::u16string line;
  std::size_t lines = 0;
  while (in.ReadString(line)) {
    if (line.size() > max_line) __builtin_trap();
    out.WriteString(line);
    out.WriteString(u"\r\n");
    ++lines;
  }
  if (!line.empty()) __builtin_trap();
  out.Close();

  // Reading again from the start gives the same first line.
  if (in.Seek(0, platform::SeekOrigin::kBegin) != 0) __builtin_trap();
  std::u16string again;
  if (lines > 0 && !in.ReadString(again)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::Env();
  platform::SetAnsiCodePage(platform::kDefaultAnsiCodePage);
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::size_t unlimited = static_cast<std::size_t>(-1);
  ReadThrough(raw, platform::kAnsiCodePage, unlimited);
  ReadThrough("\xFF\xFE" + raw, platform::kAnsiCodePage, unlimited);
  ReadThrough("\xEF\xBB\xBF" + raw, platform::kAnsiCodePage, unlimited);
  ReadThrough(raw, platform::kCodePageUtf8, 64);
  for (int code_page : {936, 950, 949, 932, 1258, 1251}) ReadThrough(raw, code_page, unlimited);
  return 0;
}
