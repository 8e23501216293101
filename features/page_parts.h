// The page logic as the view reaches it: the list rows, the pages, the
// per-frame arrangement and the wait window behind IViewPages, and, until the
// whole GUI event handler stands in its place, the touches that move between
// pages (page_touches.h).
#pragma once

#include <memory>

#include "ui/view_parts.h"

std::unique_ptr<IViewPages> MakeViewPages();

// Puts the page logic into parts, and the page touches where no event
// handler is given yet.
void AddPageParts(ViewParts* parts);
