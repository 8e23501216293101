#include "base/command_line.h"

#include <algorithm>
#include <utility>

namespace command_line {
namespace {

// A refused value stops CLI11 through a validator; the validator's answer is
// the tool's message, which CLI11 gives back as "<option name>: <message>".
std::string RefusedMessage(const CLI::Option* option, const std::string& what) {
  if (option == nullptr) return what;
  const std::string prefix = option->get_name() + ": ";
  return what.compare(0, prefix.size(), prefix) == 0 ? what.substr(prefix.size()) : what;
}

// The first argument left over in app or in the subcommand it ran. Where
// there are operands, the "--" that ended the options is left over too.
bool FirstLeftOver(const CLI::App* app, std::string* argument) {
  std::vector<std::string> left = app->remaining(false);
  const bool has_operands = !app->get_options([](const CLI::Option* o) { return o->get_positional(); }).empty();
  if (has_operands) {
    auto mark = std::find(left.begin(), left.end(), "--");
    if (mark != left.end()) left.erase(mark);
  }
  if (!left.empty()) {
    *argument = left.front();
    return true;
  }
  for (const CLI::App* sub : app->get_subcommands()) {
    if (FirstLeftOver(sub, argument)) return true;
  }
  return false;
}

// The option read last, in app or in the subcommand it ran.
CLI::Option* LastOption(const CLI::App* app) {
  for (const CLI::App* sub : app->get_subcommands()) {
    if (CLI::Option* option = LastOption(sub)) return option;
  }
  const std::vector<CLI::Option*>& order = app->parse_order();
  return order.empty() ? nullptr : order.back();
}

}  // namespace

void Configure(CLI::App* app) {
  app->set_help_flag();
  app->set_help_all_flag();
  app->allow_extras();
  for (CLI::App* sub : app->get_subcommands([](CLI::App*) { return true; })) Configure(sub);
}

CLI::Option* AddOption(CLI::App* app, const std::string& names, TakeValue take) {
  CLI::Option* option = app->add_option(names);
  option->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->trigger_on_parse();
  option->check(CLI::Validator([take = std::move(take)](std::string& value) { return take(value); }, "", "take"));
  return option;
}

CLI::Option* AddFlag(CLI::App* app, const std::string& names, TakeFlag take) {
  CLI::Option* option = app->add_flag(names);
  option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->trigger_on_parse();
  option->check(CLI::Validator([take = std::move(take)](std::string&) { return take(); }, "", "take"));
  return option;
}

CLI::Option* AddOperands(CLI::App* app, const std::string& name, std::vector<std::string>* operands) {
  return app->add_option(name, *operands)->expected(0, CLI::detail::expected_max_vector_size);
}

bool Parse(CLI::App* app, const std::vector<std::string>& args, Error* error) {
  *error = Error();
  Configure(app);
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  std::string left_over;
  try {
    app->parse(reversed);
  } catch (const CLI::ArgumentMismatch&) {
    // An option's value is whatever argument follows it, so only the last
    // argument can lack one.
    if (FirstLeftOver(app, &left_over)) {
      error->argument = left_over;
      return false;
    }
    error->kind = ErrorKind::kMissingValue;
    error->argument = args.empty() ? std::string() : args.back();
    error->last = true;
    error->option = LastOption(app);
    return false;
  } catch (const CLI::ValidationError& e) {
    // What was left over was met before the refused value.
    if (FirstLeftOver(app, &left_over)) {
      error->argument = left_over;
      return false;
    }
    error->kind = ErrorKind::kRefusedValue;
    error->option = LastOption(app);
    error->message = RefusedMessage(error->option, e.what());
    return false;
  } catch (const CLI::ParseError& e) {
    error->argument = e.what();
    return false;
  }
  if (FirstLeftOver(app, &left_over)) {
    error->argument = left_over;
    error->last = !args.empty() && args.back() == left_over && std::count(args.begin(), args.end(), left_over) == 1;
    return false;
  }
  return true;
}

bool Parse(CLI::App* app, int argc, const char* const* argv, Error* error) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(app, args, error);
}

}  // namespace command_line
