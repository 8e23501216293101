// sample ... OUTFILE: writes a sample catalogue.
#include "catalogue/sample_catalogue.h"
#include "tools/cuepad-catalogue/subcommand.h"

namespace cuepad_catalogue {
namespace {

// A bound on --songs that keeps the file well below what a player serves and
// what memory holds while it is made.
constexpr unsigned long long kMaxSongs = 10'000'000;

// Fills a SampleCatalogueOptions from the arguments and hands it to WriteSampleCatalogue. An
// option that is not given keeps the default of that struct. All options are checked before the
// file is written, so a usage error leaves an existing OUTFILE alone.
int RunSample(const Subcommand& self, const ParsedArgs& args) {
  std::string path;
  int exit_code = kExitOk;
  if (!OneOperand(self, args, "OUTFILE", &path, &exit_code)) return exit_code;

  SampleCatalogueOptions options;
  // Shared by --songs and --seed; each copies it out at once after a successful parse.
  unsigned long long number = 0;
  if (auto it = args.values.find("--songs"); it != args.values.end()) {
    // 0 is allowed, and so is exactly 10000000; 10000001 is a usage error. The bound also keeps
    // the cast to size_t free of loss where that type has 32 bits.
    if (!ParseUnsigned(it->second, kMaxSongs, &number)) {
      return UsageError(
          self, "--songs needs a whole number from 0 to " + std::to_string(kMaxSongs) + ", not '" + it->second + "'");
    }
    options.songs = static_cast<std::size_t>(number);
  }
  if (auto it = args.values.find("--seed"); it != args.values.end()) {
    // The seed may use the full 64-bit range, so the only numbers refused are those that do not
    // fit it.
    if (!ParseUnsigned(it->second, UINT64_MAX, &number)) {
      return UsageError(self, "--seed needs a whole non-negative number, not '" + it->second + "'");
    }
    options.seed = number;
  }
  if (auto it = args.values.find("--encoding"); it != args.values.end()) {
    // The spelling must match exactly: "utf8" is taken, "UTF8" or "utf-8" is a usage error.
    if (it->second == "utf16")
      options.encoding = SampleEncoding::kUtf16;
    else if (it->second == "utf8")
      options.encoding = SampleEncoding::kUtf8;
    else if (it->second == "ansi")
      options.encoding = SampleEncoding::kAnsi;
    else
      return UsageError(self, "--encoding is utf16, utf8 or ansi, not '" + it->second + "'");
  }
  if (auto it = args.values.find("--line-end"); it != args.values.end()) {
    if (it->second == "lf")
      options.line_end = SampleLineEnd::kLf;
    else if (it->second == "crlf")
      options.line_end = SampleLineEnd::kCrLf;
    else
      return UsageError(self, "--line-end is lf or crlf, not '" + it->second + "'");
  }
  // A bare flag: being present is what counts, and it has no value to check.
  options.sections = args.flags.count("--sections") > 0;

  if (!WriteSampleCatalogue(path, options)) return Failure(self, "cannot write " + path);
  return kExitOk;
}

}  // namespace

// The defaults in the help text repeat those of SampleCatalogueOptions, so a change there has to
// be made here too.
const Subcommand kSampleCommand = {
    "sample",
    "[--songs N] [--seed S] [--encoding utf16|utf8|ansi] [--line-end lf|crlf] [--sections] OUTFILE",
    "write a sample playlist file, the same bytes for the same options",
    "Defaults: --songs 1000 --seed 1 --encoding utf16 --line-end crlf.\n"
    "The songs are English, Chinese (chi, zht), Korean, Japanese, French, Spanish,\n"
    "German, Italian and Portuguese, with sort prefixes, memos, info fields and\n"
    "repeated artists and albums. --sections groups them under section lines\n"
    "(#kor ...) instead of giving each record its lang= field. utf16 and utf8\n"
    "files start with a byte-order mark; ansi is code page 1252 and holds only the\n"
    "songs whose text that code page can represent.\n",
    RunSample,
    {"--songs", "--seed", "--encoding", "--line-end"},
    {"--sections"},
};

}  // namespace cuepad_catalogue
