// build.txt as a player might send it: arbitrary bytes read line by line (in
// whatever encoding they look like), and as lines parsed directly. A usable
// description always names a plain file name and a CRC; nothing read is
// longer than the build line limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/build_description.h"
#include "catalogue/catalogue_limits.h"
#include "catalogue/language_list.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz_support::Env()->SetFile("/build.txt", bytes);
  const BuildDescription read = ReadBuildDescription("/build.txt");
  if (read.usable() && !IsPlainFileName(read.language_list_name)) __builtin_trap();
  if (read.usable() && !read.crc_valid) __builtin_trap();
  if (read.language_list_name.size() > kBuildLineMaxUnits) __builtin_trap();

  // The same bytes as UTF-16 lines, split at LF.
  const std::u16string text = fuzz_support::Utf16LeUnits(data, size);
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find(u'\n', start);
    lines.push_back(text.substr(start, lf == std::u16string::npos ? std::u16string::npos : lf - start));
    if (lf == std::u16string::npos) break;
    start = lf + 1;
  }
  const BuildDescription parsed = ParseBuildDescription(lines);
  if (parsed.usable() && !IsPlainFileName(parsed.language_list_name)) __builtin_trap();
  return 0;
}
