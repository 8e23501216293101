// The touches that move between pages: the page tabs, paging, the letter
// groups, a group row opening its songs and the title button going back. It
// stands in the view's event handler slot until the whole handler (the
// reserve popup, the queue item popup, the settings, the mixer...) is built;
// every other touch is logged and does nothing. The language bar sets the
// interface language.
//
// Window thread only.
#pragma once

#include "ui/view_parts.h"

class CPageTouches : public IViewEventHandler {
 public:
  void OnGuiEvent(CSonglistView& view, unsigned event, int control_id, CDXUTControl* control) override;
};

// A tap on row n (0 to 9) of the list panel on a group page or the songs of
// a group: a group line pushes the page history and opens its songs; a song
// row is only selected (the reserve popup is the handler's). False when the
// row holds nothing.
bool TapGroupRow(CSonglistView& view, int row);
