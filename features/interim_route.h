// INTERIM: the route from the view's one event callback and its page calls
// to the player, mixer and lock operations, until the GUI event handler and
// the page functions take over. It acts on exactly these and hands every
// other event and page call to the view's "not built" forms:
//   tab 22 with a mixer reported: the mixer page (its list built, the list or
//     mixer panel shown);
//   mixer page (list panel): row buttons and image buttons (mute toggle),
//     sliders 120+, "-" 130+, "+" 140+, title 17 (reset), 155 (music source);
//   mixer panel: sliders 120 to 125, presets 61 to 65, Record 166, Call 167;
//   lock popup: box 33, Lock 38, Unlock 36, Cancel 37, Reset 170;
//   the header's press-and-hold (OpenLockPopup), the mixer rows' filling, and
//   the list and mixer panels hidden on the home page.
// The full handler replaces MakeInterimEventRoute and MakeInterimPages in
// MakeFeatureParts and calls the same operations.
#pragma once

#include <memory>

#include "ui/view_parts.h"

std::unique_ptr<IViewEventHandler> MakeInterimEventRoute();
std::unique_ptr<IViewPages> MakeInterimPages();
