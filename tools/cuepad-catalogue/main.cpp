// cuepad-catalogue: the song catalogue from the command line, for venue
// technicians. One subcommand per file; this file reads the command line (each
// subcommand a CLI11 subcommand) and dispatches.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_line.h"
#include "base/program_options.h"
#include "tools/cuepad-catalogue/subcommand.h"

namespace {

using cuepad_catalogue::ParsedArgs;
using cuepad_catalogue::Subcommand;

const Subcommand* const kSubcommands[] = {
    &cuepad_catalogue::kRecordsCommand, &cuepad_catalogue::kSortCommand,     &cuepad_catalogue::kLanguageNameCommand,
    &cuepad_catalogue::kSampleCommand,  &cuepad_catalogue::kIsoTableCommand, &cuepad_catalogue::kBuildCommand,
    &cuepad_catalogue::kPackCommand,    &cuepad_catalogue::kSearchCommand,   &cuepad_catalogue::kReadingsCommand,
};
constexpr std::size_t kSubcommandCount = sizeof(kSubcommands) / sizeof(kSubcommands[0]);

void PrintOverview(std::FILE* out) {
  std::fprintf(out, "usage: %s COMMAND [ARGS...]\n\nCommands:\n", cuepad_catalogue::kProgramName.data());
  for (const Subcommand* c : kSubcommands) {
    std::fprintf(out, "  %-14.*s %.*s\n", static_cast<int>(c->name.size()), c->name.data(),
                 static_cast<int>(c->summary.size()), c->summary.data());
  }
  std::fprintf(out, "\nRun '%s COMMAND --help' for the arguments of a command.\n",
               cuepad_catalogue::kProgramName.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = AnswerStandardOptions(argc, argv, "cuepad-catalogue", nullptr); code >= 0) return code;
  if (argc < 2) {
    PrintOverview(stderr);
    return cuepad_catalogue::kExitUsage;
  }
  // The first argument names the command (or asks for the overview); the
  // rest of the line is the command's.
  std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintOverview(stdout);
    return cuepad_catalogue::kExitOk;
  }
  std::size_t index = 0;
  while (index < kSubcommandCount && kSubcommands[index]->name != name) ++index;
  if (index == kSubcommandCount) {
    std::fprintf(stderr, "%s: unknown command '%s'\n\n", cuepad_catalogue::kProgramName.data(), argv[1]);
    PrintOverview(stderr);
    return cuepad_catalogue::kExitUsage;
  }

  CLI::App app(std::string(cuepad_catalogue::kProgramName), std::string(cuepad_catalogue::kProgramName));
  command_line::Configure(&app);
  ParsedArgs parsed[kSubcommandCount];
  CLI::App* subcommands[kSubcommandCount];
  for (std::size_t i = 0; i < kSubcommandCount; ++i) {
    subcommands[i] = cuepad_catalogue::AddSubcommand(&app, *kSubcommands[i], &parsed[i]);
  }
  // The command reads the rest of the line on its own: its operands never name
  // another command, and "--" ends its options, not the command.
  const Subcommand* command = kSubcommands[index];
  const ParsedArgs& args = parsed[index];
  command_line::Error error;
  if (!command_line::Parse(subcommands[index], std::vector<std::string>(argv + 2, argv + argc), &error)) {
    return cuepad_catalogue::ArgumentsError(*command, error);
  }
  if (args.help) return cuepad_catalogue::PrintHelp(*command);
  return command->run(*command, args);
}
