#include "shell/cmd_line_parser.h"

#include <charconv>

#include "platform/code_page.h"

namespace {

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Folds only a to z, so the result does not depend on the locale; other characters must match
// exactly.
bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// Accepts a whole decimal int with an optional minus sign. A leading space or plus, trailing text
// and overflow all fail. *value may be written even on failure: "12x" stores 12 and returns false.
bool ParseInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && p == end;
}

}  // namespace

CmdLineParser::CmdLineParser(int argc, const char* const* argv) {
  // A null entry becomes an empty argument, which neither parser acts on.
  for (int i = 1; i < argc; ++i) m_arguments.push_back(platform::Utf8ToUtf16(argv[i] ? argv[i] : ""));
}

// Later switches overwrite earlier ones: "-QMR7 -ZPL5" leaves the model "ZPL5".
StartupSwitches ParseStartupSwitches(const CmdLineParser& parser) {
  StartupSwitches s;
  for (const std::u16string& arg : parser.Arguments()) {
    if (SameNoCase(arg, u"-minimize")) {
      s.minimize = true;
    } else if (SameNoCase(arg, u"-maximize")) {
      s.maximize = true;
    } else if (SameNoCase(arg, u"-QMR7")) {
      s.model = u"QMR7";
    } else if (SameNoCase(arg, u"-ZPL5")) {
      s.model = u"ZPL5";
    } else if (arg.size() >= 4 && SameNoCase(std::u16string_view(arg).substr(0, 4), u"-IP:")) {
      // Only the prefix ignores case; the rest is kept as typed, so "-ip:Host" gives "Host". A
      // bare "-IP:" leaves the address empty, the same as not given.
      s.ip_address = arg.substr(4);
    } else if (SameNoCase(arg, u"-iFreshen")) {
      s.freshen = true;
    }
  }
  return s;
}

bool ParseProgramOptions(const CmdLineParser& parser, ProgramOptions* options, std::string* error) {
  *options = ProgramOptions();
  const auto& args = parser.Arguments();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = platform::Utf16ToUtf8(args[i]);
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        *error = arg + " needs a value";
        return false;
      }
      *out = platform::Utf16ToUtf8(args[++i]);
      return true;
    };
    std::string v;
    if (arg == "--headless") {
      options->headless = true;
    } else if (arg == "--help") {
      options->help = true;
    } else if (arg == "--version") {
      options->version = true;
    } else if (arg == "--exit-after") {
      if (!value(&v)) return false;
      if (!ParseInt(v, &options->exit_after_seconds) || options->exit_after_seconds < 0) {
        *error = "--exit-after takes a number of seconds, not \"" + v + "\"";
        return false;
      }
    } else if (arg == "--answer") {
      if (!value(&v)) return false;
      if (v == "yes") {
        options->answer = true;
      } else if (v == "no") {
        options->answer = false;
      } else {
        *error = "--answer takes yes or no, not \"" + v + "\"";
        return false;
      }
    } else if (arg == "--size") {
      if (!value(&v)) return false;
      const std::size_t x = v.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseInt(v.substr(0, x), &w) || !ParseInt(v.substr(x + 1), &h) || w <= 0 ||
          h <= 0) {
        *error = "--size takes WIDTHxHEIGHT, not \"" + v + "\"";
        return false;
      }
      options->width = w;
      options->height = h;
    } else if (arg == "--automation") {
      if (!value(&options->automation_file)) return false;
    } else if (arg == "--send-language") {
      if (!value(&v)) return false;
      int n = 0;
      if (!ParseInt(v, &n)) {
        *error = "--send-language takes a language index, not \"" + v + "\"";
        return false;
      }
      options->send_language = n;
    } else if (arg.rfind("--", 0) == 0) {
      *error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

const char* ProgramOptionsUsage() {
  return "usage: cuepad [-minimize|-maximize] [-QMR7|-ZPL5] [-IP:address] [-iFreshen]\n"
         "              [--headless] [--exit-after SECONDS] [--answer yes|no] [--size WxH]\n"
         "              [--automation FILE]\n"
         "       cuepad --send-language N\n"
         "       cuepad --help | --version\n"
         "exit codes: 0 after a normal run (an automation script: every step done);\n"
         "            1 when start-up ended the program (a second copy, missing graphics,\n"
         "              an updater took over, an automation script that cannot be read,\n"
         "              is malformed or has no screen's view to play it);\n"
         "            2 for a bad command line;\n"
         "            3 when an automation script had a failed step or the run ended\n"
         "              before the script did.\n";
}
