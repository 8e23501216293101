// The window messages and timer ids of the client's window thread.
//
// The numbers are the ones the frame has always used: other programs post
// WM_SET_LANGUAGE from outside, and the link messages keep their numbers so
// that logs and tools read the same on every platform.
#pragma once

#include <cstdint>

// A message of the window thread: what it is and its two arguments.
using MessageId = std::uint32_t;

inline constexpr MessageId WM_USER = 0x400;
// Connect result and next step of the song-list sequence; lParam = link up.
inline constexpr MessageId WM_LINK_STEP = 0x464;
// The player closed the link; lParam 0.
inline constexpr MessageId WM_LINK_CLOSED = 0x465;
// wParam kListNotifyQueue: queue list changed; kListNotifyFavourites: favourites
// changed or a favourites message to show. lParam = link up.
inline constexpr MessageId WM_LIST_NOTIFY = 0x466;
// The song-list sequence's HTTP fetch (run on a worker) has ended; wParam =
// the fetch's number. Only posted from within the process.
inline constexpr MessageId WM_LINK_FETCHED = 0x467;
// The shared favourites file has been fetched on a worker; only posted from
// within the process.
inline constexpr MessageId WM_FAVOURITES_FETCHED = 0x468;
// lParam = language index; accepted from outside the process.
inline constexpr MessageId WM_SET_LANGUAGE = 0x500;
// Asks the loop to end (the frame's close).
inline constexpr MessageId WM_CLOSE = 0x0010;

inline constexpr std::uintptr_t kListNotifyQueue = 1;
inline constexpr std::uintptr_t kListNotifyFavourites = 2;

// Frame timers: id and period.
inline constexpr unsigned kReconnectTimerId = 1;
inline constexpr unsigned kReconnectTimerMs = 2000;  // one-shot: the handler kills it
inline constexpr unsigned kKeepAliveTimerId = 2;
inline constexpr unsigned kKeepAliveTimerMs = 1000;
inline constexpr unsigned kPart2WaitTimerId = 3;
inline constexpr unsigned kPart2WaitTimerMs = 250;
// The probe timer of the address scan.
inline constexpr unsigned kScanTimerId = 3838;
inline constexpr unsigned kScanTimerMs = 50;
