// The touch view as the cuepad program makes it: on the frame's window when
// it has one; headless (for automation) on a hidden window of its own whose
// back buffer is width × height, so screenshots work wherever a display
// server runs, or on the null device when none can be reached (then nothing
// can be read back). The automation script, when given, is started.
#pragma once

#include <memory>
#include <string>

#include "ui/songlist_view.h"

namespace gfx {
class Window;
}

// width and height 0: 1920 × 1080 headless, the window's own size otherwise.
// parts: what the program built of the view's parts; the rest come in their
// "not built" form.
std::unique_ptr<CSonglistView> MakeProgramView(CMainFrame* frame, gfx::Window* window, int width, int height,
                                               bool cjk_keyboard, const std::string& automation_file,
                                               ViewParts parts = {});
