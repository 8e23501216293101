// What features/ gives the program to assemble the client: the view's parts
// it builds (the rest stay in their "not built" form) and the frame's
// services it supplies.
#pragma once

#include "shell/mainframe.h"
#include "ui/view_parts.h"

// The view's parts for the frame's view.
ViewParts MakeFeatureViewParts(CMainFrame* frame);

// Fills the frame services that features/ supplies (the mixer page window).
void AddFeatureFrameServices(FrameServices* services);
