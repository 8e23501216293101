// The lock popup's answer to guessing the code. After kLockOutWrongCodes
// wrong codes in a row it refuses every try for kLockOutFirstMs, the right
// code too (a lock-out that let the right code through would only slow a
// guesser down by the codes it refuses). Once a lock-out is over, each further
// wrong code starts the next one, twice as long as the one before, at most
// kLockOutLongestMs. The right code, taken while no lock-out runs, starts the
// count anew. Guessing all 10 000 codes so takes weeks instead of minutes.
//
// Times are TimeGetTime milliseconds, compared as unsigned 32-bit values (so
// they hold across its wrap). The state is the view's, for the run; window
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/songlist_view.h"

using LockOutState = CSonglistView::LockOutState;

inline constexpr int kLockOutWrongCodes = 5;
inline constexpr std::uint32_t kLockOutFirstMs = 30'000;
inline constexpr std::uint32_t kLockOutLongestMs = 300'000;

// Milliseconds left of the lock-out running at now; 0 when tries are taken.
std::uint32_t LockOutLeftMs(const LockOutState& state, std::uint32_t now);

// Counts a wrong code typed at now (while no lock-out runs). Returns the
// length of the lock-out it starts, 0 when it starts none.
std::uint32_t NoteWrongLockCode(LockOutState& state, std::uint32_t now);

// The right code was taken: no wrong codes, no lock-outs.
void NoteRightLockCode(LockOutState& state);

// What the popup says while tries are refused, with the time left in whole
// seconds (rounded up), in the interface language given (translations.h);
// English for unknown languages.
std::u16string LockOutMessage(std::uint32_t left_ms, int language);
