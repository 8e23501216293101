// For the tests of the screen (they link the screen library): the
// installation's Simplified Chinese keyboard picture in <folder>/data/media,
// which makes the client the Chinese variant, with its language bar.
#pragma once

#include <string>

#include "platform/env.h"
#include "ui/gfx/png_file.h"

namespace test_support {

inline bool WriteChineseVariantPicture(const std::string& folder) {
  gfx::Picture p;
  p.width = 256;
  p.height = 64;
  p.pixels.assign(static_cast<std::size_t>(p.width * p.height), 0xFF404040);
  return platform::DefaultEnv()->CreateFolder(folder + "/data/media") &&
         gfx::WritePng(folder + "/data/media/chi64x2.png", p);
}

}  // namespace test_support
