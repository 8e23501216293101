// The program's version text, as the title bar, the update checks, the
// catalogue's "strVersion" setting, the log's first line and every program's
// --version use it. It is the project's VERSION in CMakeLists.txt, given to
// the compiler as CUEPAD_VERSION: one number for every program of the tree.
#pragma once

#ifndef CUEPAD_VERSION
#error "CUEPAD_VERSION comes from CMakeLists.txt (project VERSION)"
#endif

inline constexpr char kProgramVersionText[] = CUEPAD_VERSION;
inline constexpr char16_t kProgramVersion[] = u"" CUEPAD_VERSION;
