// The parts of the touch screen that live above the view (the pages, the
// event handler, the room, the keyboards…), put together for the program.
// The view reaches them only through the interfaces of ui/view_parts.h; a
// slot left empty gets its "not built" form there.
#pragma once

#include "ui/view_parts.h"

ViewParts MakeFeatureParts();
