// The subcommands of cuepad-catalogue and the small helpers they share.
// A subcommand is one file that defines one Subcommand object; main.cpp lists
// them and reads their command lines (CLI11 subcommands). To add one: write its file, declare it below, add it to the
// list.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_line.h"
#include "catalogue/playlist.h"

namespace cuepad_catalogue {

inline constexpr std::string_view kProgramName = "cuepad-catalogue";
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a file could not be read or written
inline constexpr int kExitUsage = 2;    // bad arguments

// A subcommand's arguments, read by main.cpp: options are "--name" or
// "--name VALUE" ("--name=VALUE" too); "--" ends them.
struct ParsedArgs {
  std::map<std::string, std::string> values;  // options that take a value
  std::set<std::string> flags;                // options without one
  std::vector<std::string> operands;
  bool help = false;  // --help or -h was given
};

struct Subcommand {
  std::string_view name;
  std::string_view synopsis;  // the arguments, as in the usage line
  std::string_view summary;   // one line for the command list
  std::string_view details;   // the rest of the subcommand's --help
  // Runs with its arguments read; --help was answered before.
  int (*run)(const Subcommand& self, const ParsedArgs& args);
  std::vector<std::string> value_options;  // the options that take a value
  std::vector<std::string> flag_options;   // the options without one
};

extern const Subcommand kRecordsCommand;
extern const Subcommand kSortCommand;
extern const Subcommand kLanguageNameCommand;
extern const Subcommand kSampleCommand;
extern const Subcommand kIsoTableCommand;
extern const Subcommand kBuildCommand, kPackCommand;
extern const Subcommand kSearchCommand, kReadingsCommand;

// Prints "cuepad-catalogue NAME: message" and the usage line to stderr;
// returns kExitUsage.
int UsageError(const Subcommand& command, const std::string& message);

// Prints "cuepad-catalogue NAME: message" to stderr; returns kExitFailure.
int Failure(const Subcommand& command, const std::string& message);

// The full help of a subcommand, to stdout; returns kExitOk.
int PrintHelp(const Subcommand& command);

// Adds the command to app as a CLI11 subcommand that reads its options and
// operands into *out; an option given twice is refused where it is read.
CLI::App* AddSubcommand(CLI::App* app, const Subcommand& command, ParsedArgs* out);

// Prints what is wrong with a command's arguments (an unknown option, a
// missing value, an option given twice) with the usage line; returns
// kExitUsage.
int ArgumentsError(const Subcommand& command, const command_line::Error& error);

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
