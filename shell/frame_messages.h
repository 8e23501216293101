// The window messages of the frame besides the link's (messages.h): system
// commands, copied data, device changes, size, and the frame's own steps.
// Numbered as the client has always numbered them.
#pragma once

#include <cstdint>

#include "base/messages.h"

inline constexpr MessageId WM_SIZE = 0x0005;
inline constexpr MessageId WM_COPYDATA = 0x004A;
inline constexpr MessageId WM_SYSCOMMAND = 0x0112;
inline constexpr MessageId WM_DEVICECHANGE = 0x0219;
// Private to the frame: run the steps other threads handed to the window
// thread (catalogue/window_thread_post.h).
inline constexpr MessageId WM_RUN_POSTED_STEPS = 0x8001;

inline constexpr std::uintptr_t SC_MINIMIZE = 0xF020;
inline constexpr std::uintptr_t SC_MAXIMIZE = 0xF030;
inline constexpr std::uintptr_t SC_RESTORE = 0xF120;
inline constexpr std::uintptr_t SC_SCREENSAVE = 0xF140;
inline constexpr std::uintptr_t SC_HOTKEY = 0xF150;

// WM_DEVICECHANGE events.
inline constexpr std::uintptr_t DBT_DEVICEARRIVAL = 0x8000;
inline constexpr std::uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;

// The application's command to the view: one frame.
inline constexpr unsigned kFrameRenderCommand = 101;

// The frame's looks (feature-pack visual styles); the default look.
inline constexpr unsigned kFirstLookCommand = 210;
inline constexpr unsigned kLastLookCommand = 218;
inline constexpr int kDefaultApplicationLook = 216;

// Timer of --exit-after (not one of the frame's three).
inline constexpr unsigned kExitAfterTimerId = 9001;
// Timer of the service manager's keep-alive (service_watchdog.h).
inline constexpr unsigned kServiceWatchdogTimerId = 9002;
