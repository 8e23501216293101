/*
 * Registers a subcommand's options with the command line parser, reports errors in one format, and
 * handles playlist input and text output for the subcommands. AddSubcommand installs callbacks
 * that fill a ParsedArgs during parsing; a subcommand's run function then checks those arguments
 * with OneOperand and ParseUnsigned. UsageError and Failure both print and return the exit code,
 * so a caller can report and leave in one statement. LineWriter collects output in memory and
 * remembers a failed write until Finish is asked about it.
 */
#include "tools/cuepad-catalogue/subcommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/code_page.h"
#include "platform/env.h"

namespace cuepad_catalogue {

namespace {

// A string_view need not end in a NUL, so the command's texts are printed with an explicit length,
// which printf takes as an int.
void PrintUsageLine(std::FILE* out, const Subcommand& command) {
  std::fprintf(out, "usage: %s %.*s %.*s\n", kProgramName.data(), static_cast<int>(command.name.size()),
               command.name.data(), static_cast<int>(command.synopsis.size()), command.synopsis.data());
}

}  // namespace

int UsageError(const Subcommand& command, const std::string& message) {
  std::fprintf(stderr, "%s %.*s: %s\n", kProgramName.data(), static_cast<int>(command.name.size()), command.name.data(),
               message.c_str());
  PrintUsageLine(stderr, command);
  std::fprintf(stderr, "Try '%s %.*s --help'.\n", kProgramName.data(), static_cast<int>(command.name.size()),
               command.name.data());
  return kExitUsage;
}

int Failure(const Subcommand& command, const std::string& message) {
  std::fprintf(stderr, "%s %.*s: %s\n", kProgramName.data(), static_cast<int>(command.name.size()), command.name.data(),
               message.c_str());
  return kExitFailure;
}

int PrintHelp(const Subcommand& command) {
  PrintUsageLine(stdout, command);
  std::printf("%.*s\n", static_cast<int>(command.summary.size()), command.summary.data());
  if (!command.details.empty()) {
    std::printf("\n%.*s", static_cast<int>(command.details.size()), command.details.data());
  }
  return kExitOk;
}

// The callbacks keep the out pointer and write through it when arguments are read, so *out must
// outlive parsing. An empty string returned from a callback means accepted; other text is the
// reason for refusal.
CLI::App* AddSubcommand(CLI::App* app, const Subcommand& command, ParsedArgs* out) {
  CLI::App* sub = app->add_subcommand(std::string(command.name), std::string(command.summary));
  command_line::Configure(sub);
  command_line::AddFlag(sub, "-h,--help", [out] {
    out->help = true;
    return std::string();
  });
  for (const std::string& name : command.value_options) {
    command_line::AddOption(sub, name, [out, name](const std::string& value) {
      // emplace leaves an existing entry alone, so on a repeat the first value stays and the
      // message is returned.
      return out->values.emplace(name, value).second ? std::string() : "option " + name + " given twice";
    });
  }
  for (const std::string& name : command.flag_options) {
    command_line::AddFlag(sub, name, [out, name] {
      return out->flags.insert(name).second ? std::string() : "option " + name + " given twice";
    });
  }
  command_line::AddOperands(sub, "operands", &out->operands);
  return sub;
}

int ArgumentsError(const Subcommand& command, const command_line::Error& error) {
  switch (error.kind) {
    case command_line::ErrorKind::kRefusedValue:
      return UsageError(command, error.message);
    case command_line::ErrorKind::kMissingValue:
      return UsageError(command, "option " + error.argument + " needs a value");
    case command_line::ErrorKind::kUnknownArgument:
      break;
  }
  return UsageError(command, "unknown option " + error.argument);
}

// On failure *operand is left untouched and *exit_code is set; on success it is the other way
// round.
bool OneOperand(const Subcommand& command, const ParsedArgs& args, std::string_view what, std::string* operand,
                int* exit_code) {
  if (args.operands.size() != 1) {
    *exit_code = UsageError(command, args.operands.empty() ? "missing " + std::string(what)
                                                           : "expected one " + std::string(what) + ", got " +
                                                                 std::to_string(args.operands.size()) + " operands");
    return false;
  }
  *operand = args.operands[0];
  return true;
}

bool ParseUnsigned(std::string_view text, unsigned long long max, unsigned long long* value) {
  if (text.empty()) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    unsigned d = static_cast<unsigned>(c - '0');
    // Tests v * 10 + d <= max without computing a product that could overflow; checking d > max
    // first keeps max - d from wrapping. With max 2147483647 and v 214748364, the digit 7 gives a
    // limit of 214748364 and passes, but 8 gives 214748363 and is refused.
    if (d > max || v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  *value = v;
  return true;
}

bool ReadPlaylistOrReport(const Subcommand& command, const std::string& path, PlaylistContents* out) {
  platform::Env* env = platform::CurrentEnv();
  if (!env->Exists(path)) {
    Failure(command, "cannot read " + path + ": no such file");
    return false;
  }
  if (env->IsFolder(path)) {
    Failure(command, "cannot read " + path + ": it is a folder");
    return false;
  }
  if (!ReadPlaylistFile(path, out)) {
    Failure(command, "cannot open " + path);
    return false;
  }
  return true;
}

LineWriter::~LineWriter() { Finish(); }

void LineWriter::Line(std::u16string_view text) {
  buffer_ += platform::Utf16ToUtf8(text);
  buffer_.push_back('\n');
  // Writes out once 65536 bytes have gathered. The result can be ignored here because failed_
  // keeps it for the final Finish.
  if (buffer_.size() >= (1u << 16)) Finish();
}

bool LineWriter::Finish() {
  // After one failure nothing more is written, yet the buffer is still cleared below, so it does
  // not grow with further lines.
  if (!buffer_.empty() && !failed_) {
    failed_ = std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size();
  }
  buffer_.clear();
  // fwrite may only have filled stdio's own buffer; a full disk can first show up in this flush.
  if (std::fflush(stdout) != 0) failed_ = true;
  return !failed_;
}

}  // namespace cuepad_catalogue
