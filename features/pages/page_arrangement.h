// The arrangement of the list panel and the tab bar for the page shown, run
// once every rendered frame: the mixer tab's caption and enabling, the
// transport bar's buttons, which controls of the list panel show on the page
// and how wide, the row text colours (dimmed under the reserve popup) and the
// favourites message line.
//
// Window thread only.
#pragma once

class CSonglistView;

void ArrangePageControls(CSonglistView& view);

// Whether tab 22 can be used: a mixer reported by the player, the mixer web
// dialog, or a disc recorder to write with (the write page).
bool MixerTabUsable(CSonglistView& view);
