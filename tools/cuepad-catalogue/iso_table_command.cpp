// iso-table --from JSON --format fixed|csv OUTFILE: an ISO 639 code table for
// the data folder, made from Debian's iso-codes data.
#include "catalogue/language_table_maker.h"
#include "platform/env.h"
#include "tools/cuepad-catalogue/subcommand.h"

namespace cuepad_catalogue {
namespace {

// Turns an iso-codes JSON file into a language code table in one of two layouts. The arguments are
// checked first, then the whole JSON is read and parsed into a list in memory, and only then is
// OUTFILE written. A bad option or an unusable input therefore leaves an existing OUTFILE as it
// was.
int RunIsoTable(const Subcommand& self, const ParsedArgs& args) {
  std::string path;
  int exit_code = kExitOk;
  if (!OneOperand(self, args, "OUTFILE", &path, &exit_code)) return exit_code;
  auto from = args.values.find("--from");
  if (from == args.values.end()) return UsageError(self, "--from JSON is required");
  // Used when --format is absent; the help text names the same default, so change both together.
  LanguageTableFormat format = LanguageTableFormat::kCsv;
  if (auto it = args.values.find("--format"); it != args.values.end()) {
    if (it->second == "fixed")
      format = LanguageTableFormat::kFixedColumns;
    else if (it->second == "csv")
      format = LanguageTableFormat::kCsv;
    else
      return UsageError(self, "--format is fixed or csv, not '" + it->second + "'");
  }

  std::string json;
  if (!platform::CurrentEnv()->ReadFile(from->second, &json)) return Failure(self, "cannot read " + from->second);
  std::vector<IsoLanguage> languages;
  // An empty list counts as a failure too, so that a JSON file without languages does not replace
  // a good table with an empty one.
  if (!ParseIsoCodesJson(json, &languages) || languages.empty()) {
    return Failure(self, from->second + " holds no iso-codes language list");
  }
  if (!WriteLanguageTable(path, languages, format)) return Failure(self, "cannot write " + path);
  return kExitOk;
}

}  // namespace

// The option lists cannot mark --from as required; RunIsoTable checks that itself.
const Subcommand kIsoTableCommand = {
    "iso-table",
    "--from JSON [--format fixed|csv] OUTFILE",
    "make an ISO 639 code table from an iso-codes JSON file",
    "JSON is a file of Debian's iso-codes package, such as\n"
    "/usr/share/iso-codes/json/iso_639-2.json or iso_639-3.json. --format fixed\n"
    "writes the fixed-column table (\"ISO 639 3-letter codes.txt\"), csv (the\n"
    "default) the comma-separated one (\"ISO 639-2 codes.txt\"), in the ANSI\n"
    "code page.\n",
    RunIsoTable,
    {"--from", "--format"},
    {},
};

}  // namespace cuepad_catalogue
