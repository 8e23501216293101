// The phonetic tables of a fresh install: the package puts "dict-zi.js" and
// "cjst.js" in the installed data folder (base/folders.h, <prefix>/share/
// cuepad) and the frame, before it loads them, copies each one that the data
// folder lacks. A table the data folder already has is never replaced: a
// venue's own tables stay.
#pragma once

inline constexpr char kDictZiFile[] = "dict-zi.js";
inline constexpr char kCjstFile[] = "cjst.js";

// Copies each phonetic table the data folder lacks from the installed data
// folder. Returns the number of tables copied; each copy is logged, and a
// table that is in neither folder is logged as missing.
int ProvideInstalledTables();
