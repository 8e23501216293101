// records FILE: the records the playlist reader makes of a playlist file.
#include "tools/cuepad-catalogue/subcommand.h"

namespace cuepad_catalogue {
namespace {

// Prints what the playlist reader keeps of a file, one record per line. The whole file is read
// into memory before the first line is written, so an unreadable playlist gives an error and no
// partial output.
int RunRecords(const Subcommand& self, const ParsedArgs& args) {
  std::string path;
  int exit_code = kExitOk;
  if (!OneOperand(self, args, "playlist FILE", &path, &exit_code)) return exit_code;

  PlaylistContents contents;
  if (!ReadPlaylistOrReport(self, path, &contents)) return kExitFailure;
  LineWriter out;
  for (const std::u16string& record : contents.records) out.Line(record);
  // A failed write, such as to a full disk, turns into an error status here.
  if (!out.Finish()) return Failure(self, "cannot write to standard output");
  return kExitOk;
}

}  // namespace

const Subcommand kRecordsCommand = {
    "records",
    "FILE",
    "print the song records read from a playlist file, one per line (UTF-8)",
    "FILE is a playlist in UTF-16LE, UTF-8 or the ANSI code page, told apart by\n"
    "its byte-order mark. Comment lines, section lines (#kor) and lines that are\n"
    "not records are left out; records after a section line carry its language.\n"
    "A missing or unreadable FILE is an error (exit status 1).\n",
    RunRecords,
    {},
    {},
};

}  // namespace cuepad_catalogue
