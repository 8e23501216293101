// The program's version text, as the title bar, the update checks and the
// catalogue's "strVersion" setting use it.
#pragma once

inline constexpr char16_t kProgramVersion[] = u"1.0.46.83";
