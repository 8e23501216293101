// language-name CODE [--table FILE]: the display name of a language code.
#include <cstdio>

#include "catalogue/language_tables.h"
#include "platform/code_page.h"
#include "platform/env.h"
#include "tools/cuepad-catalogue/subcommand.h"

namespace cuepad_catalogue {
namespace {

// Looks up one language code in a code table and prints its display name. The table is either the
// one given with --table, which has to exist, or the client's own choice from LanguageTablePath,
// which may be missing. Notes and errors go to stderr, so stdout holds just the one name.
int RunLanguageName(const Subcommand& self, const ParsedArgs& args) {
  std::string code;
  int exit_code = kExitOk;
  if (!OneOperand(self, args, "language CODE", &code, &exit_code)) return exit_code;
  // An operand can be present and still empty, as in language-name "".
  if (code.empty()) return UsageError(self, "the language code is empty");

  platform::Env* env = platform::CurrentEnv();
  auto table = args.values.find("--table");
  std::string path;
  if (table != args.values.end()) {
    // A table named on the command line must be there.
    path = table->second;
    // A folder exists as well but cannot be read as a table, so it is refused too.
    if (!env->Exists(path) || env->IsFolder(path)) return Failure(self, "cannot read table " + path);
  } else {
    // The client's own choice; without a table the picker shows the code.
    path = LanguageTablePath();
    // Only a note, not an error: the lookup below still runs and gives back the code, and the exit
    // status stays 0.
    if (!env->Exists(path)) {
      std::fprintf(stderr, "%s %s: no language table in the data folder (%s); the code stands for itself\n",
                   kProgramName.data(), "language-name", path.c_str());
    }
  }
  LineWriter out;
  out.Line(LanguageName(path, platform::Utf8ToUtf16(code)));
  if (!out.Finish()) return Failure(self, "cannot write to standard output");
  return kExitOk;
}

}  // namespace

const Subcommand kLanguageNameCommand = {
    "language-name",
    "CODE [--table FILE]",
    "print the display name of a language code from an ISO 639 table",
    "Without --table the table is the client's: \"ISO 639 3-letter codes.txt\" in\n"
    "the data folder when it exists, else \"ISO 639-2 codes.txt\" there (the data\n"
    "folder is $CUEPAD_DATA_DIR when set). A file whose name contains \" 3-letter\"\n"
    "is read in the fixed-column format, any other as comma-separated values.\n"
    "The code itself is printed when the table has no line for it. A --table that\n"
    "cannot be read is an error (exit status 1).\n",
    RunLanguageName,
    {"--table"},
    {},
};

}  // namespace cuepad_catalogue
