// A modal message box over the window (or on its own when there is none).
// Without a display the box cannot be shown and the call returns -1; callers
// that must decide anyway take the answer from their command line and log it.
#pragma once

#include <string>
#include <vector>

namespace gfx {

enum class MessageBoxKind { kInformation, kWarning, kError };

// Shows title and text (UTF-8) with the buttons (left to right); Enter picks
// default_button and Escape the last one. Returns the index of the button
// pressed, or -1 when no box could be shown.
int ShowMessageBox(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                   int default_button = 0, MessageBoxKind kind = MessageBoxKind::kInformation);

}  // namespace gfx
