// sort FILE --key K [--descending]: the records of a playlist in the order
// the catalogue sorts them by.
#include <climits>

#include "catalogue/sortable_string_array.h"
#include "tools/cuepad-catalogue/subcommand.h"

namespace cuepad_catalogue {
namespace {

// A helper that fails has already printed its message, so each early return only passes on an exit
// code. OneOperand supplies that code itself through exit_code.
int RunSort(const Subcommand& self, const ParsedArgs& args) {
  std::string path;
  int exit_code = kExitOk;
  if (!OneOperand(self, args, "playlist FILE", &path, &exit_code)) return exit_code;
  auto key = args.values.find("--key");
  if (key == args.values.end()) return UsageError(self, "--key K is required");
  unsigned long long key_code = 0;
  // Capping at INT_MAX keeps the later cast to int exact: 2147483647 passes, while 2147483648 is a
  // usage error.
  if (!ParseUnsigned(key->second, INT_MAX, &key_code)) {
    return UsageError(self, "--key needs a sort key code (a whole non-negative number), not '" + key->second + "'");
  }

  PlaylistContents contents;
  if (!ReadPlaylistOrReport(self, path, &contents)) return kExitFailure;
  CSortableStringArray array;
  array.strings() = std::move(contents.records);
  // The second argument is true when --descending is absent.
  array.Sort(static_cast<int>(key_code), args.flags.count("--descending") == 0);
  LineWriter out;
  for (const std::u16string& record : array) out.Line(record);
  // Finish is called here because the destructor, which also flushes, has no way to report a
  // failed write as an exit code.
  if (!out.Finish()) return Failure(self, "cannot write to standard output");
  return kExitOk;
}

}  // namespace

// For example, code 39 is 2 * 16 + 7, so field 7 with sub-field 2, and 23 is 1 * 16 + 7, the same
// field with sub-field 1.
const Subcommand kSortCommand = {
    "sort",
    "FILE --key K [--descending]",
    "print the records of a playlist file sorted by a sort key code",
    "K is a sort key code: the field number in the low four bits, the info\n"
    "sub-field above them. In use: 0 song number, 1 title, 2 artist, 3 file\n"
    "name, 5 album, 6 memo, 7 track, 8 language, 23 genre, 39 year. Titles and\n"
    "artists drop a <n> sort prefix (two prefixed values compare by their\n"
    "numbers) and compare upper-cased (a-z only). Records with equal keys come\n"
    "out in no particular order.\n",
    RunSort,
    {"--key"},
    {"--descending"},
};

}  // namespace cuepad_catalogue
