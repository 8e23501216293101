// The queue item popup: one entry of the room's reservation queue, deleted or
// moved (up, down, to the top, to the bottom). The player is told and the
// same change is made to the local queue at once, so the queue page shows it
// before the player's new queue arrives.
//
// Window thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CSonglistView;

// Operations of the queue edit request.
inline constexpr int kQueueDelete = 0;
inline constexpr int kQueueUp = 1;
inline constexpr int kQueueDown = 2;
inline constexpr int kQueueTop = 3;
inline constexpr int kQueueBottom = 4;

// The queue edit operation of a popup button (151 to 153, 173, 174); -1 for
// any other id.
int QueueOperationOf(int control_id);

// The change an operation makes to a queue list at position: removed,
// swapped with the previous (unless first) or next (unless last) entry,
// moved to the front or the end. Positions outside the list change nothing.
void ApplyQueueOperation(std::vector<std::u16string>* queue, std::size_t position, int operation);

// Remembers the entry and shows the popup; Up, Down, Top and Bottom are
// enabled only when the queue holds more than one entry.
void OpenQueueItemPopup(CSonglistView& view, std::u16string_view entry);

// One of the five operations on the popup's entry: the first queue entry of
// the same song number is edited at the player and in the local list, the
// queue page rebuilt, the entry forgotten and the popup hidden.
void EditQueueFromPopup(CSonglistView& view, int operation);

// Cancel (154): the entry forgotten, the popup hidden.
void CloseQueueItemPopup(CSonglistView& view);
