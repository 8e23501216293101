// cuepad-catalogue: the song catalogue from the command line, for venue
// technicians. One subcommand per file; this file only dispatches.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_options.h"
#include "tools/cuepad-catalogue/subcommand.h"

namespace {

using cuepad_catalogue::Subcommand;

// Finds the subcommand named by the first argument and hands it the rest. Each entry points to a
// constant defined with its command, and both the command list and the lookup walk this array, so
// a new command needs just one more entry here. The order is the order of the printed list.
const Subcommand* const kSubcommands[] = {
    &cuepad_catalogue::kRecordsCommand, &cuepad_catalogue::kSortCommand,     &cuepad_catalogue::kLanguageNameCommand,
    &cuepad_catalogue::kSampleCommand,  &cuepad_catalogue::kIsoTableCommand, &cuepad_catalogue::kBuildCommand,
    &cuepad_catalogue::kPackCommand,    &cuepad_catalogue::kSearchCommand,   &cuepad_catalogue::kReadingsCommand,
};

// Goes to stdout when asked for and to stderr after a usage error.
void PrintOverview(std::FILE* out) {
  std::fprintf(out, "usage: %s COMMAND [ARGS...]\n\nCommands:\n", cuepad_catalogue::kProgramName.data());
  for (const Subcommand* c : kSubcommands) {
    // The precision argument of %.*s has to be an int, hence the casts from size_t.
    std::fprintf(out, "  %-14.*s %.*s\n", static_cast<int>(c->name.size()), c->name.data(),
                 static_cast<int>(c->summary.size()), c->summary.data());
  }
  std::fprintf(out, "\nRun '%s COMMAND --help' for the arguments of a command.\n",
               cuepad_catalogue::kProgramName.data());
}

}  // namespace

int main(int argc, char** argv) {
  // A negative code means that no standard option was answered and the run goes on.
  if (const int code = AnswerStandardOptions(argc, argv, "cuepad-catalogue", nullptr); code >= 0) return code;
  if (argc < 2) {
    PrintOverview(stderr);
    return cuepad_catalogue::kExitUsage;
  }
  std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintOverview(stdout);
    return cuepad_catalogue::kExitOk;
  }
  for (const Subcommand* c : kSubcommands) {
    if (c->name == name) {
      // The argc check above makes argv + 2 valid. "pack a b" passes {a, b}; a command alone
      // passes an empty list.
      std::vector<std::string> args(argv + 2, argv + argc);
      return c->run(*c, args);
    }
  }
  std::fprintf(stderr, "%s: unknown command '%s'\n\n", cuepad_catalogue::kProgramName.data(), argv[1]);
  PrintOverview(stderr);
  return cuepad_catalogue::kExitUsage;
}
