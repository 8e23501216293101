// The link between edit boxes and the window's text input (the input method):
// an edit box that gains the focus asks for text input over its rectangle, and
// one that loses it ends it. The window installs the handler; without one the
// requests go nowhere (tests, headless runs).
#pragma once

#include <functional>

#include "ui/gfx/types.h"

namespace gfx {

using TextInputHandler = std::function<void(bool active, const Rect& area)>;

void SetTextInputHandler(TextInputHandler handler);
void RequestTextInput(bool active, const Rect& area);

}  // namespace gfx
