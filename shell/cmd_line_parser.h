// The client's command line.
//
// CmdLineParser holds the arguments after the program name. StartupSwitches
// are the switches the client has always taken, compared without regard to
// ASCII case wherever they stand:
//   -minimize          the window starts minimised
//   -maximize          the window starts maximised (not with -minimize)
//   -QMR7, -ZPL5       the model name
//   -IP:<address>      the player's address; it wins over the stored address
//                      (the command line is what the person starting the
//                      client asked for now) and is not written anywhere
//   -iFreshen          no update checks at start-up
// ProgramOptions are this platform's own, written with two dashes:
//   --headless                 no window and no render device
//   --exit-after SECONDS       leave after that many seconds
//   --answer yes|no            the answer to every question box that cannot
//                              be shown, or that automation must not wait for
//   --size WxH                 the back buffer's size
//   --automation FILE          a script of touches for the view
//   --send-language N          post the language index N to the running
//                              client and leave
//   --help, --version          the usage text, the version; exit code 0
// Other arguments are ignored, as the client always ignored them.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CmdLineParser {
 public:
  // argv as main() got it; argv[0], the program, is not an argument.
  CmdLineParser(int argc, const char* const* argv);
  explicit CmdLineParser(std::vector<std::u16string> arguments) : m_arguments(std::move(arguments)) {}

  const std::vector<std::u16string>& Arguments() const { return m_arguments; }

 private:
  std::vector<std::u16string> m_arguments;
};

struct StartupSwitches {
  bool minimize = false;
  bool maximize = false;
  std::u16string model;       // "QMR7", "ZPL5" or empty
  std::u16string ip_address;  // from "-IP:", empty when not given
  bool freshen = false;       // "-iFreshen": update type 0
};

StartupSwitches ParseStartupSwitches(const CmdLineParser& parser);

struct ProgramOptions {
  bool headless = false;
  int exit_after_seconds = -1;  // -1: run until closed
  std::optional<bool> answer;   // --answer; unset: ask, or no without a display
  int width = 0, height = 0;    // --size; 0: the view's choice
  std::string automation_file;
  std::optional<int> send_language;
  bool help = false;     // --help: the usage text and the exit codes
  bool version = false;  // --version: "cuepad <version>"
};

// False with *error set when one of our own options is malformed.
bool ParseProgramOptions(const CmdLineParser& parser, ProgramOptions* options, std::string* error);

// The usage text of our own options.
const char* ProgramOptionsUsage();
