// osktoggle: shows or hides the system's on-screen keyboard from the command
// line, with the same choice of keyboard as the client (the touch keyboard of
// a Wayland session when it offers one, else Onboard).
//
//   osktoggle -show     brings the keyboard up
//   osktoggle -hide     takes it away
//
// Exactly one argument, compared exactly: anything else (none, "-SHOW", two
// arguments) does nothing. The exit code is always 0. It writes a few lines
// about what it found to standard output and ends at once; a keyboard it
// started keeps running. It is installed into the program folder as
// "OskToggle", the name the client ends a running copy by.
#include <cstdio>
#include <string_view>

#include "base/program_options.h"
#include "features/keyboard/system_keyboard.h"
#include "platform/machine.h"

namespace {

void Show(CSystemKeyboard& keyboard) {
  std::printf("ShowKeyborad = %lx\n", keyboard.WindowHandle());
  if (keyboard.touch()) {
    const unsigned long band = keyboard.TouchHandle();
    std::printf("TIPBandWnd %lx\n", band);
    if (band != 0) keyboard.Start();
    return;
  }
  // Onboard keeps one copy: starting it while it runs shows that copy.
  keyboard.Start();
}

void Hide(CSystemKeyboard& keyboard) {
  const unsigned long window = keyboard.WindowHandle();
  std::printf("HideKeyborad(%s) Is64BitOS %d, hWnd %lx\n", keyboard.touch() ? "TabTip" : "OSK",
              platform::Is64BitSystem() ? 1 : 0, window);
  std::fflush(stdout);
  if (window == 0) return;
  keyboard.Dismiss();
}

}  // namespace

constexpr char kOskToggleUsage[] =
    "usage: OskToggle -show|-hide\n"
    "  shows or hides the system on-screen keyboard; anything else does nothing\n"
    "  --version, --help\n";

int main(int argc, char** argv) {
  if (const int code = AnswerStandardOptions(argc, argv, "OskToggle", kOskToggleUsage); code >= 0) return code;
  if (argc != 2) return 0;
  const std::string_view action = argv[1];
  if (action != "-show" && action != "-hide") return 0;
  CSystemKeyboard keyboard(ChooseSystemKeyboard());
  if (action == "-show") {
    Show(keyboard);
  } else {
    Hide(keyboard);
  }
  std::fflush(stdout);
  return 0;
}
