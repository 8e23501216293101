// The order in which an input event reaches the dialogs of the touch screen:
//   1. the input method's composition: on this platform it arrives as text
//      editing events, which the focused IME edit box takes (step 4 on);
//   2. the language bar sees every event (its answer is not used);
//   3. a right press (a press-and-hold) in the header strip opens the lock
//      popup, and routing goes on;
//   4. the tab bar; stop when it used the event;
//   5. the keyboard dialog, when visible; stop when used;
//   6. the popups are modal: the first visible of lock, reserve, settings and
//      queue item gets the event alone, and routing ends;
//   7. the transport bar, the list panel and the mixer panel, each when
//      visible, stopping at the first that used it; finally the camera.
#pragma once

#include <array>
#include <functional>

#include "ui/gfx/input_event.h"
#include "ui/gfx/types.h"

class CDXUTDialog;

struct RoutingTargets {
  CDXUTDialog* language_bar = nullptr;
  gfx::Rect header;
  std::function<void()> open_lock_popup;
  CDXUTDialog* tab_bar = nullptr;
  CDXUTDialog* keyboard = nullptr;
  // Lock, reserve, settings, queue item.
  std::array<CDXUTDialog*, 4> popups{};
  // Transport bar, list panel, mixer panel.
  std::array<CDXUTDialog*, 3> panels{};
  std::function<bool(const gfx::InputEvent&)> camera;
};

// True when a dialog (or the camera) used the event, or a modal popup took it.
bool RouteMessage(const RoutingTargets& targets, const gfx::InputEvent& e);
