// The settings popup (tab 23 "Control"): the player's pitch, tempo and vocal
// channel, the player's address, and — while the link is down — the keyboard
// and index modes. O.k stores the address and the modes; Cancel leaves them.
//
// Window thread only.
#pragma once

class CSonglistView;

// Tab 23: opens the popup when it is hidden, hides it when it is shown.
void ToggleSettingsPopup(CSonglistView& view);
// Fills the popup from the player's values and the current address and shows
// it.
void OpenSettingsPopup(CSonglistView& view);
// O.k (35): the address stored as "Address" (and relinked to when it changed
// or the link is down); while the link is down the keyboard and index modes
// taken from the radios; "Lock", "onKeyborad" and "Album" written; popup and
// keyboard hidden. Nothing when the popup is not visible.
void ConfirmSettingsPopup(CSonglistView& view);
// The shared Cancel (37): the settings popup (with the reconnect timer started
// again while the link is down), else the lock popup, else the reserve popup
// is hidden; the keyboard is hidden in each case.
void CancelPopup(CSonglistView& view);
