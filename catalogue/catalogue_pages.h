// The catalogue pages: each set-up points the active list state at a list and
// its jump table and resets its scroll data.
//
//   mode  page               list                     jump table
//   0     song numbers       index list               index jump table
//   1     titles             title list               title jump table
//   2     songs of an artist artist list, a slice     artist slice jump table
//   3     artists            artist group list        artist group jump table
//   4     songs of an album  album list, a slice      album slice jump table
//   5     albums             album group list         album group jump table
//   6     queue              the reservation queue    none
//
// A set-up whose list is empty (for the queue: before a catalogue is loaded)
// leaves the state as it was.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/catalogue_host.h"
#include "catalogue/record_groups.h"
#include "catalogue/song_catalogue.h"

// Modes 0, 1, 3, 5 and 6. False when nothing was set up.
bool SetUpListPage(CSongCatalogue& catalogue, ICatalogueHost& host, int page_mode);

// Mode 2 (artist) or 4 (album) for the group named by a group line. The count
// and first position come from the whole line; they are cut to what the list
// holds. False when nothing was set up.
bool SetUpGroupSongs(CSongCatalogue& catalogue, ICatalogueHost& host, std::u16string_view group_line, GroupKind kind);

// The group text kept for a group line: the line itself when it fits in
// kGroupTextUnits - 1 units and its numbers are those given, else a group
// line made of count, first and as much of the name as fits.
std::u16string GroupTextFor(std::u16string_view group_line, std::size_t count, std::size_t first);
