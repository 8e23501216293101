// The version file "update.txt" of a stick or a player: one entry per line,
// the line that matters holding the program key, a colon and a version text
// ("Cuepad : 1.0.47.0"). ANSI (the CodePage setting), or UTF-16LE or UTF-8
// after a byte-order mark. Sticks and players are read differently, as the
// two kinds of media have always been written:
//   stick   the first trimmed line containing "Cuepad :" (that exact case)
//   player  empty lines and lines starting with ';' skipped; the first
//           trimmed, lower-cased line containing "cuepad :" or "cuepad:"
// The version text is what follows the line's first ':', trimmed. Empty when
// the file cannot be read or holds no such line. Only a regular file of at
// most 64 KiB is read (opened without blocking and without following a final
// link): a device, a FIFO or a huge file yields nothing, at once.
#pragma once

#include <string>

inline constexpr char kVersionFileName[] = "update.txt";

std::u16string ReadStickVersionFile(const std::string& path);
std::u16string ReadPlayerVersionFile(const std::string& path);
