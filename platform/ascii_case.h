// Case-blind comparison of names the system matches the way Windows does
// (module names, window classes): only the letters A to Z fold, so a name in
// any other script compares byte for byte.
#pragma once

#include <string_view>

namespace platform {

// True when a and b have the same bytes once A-Z are taken as a-z.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace platform
