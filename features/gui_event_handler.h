// The one handler of every touch on the screen: each dialog's callback lands
// here with the event, the control id and the control, and the id alone says
// what the touch means — a page, a player command, a search, a popup, a queue
// or favourites edit, a mixer channel, the lock, a key of the keyboard.
//
// It keeps no state of its own: everything it changes lives in the view, the
// frame, the link or the settings. Sends are fire-and-forget; with the link
// down nothing is sent or queued, and the local change is still made.
//
// Window thread only.
#pragma once

#include "ui/view_parts.h"

class CGuiEventHandler : public IViewEventHandler {
 public:
  void OnGuiEvent(CSonglistView& view, unsigned event, int control_id, CDXUTControl* control) override;
};

// A tap on row n (0 to 9) of the list panel, for the page shown: the entry
// becomes the selected one and opens what the page opens (the reserve popup,
// the songs of a group, the queue item popup, the favourites form of the
// reserve popup; a search result ends the search on that entry first).
// False when the row holds nothing.
bool TapListRow(CSonglistView& view, int row);
