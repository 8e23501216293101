// Index files as a player's archive might carry them: arbitrary bytes through
// the whole-file reader (into records and into lines, with any claimed size),
// the counts line parser and the group line parser with the group text cut.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "catalogue/catalogue_pages.h"
#include "catalogue/index_file_readers.h"
#include "catalogue/index_files.h"
#include "catalogue/record_groups.h"
#include "platform/env.h"
#include "platform/env_fake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);

  std::size_t lines = 0;
  SplitWholeFileLines(text, [&](std::u16string_view line) {
    ++lines;
    LanguageCounts counts;
    ParseLanguageCounts(line, &counts);
    for (std::int64_t c : counts) {
      if (c < 0) __builtin_trap();
    }
    const GroupLine group = ParseGroupLine(line);
    const std::u16string kept = GroupTextFor(line, group.count, group.first);
    if (kept.size() >= kGroupTextUnits) __builtin_trap();
  });
  if (lines > text.size() + 1) __builtin_trap();

  static platform::FakeEnv env;
  platform::ScopedEnv scoped(&env);
  env.SetFile("/t/f.txt", std::string(reinterpret_cast<const char*>(data), size));
  const std::int64_t claimed = size > 0 ? static_cast<std::int64_t>(data[0]) << (data[size - 1] % 40) : 0;
  auto store = std::make_shared<RecordStore>();
  RecordRefList records;
  ReadWholeFile("/t/f.txt", store, &records, claimed);
  if (records.size() > size / 2 + 1) __builtin_trap();
  ReadWholeFile("/t/f.txt", store, &records, claimed);  // every line found again
  TextLineList group_lines;
  ReadWholeFile("/t/f.txt", &group_lines, claimed);
  if (group_lines.size() != records.size()) __builtin_trap();
  ReadLines("/t/f.txt", &group_lines, claimed);
  if (group_lines.size() > size + 1) __builtin_trap();
  return 0;
}
