// The page logic as the view reaches it: the list rows, the pages, the
// per-frame arrangement, the lock popup and the wait window behind IViewPages.
#pragma once

#include <memory>

#include "ui/view_parts.h"

std::unique_ptr<IViewPages> MakeViewPages();

// Puts the page logic into parts.
void AddPageParts(ViewParts* parts);
