// Face names to font files, through fontconfig: "Arial", "Courier New",
// "Comic Sans MS" and the like resolve to their installed metric-compatible
// faces, and a name that ends in a style ("Noto Sans CJK SC Regular",
// "... Bold") is tried as family plus style as well. Private font files (the
// interface's own faces in the data folder) are added with AddPrivateFontFile.
#pragma once

#include <string>

namespace gfx {

struct ResolvedFont {
  std::string file;    // path of the font file
  int index = 0;       // face within a collection (.ttc)
  std::string family;  // the family fontconfig chose
};

// Resolves face at weight (400 normal, 700 bold). False when fontconfig finds
// no font at all.
bool ResolveFont(const std::string& face_utf8, int weight, ResolvedFont* out);

// The font fontconfig sorts first (FcFontSort) for text in language lang (a
// tag such as "th" or "und-zsye" for emoji; empty for none) in the manner of
// family at weight, among those that hold c. With colour, colour fonts sort
// first. False when no installed font holds c.
bool ResolveFallback(const std::string& family, int weight, const std::string& lang, bool colour, char32_t c,
                     ResolvedFont* out);

// Makes a font file known to the resolver for the life of the process.
bool AddPrivateFontFile(const std::string& path);

}  // namespace gfx
