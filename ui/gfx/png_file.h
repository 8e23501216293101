// PNG and JPEG pictures to and from ARGB pixel arrays, through
// platform::CurrentEnv() for the file itself.
#pragma once

#include <string>
#include <vector>

#include "ui/gfx/types.h"

namespace gfx {

struct Picture {
  int width = 0, height = 0;
  std::vector<Color> pixels;  // ARGB, rows top first
};

// Decodes a PNG or JPEG file. False when it cannot be read or decoded.
bool ReadPicture(const std::string& path, Picture* out);
// Decodes a picture held in memory.
bool DecodePicture(const std::string& bytes, Picture* out);
// Writes a PNG file (replacing it as one step). False on failure.
bool WritePng(const std::string& path, const Picture& picture);

}  // namespace gfx
