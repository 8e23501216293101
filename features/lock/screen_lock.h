// The lock popup: a press-and-hold in the header opens it; staff type the
// room player's four-digit lock code to switch the client between a framed
// window (unlocked) and a borderless kiosk window (locked), and it offers the
// reset that returns the client to its start state.
//
// The code box shows one "*" per character typed; the characters themselves
// are kept in the view's hidden entry, which follows every edit of the box
// (typing at the end or in the middle, Backspace, Delete, a paste, a
// selection replaced), so the code checked is always the one the box stands
// for. The player's code and the typed one are never written to disk or the
// log, nor shown. Window thread only.
#pragma once

#include <string>
#include <string_view>

class CSonglistView;

inline constexpr char16_t kNotNumericMessage[] = u"Not a numeric character !!!";
inline constexpr char16_t kInvalidPasswordMessage[] = u"Invalid Password !!!";
inline constexpr char kDisableEdgeSwipeFile[] = "Disable_Screen_Edge_Swipe.reg";
inline constexpr char kEnableEdgeSwipeFile[] = "Enable_Screen_Edge_Swipe.reg";
// The hidden entry holds at most this many units (the box's buffer less its end).
inline constexpr std::size_t kLockEntryUnits = 259;
// Keyboard input language after a reset: English (United States).
inline constexpr unsigned kResetInputLanguage = 0x0409;

enum class LockCheck { kAccepted, kNotNumeric, kInvalid };
// A typed code against the player's: four characters with a non-digit are
// not numeric; four that equal the code exactly are accepted; anything else
// is invalid.
LockCheck CheckLockCode(std::u16string_view typed, std::u16string_view code);

// The hidden entry after one edit of the masked box: box_text is the box's
// text after the edit (the characters kept show as "*", new ones as typed),
// caret its caret after it. The edit is taken to be one stretch replaced at
// the caret, which is what a key, a deletion or a paste makes.
std::u16string FollowMaskedEdit(std::u16string_view hidden, std::u16string_view box_text, int caret);

// Press-and-hold in the header region.
void OpenLockPopup(CSonglistView& view);
// Box 33's text changed.
void LockCodeEdited(CSonglistView& view);
// Lock (38, lock true) and Unlock (36).
void LockScreen(CSonglistView& view, bool lock);
// Cancel (37) while the lock popup shows.
void CancelLockPopup(CSonglistView& view);
// "ORVANE Reset" (170).
void ResetClient(CSonglistView& view);
