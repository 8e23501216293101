// The pages of the list panel: what each tab shows, the tab marked as shown,
// the title button's text and the page history behind "Back".
//
//   mode  page                      title text (button 17)
//   -1    home (no list)            unchanged
//   0     index                     the index list's caption
//   1     title                     the Title column name
//   2/4   songs of an artist/album  "Back"
//   3     artist                    the Artist column name
//   5     album                     the index list's caption
//   6     queue                     "Queue"
//   9     favourites                "Favorite"
//   10    mixer                     "RESET" (after Back: "Burning")
//         write (keeps state 0)     "Write"
//
// A page function replaces list state 0 and empties the history; only
// PushPage and PopPage move between a group page and the songs of a group.
// Before a catalogue is loaded the song, queue, favourites and write pages
// stop after their first steps and the panel keeps what it showed.
//
// Window thread only. Called by the event handler, the link (home), the
// frame and the builder's hand-over (queue).
#pragma once

#include <string_view>

class CSonglistView;

// Tabs as MarkTab names them.
enum class PageTab { kHome, kIndex, kTitle, kArtist, kQueue, kWrite, kFavourite };

void ShowHome(CSonglistView& view);
void ShowIndexPage(CSonglistView& view);
void ShowTitlePage(CSonglistView& view);
void ShowArtistPage(CSonglistView& view);
void ShowAlbumPage(CSonglistView& view);
void ShowQueuePage(CSonglistView& view);
// The ordinary form: the player's current favourite list.
void ShowFavouritesPage(CSonglistView& view);
// The Chinese variant's form: the list made from the favourites files, in
// the catalogue's language.
void ShowSharedFavouritesPage(CSonglistView& view);
void ShowWritePage(CSonglistView& view);
void ShowMixerPage(CSonglistView& view);

// Every page tab white, the page's yellow.
void MarkTab(CSonglistView& view, PageTab tab);

// Before a row opens the songs of a group: state 0 saved (with its scroll
// position) and the title "Back"; a fifth push is ignored.
void PushPage(CSonglistView& view);
// Back: the saved state restored, scrolled where it was, its title shown.
void PopPage(CSonglistView& view);

// Tabs 6, 7, 5, 8, 24 and 22 together.
void EnablePageTabs(CSonglistView& view, bool on);
// The title button, search box, group and paging buttons, the list and the
// language selector together.
void EnableSearchControls(CSonglistView& view, bool on);

// The title text kept and shown (translated) on button 17.
void SetPageTitle(CSonglistView& view, std::u16string_view text);

// A new queue from the player, shown on the queue page in place of the old
// one (the scroll position kept within the new length).
void RefreshQueueRows(CSonglistView& view);
// The same for the favourites page.
void RefreshFavouriteRows(CSonglistView& view);
