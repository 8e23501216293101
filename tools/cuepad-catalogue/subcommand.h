// The subcommands of cuepad-catalogue and the small helpers they share.
// A subcommand is one file that defines one Subcommand object; main.cpp lists
// them. To add one: write its file, declare it below, add it to the list.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/playlist.h"

namespace cuepad_catalogue {

inline constexpr std::string_view kProgramName = "cuepad-catalogue";
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a file could not be read or written
inline constexpr int kExitUsage = 2;    // bad arguments

struct Subcommand {
  std::string_view name;
  std::string_view synopsis;  // the arguments, as in the usage line
  std::string_view summary;   // one line for the command list
  std::string_view details;   // the rest of the subcommand's --help
  int (*run)(const Subcommand& self, const std::vector<std::string>& args);
};

extern const Subcommand kRecordsCommand;
extern const Subcommand kSortCommand;
extern const Subcommand kLanguageNameCommand;
extern const Subcommand kSampleCommand;
extern const Subcommand kIsoTableCommand;
extern const Subcommand kBuildCommand, kPackCommand;
extern const Subcommand kSearchCommand, kReadingsCommand;

// Arguments split into options and operands. Options are "--name" or
// "--name VALUE"; "--" ends them.
struct ParsedArgs {
  std::map<std::string, std::string> values;  // options that take a value
  std::set<std::string> flags;                // options without one
  std::vector<std::string> operands;
  bool help = false;  // --help or -h was given
};

// Parses args against the options a subcommand knows. On an unknown option, a
// missing value or an option given twice, prints the error with the usage line
// and returns false.
bool ParseArgs(const Subcommand& command, const std::vector<std::string>& args,
               const std::set<std::string>& value_options, const std::set<std::string>& flag_options, ParsedArgs* out);

// Prints "cuepad-catalogue NAME: message" and the usage line to stderr;
// returns kExitUsage.
int UsageError(const Subcommand& command, const std::string& message);

// Prints "cuepad-catalogue NAME: message" to stderr; returns kExitFailure.
int Failure(const Subcommand& command, const std::string& message);

// The full help of a subcommand, to stdout; returns kExitOk.
int PrintHelp(const Subcommand& command);

// Exactly one operand, or a usage error. True when *operand was set.
bool OneOperand(const Subcommand& command, const ParsedArgs& args, std::string_view what, std::string* operand,
                int* exit_code);

// A whole non-negative decimal number no larger than max.
bool ParseUnsigned(std::string_view text, unsigned long long max, unsigned long long* value);

// Reads a playlist for a subcommand. Unlike the catalogue, which takes a
// missing file as an empty catalogue, the tool reports it: false after an
// error message on stderr.
bool ReadPlaylistOrReport(const Subcommand& command, const std::string& path, PlaylistContents* out);

// Writes UTF-16 text to stdout as UTF-8, one line each.
class LineWriter {
 public:
  LineWriter() = default;
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  void Line(std::u16string_view text);
  // False when stdout could not take everything written so far.
  bool Finish();

 private:
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace cuepad_catalogue
