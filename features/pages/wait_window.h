// The wait window: while the catalogue is fetched or sorted (the page tabs
// are off meanwhile) the centre of the screen says what is happening and how
// far it is, in the interface language, in the notice's outlined text (its
// glow rings, without the drop shadow). It goes when the build's hand-over turns the tabs on and shows the
// queue page.
//
//   link stage 1, the song list fetched over HTTP   "Downloading songs"
//   link stage 2, received over the link             "Receiving songs" N / T
//   a build running (or about to, stage 3 and 4)     "Sorting songs"
//
// Window thread only.
#pragma once

#include <string>

class CSonglistView;

// The text the wait window shows now; empty when it is not shown.
std::u16string WaitWindowText(CSonglistView& view);

// Works the text out, keeps it in the view (for the dump) and draws it.
void DrawWaitWindow(CSonglistView& view);
