// How base/command_line reads a tool's command line: values in the order
// given, an option's value whatever follows it, and the first thing wrong.
#include "base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The option handlers fill taken while Parse runs, so it shows the order of the command line and
// not the order in which the options were added.
struct Read {
  bool ok = false;
  command_line::Error error;
  std::vector<std::string> taken;  // "--name=value" in the order taken
  std::vector<std::string> operands;
};

// The handlers and the operand list point into r, so r must stay in place until Parse is done. It
// is declared before app and therefore outlives it. A handler accepts a value by returning an
// empty string; other text is the refusal.
Read ReadLine(const std::vector<std::string>& args) {
  Read r;
  CLI::App app;
  command_line::Configure(&app);
  command_line::AddOption(&app, "--port", [&r](const std::string& v) {
    // The empty check is needed by itself: find_first_not_of returns npos for an empty string,
    // just as it does for one made of digits.
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos)
      return "--port needs a number, not '" + v + "'";
    r.taken.push_back("--port=" + v);
    return std::string();
  });
  command_line::AddOption(&app, "--set", [&r](const std::string& v) {
    r.taken.push_back("--set=" + v);
    return std::string();
  });
  command_line::AddFlag(&app, "-h,--help", [&r] {
    r.taken.push_back("--help");
    return std::string();
  });
  command_line::AddOperands(&app, "operands", &r.operands);
  r.ok = command_line::Parse(&app, args, &r.error);
  return r;
}

TEST(CommandLineTest, ValuesAreTakenInOrderAndTheNextArgumentIsTheValue) {
  // "-b" looks like an option but is the value of "--set". After "--" everything is an operand, so
  // the final "--port" is not an option lacking its value.
  Read r = ReadLine({"--set", "a=1", "--port", "5", "--set", "-b", "x", "--help", "--", "--port"});
  ASSERT_TRUE(r.ok) << r.error.argument;
  EXPECT_EQ(r.taken, (std::vector<std::string>{"--set=a=1", "--port=5", "--set=-b", "--help"}));
  EXPECT_EQ(r.operands, (std::vector<std::string>{"x", "--port"}));
}

TEST(CommandLineTest, TheFirstThingWrongIsReported) {
  struct Case {
    std::vector<std::string> args;
    command_line::ErrorKind kind;
    std::string argument;
    bool last;
    std::string message;
  };
  using K = command_line::ErrorKind;
  // The second and third rows from the end of the "--port" group and the "--bogus" rows show that
  // position decides which error is told. The last field is true when the argument at fault ends
  // the line, as in "x --bogus". A refused value leaves argument empty and carries the handler's
  // text instead.
  const Case cases[] = {
      {{"--bogus", "1"}, K::kUnknownArgument, "--bogus", false, ""},
      {{"x", "--bogus"}, K::kUnknownArgument, "--bogus", true, ""},
      {{"--bogus", "--port", "q"}, K::kUnknownArgument, "--bogus", false, ""},
      {{"--port", "q", "--bogus"}, K::kRefusedValue, "", false, "--port needs a number, not 'q'"},
      {{"--port", "1", "--port"}, K::kMissingValue, "--port", true, ""},
      {{"-z", "--port"}, K::kUnknownArgument, "-z", false, ""},
  };
  for (const Case& c : cases) {
    // Names the failing row by its first argument, so a row must have at least one: front() of an
    // empty vector is undefined.
    SCOPED_TRACE(c.args.front());
    Read r = ReadLine(c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.kind, c.kind);
    EXPECT_EQ(r.error.argument, c.argument);
    EXPECT_EQ(r.error.last, c.last);
    EXPECT_EQ(r.error.message, c.message);
  }
}

}  // namespace
