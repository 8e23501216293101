// The player's controls and the mixer page as the view's part: what the
// link's room status and mixer reports change on the screen.
#pragma once

#include <memory>

#include "ui/view_parts.h"

std::unique_ptr<IViewPlayerControls> MakePlayerControlsPart();
