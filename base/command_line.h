// The command line of the tree's tools, read with CLI11 (Debian's
// libcli11-dev). Each tool keeps its own usage text, messages and exit codes;
// this is the one place that turns what CLI11 throws into a value.
//
// Options are read the way the tools have always read them: an option's value
// is the next argument, whatever it looks like; each value is handed to the
// tool the moment it is read, in the order of the command line, and a refused
// value ends the reading there; an argument no option or operand takes is kept
// and reported as the first thing wrong. No option of CLI11's own (help,
// version) is added: "--version" is answered before, by base/program_options.h,
// and each tool has its own "--help".
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace command_line {

enum class ErrorKind {
  kUnknownArgument,  // an argument nothing takes (an unknown option, an operand too many)
  kMissingValue,     // the last argument is an option that takes a value
  kRefusedValue,     // a take function refused the value
};

struct Error {
  ErrorKind kind = ErrorKind::kUnknownArgument;
  std::string argument;           // the argument as given (kUnknownArgument, kMissingValue)
  bool last = false;              // the argument is the command line's last
  std::string message;            // kRefusedValue: the take function's answer
  CLI::Option* option = nullptr;  // kRefusedValue, kMissingValue: the option
};

// Takes an option's value; "" accepts it, any other text refuses it with that
// message.
using TakeValue = std::function<std::string(const std::string& value)>;
using TakeFlag = std::function<std::string()>;

// Sets up an app (or a subcommand) the tools' way; Parse does it too, and a
// subcommand added later needs its own call.
void Configure(CLI::App* app);

// An option with one value ("--port N"), taken each time it is given.
CLI::Option* AddOption(CLI::App* app, const std::string& names, TakeValue take);

// An option without a value ("--sortable"), taken each time it is given.
CLI::Option* AddFlag(CLI::App* app, const std::string& names, TakeFlag take);

// Operands, in order, into *operands (any number of them; "--" ends options).
CLI::Option* AddOperands(CLI::App* app, const std::string& name, std::vector<std::string>* operands);

// Reads a command line (without the program's name). True when every argument
// was taken; false with *error at the first that was not.
bool Parse(CLI::App* app, const std::vector<std::string>& args, Error* error);
bool Parse(CLI::App* app, int argc, const char* const* argv, Error* error);

}  // namespace command_line
