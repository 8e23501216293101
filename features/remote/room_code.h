// The room code: six capital letters and digits that a phone must show in
// every request to reach this room. A new one at every start and for every
// new party, from the kernel's CSPRNG, so a guest of an earlier party or of
// another room cannot guess it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kRoomCodeLength = 6;

// A fresh code; empty when the kernel gave no random bytes (the remote then
// stays shut: no request can carry an empty code).
std::string MakeRoomCode();

// Whether text is shaped like a room code (six of A-Z, 0-9).
bool IsRoomCodeShape(std::string_view text);

// Compares a code from a request with the room's in time that does not
// depend on where they differ. False when either is empty.
bool RoomCodeMatches(std::string_view given, std::string_view code);
